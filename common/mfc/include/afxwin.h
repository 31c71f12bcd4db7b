// The class library of the programs and the plug-ins: runtime classes, command targets and
// message maps, windows, threads and the application object.
//
// A program links mfc_exe: its one global CWinApp object is run by AfxWinMain
// (InitInstance, then Run, or the end when InitInstance returns FALSE). A DLL links
// mfc_dll: its DllMain runs the object's InitInstance on attach and ExitInstance on
// detach. Each module has its own application object, window map and resources.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <afxmsg_.h>
#include <afxstr.h>
#include <afxtypes.h>

#ifndef THREAD_PRIORITY_NORMAL
#define THREAD_PRIORITY_NORMAL 0
#endif

#define ID_HELP 0xE146
#define AFX_IDS_APP_TITLE 0xE000
#define WM_COMMANDHELP 0x0365

class CObject;
class CFont;
class CDataExchange;

struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  const CRuntimeClass* m_pBaseClass;
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

#define RUNTIME_CLASS(c) (&c::class##c)
#define DECLARE_DYNAMIC(c)                                 \
 public:                                                   \
  static const CRuntimeClass class##c;                     \
  const CRuntimeClass* GetRuntimeClass() const override;   \
                                                           \
 private:
#define IMPLEMENT_DYNAMIC(c, base)                                                   \
  const CRuntimeClass c::class##c = {#c, static_cast<int>(sizeof(c)), RUNTIME_CLASS(base)}; \
  const CRuntimeClass* c::GetRuntimeClass() const { return RUNTIME_CLASS(c); }

class CObject {
 public:
  static const CRuntimeClass classCObject;
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const;
  BOOL IsKindOf(const CRuntimeClass* cls) const;

 protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  // Finds the handler of a command or notification in the map and runs it. The low word of
  // `code` is the notification code, the high word the message (0: WM_COMMAND); `extra` is
  // an AFX_NOTIFY for notifications.
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
  // The entry for a window message (code and id 0) or a command, searched class first.
  const AFX_MSGMAP_ENTRY* FindEntry(UINT message, UINT code, UINT id) const;
};

class CWnd;

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
 public:
  CWinThread();
  ~CWinThread() override;
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;

  virtual BOOL InitInstance();
  virtual int ExitInstance();
  // The message loop: until WM_QUIT, then ExitInstance's result.
  virtual int Run();
  // The target window, its parents and owners up to the main window, see the message first.
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual CWnd* GetMainWnd() { return m_pMainWnd; }
  DWORD ResumeThread() { return ::ResumeThread(m_hThread); }

  CWnd* m_pMainWnd = nullptr;
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  BOOL m_bAutoDelete = TRUE;
  MSG m_msgCur{};

 private:
  friend struct AfxThreadStart;
  friend CWinThread* AfxBeginThread(UINT (*)(LPVOID), LPVOID, int, UINT, DWORD,
                                    LPSECURITY_ATTRIBUTES);
  UINT (*proc_)(LPVOID) = nullptr;
  LPVOID param_ = nullptr;
};

typedef UINT (*AFX_THREADPROC)(LPVOID);

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
 public:
  // Becomes the application object of the module it is defined in (one per module).
  explicit CWinApp(LPCWSTR appName = nullptr);
  ~CWinApp() override;

  // Program: FALSE ends the program without a message loop. DLL: FALSE fails the load.
  BOOL InitInstance() override;
  // Program: the exit code (that of WM_QUIT). DLL: runs on the thread that unloads it.
  int ExitInstance() override;

  HICON LoadIcon(UINT id) const;
  HICON LoadIcon(LPCWSTR name) const;
  afx_msg void OnHelp();

  LPCWSTR m_pszAppName;
  HINSTANCE m_hInstance = nullptr;  // set before InitInstance
  HINSTANCE m_hPrevInstance = nullptr;
  LPWSTR m_lpCmdLine = nullptr;     // the command line after the program name
  int m_nCmdShow = SW_SHOWNORMAL;

  DECLARE_MESSAGE_MAP()

 private:
  friend int AfxWinMain(HINSTANCE, HINSTANCE, LPWSTR, int);
  CString appName_;
};

// The program entry of the class library: runs the application object.
int AfxWinMain(HINSTANCE instance, HINSTANCE prev, LPWSTR cmdLine, int show);

CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
CWnd* AfxGetMainWnd();
LPCWSTR AfxGetAppName();
HINSTANCE AfxGetInstanceHandle();
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT promptId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));
// A worker thread that runs proc(param); the object deletes itself at the thread's end while
// m_bAutoDelete is set. CREATE_SUSPENDED in `flags` leaves it suspended.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param,
                           int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                           DWORD flags = 0, LPSECURITY_ATTRIBUTES security = nullptr);
// Deletes the calling thread's temporary window and DC objects (done when its loop is idle).
void AfxDeleteTempMaps();

// The module of the code that calls it: each module that includes this header has its own
// copy of the function, whose address lies in that module.
static inline HINSTANCE AfxGetResourceHandle() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&AfxGetResourceHandle), &module);
  return module;
}

#include <afxwnd_.h>
#include <afxgdi.h>
#include <afxdialog_.h>
#include <afxctl_.h>
