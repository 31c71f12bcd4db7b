/*
 * Runs the status server for the life of the process, inside InitInstance. It claims the instance
 * mutex, builds the security attributes the pipe needs, creates the pipe, starts the server thread
 * and blocks until exitEvent_ is set. Cleanup follows on the same thread.
 */
#include "status_monitor_app.h"

#include "resource.h"
#include "status_message.h"

#include <afxsock.h>
#include <commctrl.h>
#include <wide_string.h>

namespace {

constexpr const WCHAR* kInstanceMutexName = TEXT("TELVORINEV820SMMUTEX");

CStatusMonitorApp theApp;

}  // namespace

BEGIN_MESSAGE_MAP(CStatusMonitorApp, CWinAppEx)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CStatusMonitorApp::CStatusMonitorApp() = default;

CStatusMonitorApp::~CStatusMonitorApp() {
  EmptyMap();
  currentPrinterName_.clear();
}

BOOL CStatusMonitorApp::InitInstance() {
  // No global prefix: the rule holds within one logon.
  instanceMutex_.Reset(CreateMutexW(nullptr, FALSE, kInstanceMutexName));
  // CreateMutexW returns a valid handle to a second instance too, so only the last error tells the
  // two apart; no other API call may come between.
  if (instanceMutex_ && GetLastError() == ERROR_ALREADY_EXISTS) {
    instanceMutex_.Reset();
    return FALSE;
  }
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  CWinAppEx::InitInstance();
  if (!AfxSocketInit()) {
    AfxMessageBox(IDS_SOCKETS_INIT_FAILED);
    return FALSE;
  }
  OutputDebugStringW(TEXT("Start Status Monitor"));

  WCHAR path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  const WideString pipeName = StatusPipeNameForProgram(path);

  if (!security_.Build(debugText_, std::size(debugText_))) {
    OutputDebugStringW(debugText_);
    return FALSE;
  }
  pipe_.Reset(CreateStatusPipe(pipeName.c_str(), security_.Attributes()));
  if (!pipe_) {
    OutputDebugStringW(TEXT("CreatePipe failed"));
    security_.Free();
    return FALSE;
  }
  // Created before the server thread starts, since that thread receives this object and the wait
  // below depends on the event.
  exitEvent_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const UniqueThread server(CreateThread(nullptr, 0, &StatusPipeServerThread, this, 0, nullptr));

  WaitForSingleObject(exitEvent_.Get(), INFINITE);
  ResetEvent(exitEvent_.Get());
  exitEvent_.Reset();
  ReleaseMutex(instanceMutex_.Get());
  instanceMutex_.Reset();
  if (!printerStatusMap_.empty()) EmptyMap();
  security_.Free();
  // Status windows still open end with the program.
  return FALSE;
}
