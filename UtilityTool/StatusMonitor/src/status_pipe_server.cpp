#include "overlapped_pipe.h"
#include "status_message.h"
#include "status_monitor_app.h"
#include "unique_printer.h"

#include <winspool.h>

#include <memory>
#include <vector>
#include <wide_string.h>

namespace {

// How long "ShowStatus" waits for the printer's window to appear.
constexpr DWORD kWindowWaitMs = 10000;
// How long a connected client has to send its whole message.
constexpr DWORD kMessageWaitMs = 5000;
// Window threads at once beside the open windows: a hand-over is one copy and one append, so
// a few keep pace with any sender.
constexpr LONG kWindowThreadSlots = 8;

// A printer of the machine's spooler: one that opens and has its printer information (a
// transceiver's name opens too, but has none).
bool SpoolerHasPrinter(const WideString& printerName) {
  UniquePrinterHandle printer;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName.c_str()), printer.Put(), nullptr)) return false;
  DWORD needed = 0;
  GetPrinterW(printer.Get(), 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  return needed && GetPrinterW(printer.Get(), 2, info.data(), needed, &needed);
}

WideString SpoolerPortName(const WideString& printerName) {
  UniquePrinterHandle printer;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName.c_str()), printer.Put(), nullptr)) return {};
  WideString port;
  DWORD needed = 0;
  GetPrinterW(printer.Get(), 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (needed && GetPrinterW(printer.Get(), 2, info.data(), needed, &needed)) {
    auto* level2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    if (level2->pPortName) port = level2->pPortName;
  }
  return port;
}

}  // namespace

DWORD WINAPI StatusPipeServerThread(LPVOID app) {
  static_cast<CStatusMonitorApp*>(app)->Serve();
  return 0;
}

void CStatusMonitorApp::Serve() {
  std::vector<WCHAR> buffer(kStatusMessageBytes / sizeof(WCHAR));
  {
    // The record of every request on the pipe, one at a time.
    overlapped_pipe::Request request;
    if (!request) {
      OutputDebugStringW(TEXT("CreateEvent failed"));
      exitFlag_ = 1;
    }
    EmptyMap();
    windowThreadSlots_ = std::make_shared<WindowThreadSlots>(kWindowThreadSlots);
    while (exitFlag_ == 0) {
      ScopedLock hold(mapLock_);
      if (!overlapped_pipe::WaitForClient(pipe_.Get(), request)) {
        DisconnectNamedPipe(pipe_.Get());
        continue;
      }
      HandleConnection(buffer.data(), request, GetTickCount());
      overlapped_pipe::EndConnection(pipe_.Get());
    }
  }
  if (!printerStatusMap_.empty()) EmptyMap();
  SetEvent(exitEvent_.Get());
}

void CStatusMonitorApp::HandleConnection(WCHAR* buffer, overlapped_pipe::Request& request,
                                         DWORD connectedAt) {
  // A message longer than the buffer fails the read and is dropped; so is a client whose
  // message has not come within 5 s of its connection, so that the next one is served.
  DWORD read = 0;
  if (!overlapped_pipe::ReadMessage(pipe_.Get(), request, buffer, kStatusMessageBytes, &read,
                                    connectedAt, kMessageWaitMs) ||
      read == 0)
    return;
  std::optional<StatusMessage> message =
      ParseStatusMessage(WideStringView(buffer, read / sizeof(WCHAR)));
  if (!message) return;
  StatusAction action =
      ApplyStatusMessage(printerStatusMap_, *message, &SpoolerPortName, &SpoolerHasPrinter);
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
    const WCHAR* reply = action.reply == StatusReply::BoxAnswer && answer != IDOK ? kStatusReplyFail
                                                                                  : kStatusReplyOk;
    overlapped_pipe::WriteMessage(pipe_.Get(), request, reply, kStatusReplyBytes);
  }
  if (action.windowRecord) {
    // Beyond the slots the server waits here, and the next clients wait for the pipe.
    windowThreadSlots_->Take();
    auto start = std::make_unique<WindowThreadStart>(*action.windowRecord, windowThreadSlots_);
    const UniqueThread thread(
        CreateThread(nullptr, 0, &PrinterWindowThread, start.get(), 0, nullptr));
    if (thread)
      start.release();
    else
      windowThreadSlots_->Give();
  }
  if (action.waitForWindow) WaitForStatusWindow(action.printerName);
}

void CStatusMonitorApp::WaitForStatusWindow(const WideString& printerName) {
  const WideString title = StatusWindowTitle(printerName.c_str());
  const DWORD start = GetTickCount();
  while (!FindWindowW(nullptr, title.c_str()) && GetTickCount() - start < kWindowWaitMs) Sleep(1);
}
