#include "utility_pipe_server.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "overlapped_pipe.h"
#include "status_poll.h"
#include "unique_handle.h"
#include "utility_services.h"
#include <wide_string.h>

namespace {

constexpr DWORD kPipeBufferBytes = 4096;
constexpr DWORD kClientTimeOutMs = 10000;
constexpr DWORD kConnectRetryMs = 200;
constexpr DWORD kStartPrintJobPollMs = 200;
constexpr DWORD kBusyPipeWaitMs = 20000;
constexpr DWORD kBusyPipeSliceMs = 100;
// How long a connected client has to send its whole message.
constexpr DWORD kMessageWaitMs = 5000;
constexpr size_t kUpdateStatusFields = 7;

constexpr WideStringView kUpdateStatus = kUtilityUpdateStatusWord;
// Without its terminator.
constexpr DWORD kExitMessageBytes = sizeof(kUtilityExitMessage) - sizeof(WCHAR);

bool IsBlank(WCHAR c) {
  return c == TEXT(' ') || (c >= TEXT('\t') && c <= TEXT('\r'));
}

int DigitValue(WCHAR c) {
  if (c >= TEXT('0') && c <= TEXT('9')) return c - TEXT('0');
  if (c >= TEXT('a') && c <= TEXT('z')) return c - TEXT('a') + 10;
  if (c >= TEXT('A') && c <= TEXT('Z')) return c - TEXT('A') + 10;
  return 99;
}

WideString DegreesText(uint32_t hundredths) {
  WCHAR text[32] = {};
  swprintf_s(text, TEXT("%.2f"), hundredths / 100.0);
  return text;
}

// Lets a thread that sends to the dialog go on while the dialog thread waits here.
void HandleSentMessages() {
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

void SendEnableControls(const UtilityDialogState& s) {
  if (!s.DialogClosing) SendMessageW(s.dialog, WM_ENABLE_CONTROLS, 0, 0);
}

}  // namespace

WideString UtilityPipeNameOf(const WideString& printerName) {
  return kUtilityPipePrefix + printerName + kUtilityPipeSuffix;
}

uint32_t ReadUnsigned32(WideStringView text) {
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == TEXT('+') || text[at] == TEXT('-')))
    negative = text[at++] == TEXT('-');
  unsigned base = 10;
  if (at < text.size() && text[at] == TEXT('0')) {
    base = 8;
    if (at + 2 < text.size() && (text[at + 1] == TEXT('x') || text[at + 1] == TEXT('X')) &&
        DigitValue(text[at + 2]) < 16) {
      base = 16;
      at += 2;
    }
  }
  uint64_t value = 0;
  bool overflow = false;
  for (; at < text.size(); ++at) {
    const int digit = DigitValue(text[at]);
    if (digit >= static_cast<int>(base)) break;
    value = value * base + static_cast<unsigned>(digit);
    if (value > 0xFFFFFFFFull) {
      overflow = true;
      value = 0xFFFFFFFFull;
    }
  }
  if (overflow) return 0xFFFFFFFFu;
  const auto result = static_cast<uint32_t>(value);
  return negative ? static_cast<uint32_t>(0u - result) : result;
}

void ApplyUpdateStatus(PrinterInfoState& info, WideStringView fields) {
  // The texts are looked up first and handed over together.
  std::optional<WideString> main, errorWarning, head, heater;
  uint32_t error = kNoErrorStatus;
  size_t at = 0;
  for (size_t field = 1; field <= kUpdateStatusFields; ++field) {
    const size_t slash = fields.find(TEXT('/'), at);
    if (slash == WideStringView::npos) break;
    const WideStringView value = fields.substr(at, slash - at);
    at = slash + 1;
    switch (field) {
      case 1:
        main = StatusCodeText(ReadUnsigned32(value));
        break;
      case 2:
        error = ReadUnsigned32(value);
        if (error != kNoErrorStatus) errorWarning = StatusCodeText(error);
        break;
      case 3:
        if (error == kNoErrorStatus) errorWarning = StatusCodeText(ReadUnsigned32(value));
        break;
      case 5:
        head = DegreesText(ReadUnsigned32(value));
        break;
      case 6:
        heater = DegreesText(ReadUnsigned32(value));
        break;
      default:
        break;
    }
  }
  info.UpdateTexts([&](StatusTexts& texts) {
    if (main) texts.MainStatusText = *main;
    if (errorWarning) texts.ErrorWarningText = *errorWarning;
    if (head) texts.HeadTemperatureText = *head;
    if (heater) texts.HeaterTemperatureText = *heater;
  });
}

