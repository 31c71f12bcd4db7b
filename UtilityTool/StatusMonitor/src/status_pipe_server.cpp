#include "status_message.h"
#include "status_monitor_app.h"

#include <winspool.h>

#include <memory>
#include <vector>

namespace {

// How long "ShowStatus" waits for the printer's window to appear.
constexpr DWORD kWindowWaitMs = 10000;

std::u16string SpoolerPortName(const std::u16string& printerName) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printerName.c_str(), &printer, nullptr)) return {};
  std::u16string port;
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (needed && GetPrinterW(printer, 2, info.data(), needed, &needed)) {
    auto* level2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    if (level2->pPortName) port = level2->pPortName;
  }
  ClosePrinter(printer);
  return port;
}

}  // namespace

DWORD WINAPI StatusPipeServerThread(LPVOID app) {
  static_cast<CStatusMonitorApp*>(app)->Serve();
  return 0;
}

void CStatusMonitorApp::Serve() {
  std::vector<WCHAR> buffer(kStatusMessageBytes / sizeof(WCHAR));
  EmptyMap();
  while (exitFlag_ == 0) {
    EnterCriticalSection(&mapLock_);
    // A client that connected before the wait began counts as connected.
    if (!ConnectNamedPipe(pipe_, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) {
      DisconnectNamedPipe(pipe_);
      LeaveCriticalSection(&mapLock_);
      continue;
    }
    HandleConnection(buffer.data());
    FlushFileBuffers(pipe_);
    DisconnectNamedPipe(pipe_);
    LeaveCriticalSection(&mapLock_);
  }
  if (!printerStatusMap_.empty()) EmptyMap();
  SetEvent(exitEvent_);
}

void CStatusMonitorApp::HandleConnection(WCHAR* buffer) {
  // A message longer than the buffer fails the read and is dropped.
  DWORD read = 0;
  if (!ReadFile(pipe_, buffer, kStatusMessageBytes, &read, nullptr) || read == 0) return;
  std::optional<StatusMessage> message =
      ParseStatusMessage(std::u16string_view(buffer, read / sizeof(WCHAR)));
  if (!message) return;
  StatusAction action = ApplyStatusMessage(printerStatusMap_, *message, &SpoolerPortName);
  if (action.exit) {
    exitFlag_ = 1;
    return;
  }
  currentPrinterName_ = action.printerName;

  // The server waits in the box: no other message is served meanwhile.
  int answer = IDOK;
  if (action.box != StatusBox::None)
    answer = MessageBoxW(GetDesktopWindow(), StatusBoxText(action.box), action.printerName.c_str(),
                         StatusBoxFlags(action.box));
  if (action.reply != StatusReply::None) {
    const WCHAR* reply =
        action.reply == StatusReply::BoxAnswer && answer != IDOK ? u"FAIL" : u"IDOK";
    DWORD written = 0;
    WriteFile(pipe_, reply, 4 * sizeof(WCHAR), &written, nullptr);
  }
  if (action.windowRecord) {
    auto copy = std::make_unique<_PRINT_STAUTS>(*action.windowRecord);
    HANDLE thread = CreateThread(nullptr, 0, &PrinterWindowThread, copy.get(), 0, nullptr);
    if (thread) {
      copy.release();
      CloseHandle(thread);
    }
  }
  if (action.waitForWindow) WaitForStatusWindow(action.printerName);
}

void CStatusMonitorApp::WaitForStatusWindow(const std::u16string& printerName) {
  const std::u16string title = StatusWindowTitle(printerName.c_str());
  const DWORD start = GetTickCount();
  while (!FindWindowW(nullptr, title.c_str()) && GetTickCount() - start < kWindowWaitMs) Sleep(1);
}
