// The application class of MFC, as far as the package's libraries derive from it. A DLL that
// defines its one CWinApp object links winplat_mfc_dll, whose DllMain runs the object's
// InitInstance when the library is attached and its ExitInstance when it is detached.
#pragma once

#include <windows.h>

class CWinApp {
 public:
  // Becomes the application object of the module it is defined in (one per module).
  explicit CWinApp(LPCWSTR appName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // TRUE: the module may be used; FALSE makes its load fail.
  virtual BOOL InitInstance();
  // Runs on the thread that unloads the module; returns the module's exit code.
  virtual int ExitInstance();

  LPCWSTR m_pszAppName;
  HINSTANCE m_hInstance = nullptr;  // set before InitInstance
};