DWORD UtilityPipeServerThread(PrinterInfoState& info) {
  UtilityDialogState& s = info.State();
  if (s.PrinterName.empty()) return 0;
  const WideString name = UtilityPipeNameOf(s.PrinterName);
  WideString upper = name;
  CharUpperW(upper.data());
  info.UtilityPipeName = upper;

  // The record of every request on the pipe, one at a time.
  overlapped_pipe::Request request;
  if (!request) return 0;
  // Local clients only; the default security lets the creating user, the system and
  // administrators write to it. Overlapped, so that the wait for a client's message is bounded.
  HANDLE pipe = CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
      PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
      PIPE_UNLIMITED_INSTANCES, kPipeBufferBytes, kPipeBufferBytes, kClientTimeOutMs, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return 0;
  // The dialog takes the handle to stop the server and closes it once the server has ended.
  info.UtilityPipeHandle = pipe;
  // A dialog closing meanwhile either took the handle, or finds none: then it is this
  // thread's to close.
  if (s.DialogClosing) {
    const UniqueFileHandle mine(info.UtilityPipeHandle.exchange(INVALID_HANDLE_VALUE));
    if (mine) return 0;
  }

  std::vector<WCHAR> buffer(kUtilityPipeMessageBytes / sizeof(WCHAR));
  for (;;) {
    if (!overlapped_pipe::WaitForClient(pipe, request)) {
      DisconnectNamedPipe(pipe);
      Sleep(kConnectRetryMs);
      continue;
    }
    const DWORD connectedAt = GetTickCount();
    const bool enteredPrintJob = !s.DialogClosing && s.DialogReady;
    if (enteredPrintJob) SendMessageW(s.dialog, WM_DISABLE_CONTROLS, 0, 0);

    std::fill(buffer.begin(), buffer.end(), TEXT('\0'));
    DWORD read = 0;
    // A client whose message has not come within 5 s of its connection is let go like one
    // whose read failed, so that the "Exit/" of a closing dialog gets through.
    if (!overlapped_pipe::ReadMessage(pipe, request, buffer.data(), kUtilityPipeMessageBytes, &read,
                                      connectedAt, kMessageWaitMs) ||
        read < sizeof(WCHAR)) {
      overlapped_pipe::EndConnection(pipe);
      SendEnableControls(s);
      continue;
    }
    WideStringView text(buffer.data(), read / sizeof(WCHAR));
    text = text.substr(0, text.find(TEXT('\0')));

    if (text.starts_with(kUpdateStatus)) {
      // The word, one separator, then the fields.
      ApplyUpdateStatus(info, text.substr(std::min(text.size(), kUpdateStatus.size() + 1)));
    } else if (text.starts_with(kUtilityEndPrintJobWord)) {
      s.ParametersValid = 0;
      SendEnableControls(s);
    } else if (text.starts_with(kUtilityStartPrintJobWord)) {
      // Answered once the dialog is in its print-job state; a connection that did not put it
      // there, or a dialog that closes meanwhile, gets no answer.
      if (enteredPrintJob) {
        while (!s.PrintJobActive && !s.DialogClosing) Sleep(kStartPrintJobPollMs);
        if (s.PrintJobActive && !s.DialogClosing) {
          overlapped_pipe::WriteMessage(pipe, request, buffer.data(), kUtilityPipeMessageBytes);
        }
      }
    } else if (text.starts_with(kUtilityExitWord)) {
      break;
    }
    overlapped_pipe::EndConnection(pipe);
  }

  overlapped_pipe::EndConnection(pipe);
  s.PrintJobActive = 0;
  SetEvent(s.PrintJobEndEvent.Get());
  SetEvent(s.PipeServerEndedEvent.Get());
  return 0;
}

BOOL StopUtilityPipeServer(PrinterInfoState& info) {
  const UtilityDialogState& s = info.State();
  const WideString& name = info.UtilityPipeName;
  const bool dialogThread = s.OnDialogThread();
  UniqueFileHandle client;
  for (int attempt = 0; attempt < 2; ++attempt) {
    client.Reset(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             0, nullptr));
    if (client || GetLastError() != ERROR_PIPE_BUSY || attempt == 1) break;
    // Waits for the client that holds the pipe, in slices on the dialog thread.
    const DWORD start = GetTickCount();
    bool free = false;
    while (!free && GetTickCount() - start < kBusyPipeWaitMs) {
      free = WaitNamedPipeW(name.c_str(), dialogThread ? kBusyPipeSliceMs : kBusyPipeWaitMs);
      if (!free && GetLastError() != ERROR_SEM_TIMEOUT) break;
      if (dialogThread) HandleSentMessages();
    }
    if (!free) return FALSE;
  }
  if (!client) return FALSE;
  DWORD mode = PIPE_READMODE_MESSAGE;
  SetNamedPipeHandleState(client.Get(), &mode, nullptr, nullptr);
  DWORD written = 0;
  const BOOL sent =
      WriteFile(client.Get(), kUtilityExitMessage, kExitMessageBytes, &written, nullptr);
  return sent && written == kExitMessageBytes;
}
