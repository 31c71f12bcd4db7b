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
  instanceMutex_ = CreateMutexW(nullptr, FALSE, kInstanceMutexName);
  if (instanceMutex_ && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(instanceMutex_);
    instanceMutex_ = nullptr;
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
  HANDLE pipe = CreateStatusPipe(pipeName.c_str(), security_.Attributes());
  if (pipe == INVALID_HANDLE_VALUE) {
    OutputDebugStringW(TEXT("CreatePipe failed"));
    security_.Free();
    return FALSE;
  }
  pipe_ = pipe;
  exitEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  InitializeCriticalSection(&mapLock_);
  HANDLE server = CreateThread(nullptr, 0, &StatusPipeServerThread, this, 0, nullptr);
  if (server) CloseHandle(server);

  WaitForSingleObject(exitEvent_, INFINITE);
  ResetEvent(exitEvent_);
  CloseHandle(exitEvent_);
  exitEvent_ = INVALID_HANDLE_VALUE;
  DeleteCriticalSection(&mapLock_);
  ReleaseMutex(instanceMutex_);
  CloseHandle(instanceMutex_);
  instanceMutex_ = nullptr;
  if (!printerStatusMap_.empty()) EmptyMap();
  security_.Free();
  // Status windows still open end with the program.
  return FALSE;
}
