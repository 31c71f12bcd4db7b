#include "status_message.h"
#include "status_monitor_app.h"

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

// Waits without limit for a client; one that connected before the wait began counts as
// connected.
bool WaitForClient(HANDLE pipe, OVERLAPPED* request) {
  if (ConnectNamedPipe(pipe, request)) return true;
  switch (GetLastError()) {
    case ERROR_PIPE_CONNECTED:
      return true;
    case ERROR_IO_PENDING: {
      DWORD unused = 0;
      return GetOverlappedResult(pipe, request, &unused, TRUE) != FALSE;
    }
    default:
      return false;
  }
}

// One read of the client's message, given up `limitMs` after `since`: false when it failed
// or the message did not come in time.
bool ReadMessage(HANDLE pipe, OVERLAPPED* request, void* buffer, DWORD size, DWORD* read,
                 DWORD since, DWORD limitMs) {
  *read = 0;
  if (!ReadFile(pipe, buffer, size, nullptr, request)) {
    if (GetLastError() != ERROR_IO_PENDING) return false;
    const DWORD waited = GetTickCount() - since;
    const DWORD left = waited < limitMs ? limitMs - waited : 0;
    // A cancelled read that completed all the same keeps its message.
    if (WaitForSingleObject(request->hEvent, left) != WAIT_OBJECT_0) CancelIo(pipe);
  }
  return GetOverlappedResult(pipe, request, read, TRUE) != FALSE;
}

bool WriteMessage(HANDLE pipe, OVERLAPPED* request, const void* data, DWORD size) {
  if (!WriteFile(pipe, data, size, nullptr, request) && GetLastError() != ERROR_IO_PENDING)
    return false;
  DWORD written = 0;
  return GetOverlappedResult(pipe, request, &written, TRUE) && written == size;
}

// A printer of the machine's spooler: one that opens and has its printer information (a
// transceiver's name opens too, but has none).
bool SpoolerHasPrinter(const WideString& printerName) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName.c_str()), &printer, nullptr)) return false;
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  const bool known = needed && GetPrinterW(printer, 2, info.data(), needed, &needed);
  ClosePrinter(printer);
  return known;
}

WideString SpoolerPortName(const WideString& printerName) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName.c_str()), &printer, nullptr)) return {};
  WideString port;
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
  // The record of every request on the pipe, one at a time.
  OVERLAPPED request{};
  request.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!request.hEvent) {
    OutputDebugStringW(TEXT("CreateEvent failed"));
    exitFlag_ = 1;
  }
  EmptyMap();
  windowThreadSlots_ = std::make_shared<WindowThreadSlots>(kWindowThreadSlots);
  while (exitFlag_ == 0) {
    EnterCriticalSection(&mapLock_);
    if (!WaitForClient(pipe_, &request)) {
      DisconnectNamedPipe(pipe_);
      LeaveCriticalSection(&mapLock_);
      continue;
    }
    HandleConnection(buffer.data(), &request, GetTickCount());
    FlushFileBuffers(pipe_);
    DisconnectNamedPipe(pipe_);
    LeaveCriticalSection(&mapLock_);
  }
  if (request.hEvent) CloseHandle(request.hEvent);
  if (!printerStatusMap_.empty()) EmptyMap();
  SetEvent(exitEvent_);
}

void CStatusMonitorApp::HandleConnection(WCHAR* buffer, OVERLAPPED* request, DWORD connectedAt) {
  // A message longer than the buffer fails the read and is dropped; so is a client whose
  // message has not come within 5 s of its connection, so that the next one is served.
  DWORD read = 0;
  if (!ReadMessage(pipe_, request, buffer, kStatusMessageBytes, &read, connectedAt,
                   kMessageWaitMs) ||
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
    const WCHAR* reply =
        action.reply == StatusReply::BoxAnswer && answer != IDOK ? TEXT("FAIL") : TEXT("IDOK");
    WriteMessage(pipe_, request, reply, 4 * sizeof(WCHAR));
  }
  if (action.windowRecord) {
    // Beyond the slots the server waits here, and the next clients wait for the pipe.
    windowThreadSlots_->Take();
    auto start = std::make_unique<WindowThreadStart>(*action.windowRecord, windowThreadSlots_);
    HANDLE thread = CreateThread(nullptr, 0, &PrinterWindowThread, start.get(), 0, nullptr);
    if (thread) {
      start.release();
      CloseHandle(thread);
    } else {
      windowThreadSlots_->Give();
    }
  }
  if (action.waitForWindow) WaitForStatusWindow(action.printerName);
}

void CStatusMonitorApp::WaitForStatusWindow(const WideString& printerName) {
  const WideString title = StatusWindowTitle(printerName.c_str());
  const DWORD start = GetTickCount();
  while (!FindWindowW(nullptr, title.c_str()) && GetTickCount() - start < kWindowWaitMs) Sleep(1);
}
