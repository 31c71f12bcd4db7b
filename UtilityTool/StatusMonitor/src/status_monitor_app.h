// The status monitor program: one per logon, no main window; serves the status pipe until
// "ExitStatus".
#pragma once

#include "critical_section.h"
#include "overlapped_pipe.h"
#include "printer_status_map.h"
#include "status_pipe_security.h"
#include "unique_handle.h"
#include "window_thread_slots.h"

#include <afxwin.h>
#include <afxwinappex.h>

#include <memory>
#include <string>
#include <wide_string.h>

// wParam 0, lParam the address of a _PRINT_STAUTS that the window copies before it returns.
inline constexpr UINT WM_PRINTER_RECORD = WM_USER + 910;

class CStatusMonitorApp : public CWinAppEx {
 public:
  CStatusMonitorApp();
  ~CStatusMonitorApp() override;

  // The whole life of the program; always FALSE, so no message loop runs on this thread.
  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()

 private:
  friend DWORD WINAPI StatusPipeServerThread(LPVOID app);
  void Serve();
  // `request` is the record of the pipe's requests; the client connected at `connectedAt`.
  void HandleConnection(WCHAR* buffer, overlapped_pipe::Request& request, DWORD connectedAt);
  void WaitForStatusWindow(const WideString& printerName);
  void EmptyMap() { printerStatusMap_.clear(); }

  WCHAR debugText_[256] = {};
  UniqueFileHandle pipe_;
  UniqueEvent exitEvent_;
  DWORD exitFlag_ = 0;
  WideString currentPrinterName_;
  PrinterStatusMap printerStatusMap_;
  CriticalSection mapLock_;
  UniqueKernelHandle instanceMutex_;
  StatusPipeSecurity security_;
  // Shared with the window threads, which may outlive the program's object.
  std::shared_ptr<WindowThreadSlots> windowThreadSlots_;
};

// What the server hands a window thread: its own copy of the record and the slot it took.
struct WindowThreadStart {
  _PRINT_STAUTS record;
  std::shared_ptr<WindowThreadSlots> slots;
};

DWORD WINAPI StatusPipeServerThread(LPVOID app);
// Owns `start` (a heap WindowThreadStart) and frees it at its end; gives the slot back at its
// end or once the window it runs is open.
DWORD WINAPI PrinterWindowThread(LPVOID start);

// The title of a printer's status window.
WideString StatusWindowTitle(const WCHAR* printerName);
