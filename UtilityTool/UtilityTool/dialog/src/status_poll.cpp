/*
 * Polls the printer's status block on a worker thread and turns it into the dialog's texts. Each
 * cycle waits for a wake or the period, takes the transaction lock, exchanges one command and
 * leaves the result in the shared model. It then works from a copy outside the lock: the texts go
 * to the info object, and a timer has the dialog show them. DialogClosing is tested after the
 * waits, so that closing the dialog ends the loop soon.
 */
#include "status_poll.h"

#include <cstring>
#include <memory>

#include "printercomm/command_builder.h"
#include "printercomm/printer_port.h"
#include "resource.h"
#include "status_monitor_services.h"
#include "utility_dialog.h"
#include <wide_string.h>

namespace {

// The status monitor's texts.
constexpr DWORD kStatusTextChars = 260;
constexpr const WCHAR* kNoPrinter = TEXT("No Printer");

constexpr DWORD kPollPeriodMs = 3000;
constexpr DWORD kBusyPauseMs = 1000;
constexpr UINT kWokenTextsMs = 100;
constexpr UINT kPolledTextsMs = 200;
constexpr WORD kStatusBlockCode = 0x5000;
// The block is bytes 8 to 39 of the reply.
constexpr size_t kBlockOffset = 8;
// The 8 bytes before the block plus its 32; with a shorter reply the copy of the block would read
// past the end.
constexpr DWORD kWholeReply = 40;

uint32_t BigEndianAt(const PrinterStatusBytes& block, size_t at) {
  return static_cast<uint32_t>(block[at]) << 24 | static_cast<uint32_t>(block[at + 1]) << 16 |
         static_cast<uint32_t>(block[at + 2]) << 8 | block[at + 3];
}

// The temperatures are signed and low byte first, unlike the big-endian codes: C4 09 is 0x09C4, or
// 2500, shown as 25.00, and 9C FF is -100, shown as -1.00.
WideString Degrees(const PrinterStatusBytes& block, size_t at) {
  const auto hundredths = static_cast<int16_t>(block[at] | block[at + 1] << 8);
  WCHAR text[32] = {};
  swprintf_s(text, TEXT("%.2f"), hundredths / 100.0);
  return text;
}

// What one poll's transaction left in the block.
enum class PollOutcome { Kept, Read, Cleared, Busy, Lost };

}  // namespace

BOOL GetStatusTextFromIni(uint32_t code, WideString* text) {
  WCHAR directory[MAX_PATH + 1] = {};
  const UINT length = GetSystemDirectoryW(directory, MAX_PATH);
  // A directory too long for the buffer makes the call return the size it needs, which is above
  // MAX_PATH; the buffer then holds no usable path.
  if (length == 0 || length > MAX_PATH) return FALSE;
  WideString path = directory;
  path += TEXT("\\");
  path += kStatusTextFile;
  WCHAR key[16] = {};
  // The key has no leading zeros: code 0x03005700 is looked up as 3005700.
  swprintf_s(key, TEXT("%X"), code);
  WCHAR value[kStatusTextChars] = {};
  GetPrivateProfileStringW(kStatusTextSection, key, TEXT(""), value, kStatusTextChars,
                           path.c_str());
  // Judged by the text, not the count: a value that begins with a NUL counts characters but
  // is no text.
  if (value[0] == 0) return FALSE;
  *text = value;
  return TRUE;
}

WideString StatusCodeText(uint32_t code) {
  WideString text;
  GetStatusTextFromIni(code, &text);
  return text;
}

// A block of zeros, as a failed poll leaves it, gives 0.00 for both temperatures and "No Printer"
// for both codes. The busy marker is stored as the bytes 03 00 57 00, so it reads back as
// 0x03005700 and is caught before any file lookup.
StatusTexts BuildStatusTexts(const PrinterStatusBytes& block, const ItemTextTable& texts) {
  StatusTexts shown;
  shown.HeadTemperatureText = Degrees(block, 6);
  shown.HeaterTemperatureText = Degrees(block, 10);
  shown.MainStatusText = block[12] == 0 ? kNoPrinter : StatusCodeText(BigEndianAt(block, 12));
  const uint32_t error = BigEndianAt(block, 20);
  if (error == kBusyStatusReadBack)
    shown.ErrorWarningText = texts.Text(static_cast<int32_t>(kBusyStatusMarker));
  else if (error == kNoErrorStatus)
    shown.ErrorWarningText = block[24] == 0 ? kNoPrinter : StatusCodeText(BigEndianAt(block, 24));
  else
    shown.ErrorWarningText = block[20] == 0 ? kNoPrinter : StatusCodeText(error);
  return shown;
}

void WakeStatusPoll(const UtilityDialogState& state) {
  DisableControls(state);
  ShowTextsAfter(state, kWokenTextsMs);
  SetEvent(state.StatusPollEvent.Get());
}

DWORD StatusPollThread(PrinterInfoState& info) {
  UtilityDialogState& s = info.State();
  printercomm::PrinterPort port;
  BYTE* built = nullptr;
  DWORD commandLength = 0;
  BuildPrinterCommand(kInfoReadCommand, kStatusBlockCode, nullptr, 0, &built, &commandLength);
  std::unique_ptr<BYTE[]> command(built);
  s.StatusPollRunning = 1;

  bool woken = false;
  while (!s.DialogClosing) {
    if (WaitForSingleObject(s.StatusPollEvent.Get(), kPollPeriodMs) == WAIT_OBJECT_0) {
      ResetEvent(s.StatusPollEvent.Get());
      if (s.DialogClosing) break;
      // Stays set through the continues below, so a wake that meets a print job still gets its
      // controls enabled by a later full cycle.
      woken = true;
    }
    // Hands off the printer while a job or a write holds it.
    if (s.PrintJobActive) {
      WaitForSingleObject(s.PrintJobEndEvent.Get(), INFINITE);
      continue;
    }

    TransactionHold hold(s, std::defer_lock);
    if (!hold.EnterUnlessClosing()) break;
    // A job that began while this cycle waited for the lock keeps it off the printer too.
    if (s.PrintJobActive) continue;
    // Stays Kept when the printer was reached but sent no reply; the block then keeps its last
    // values and the texts are built from them again.
    PollOutcome outcome = PollOutcome::Kept;
    HANDLE link = nullptr;
    printercomm::PortKind kind = printercomm::PortKindNone;
    PrinterStatusBytes& block = s.model.PrinterStatusBlock;
    if (!port.OpenByPrinterName(s.PrinterName.c_str(), &link, &kind, 0,
                                printercomm::kNetworkLocate)) {
      outcome = PollOutcome::Cleared;
    } else if (s.DialogClosing) {
      port.Close(&link, kind, 0);
      break;
    } else {
      BYTE* received = nullptr;
      DWORD replyLength = 0;
      const int result =
          port.Exchange(&link, kind, command.get(), commandLength, &received, &replyLength);
      std::unique_ptr<BYTE[]> reply(received);
      if (result == -1) {
        outcome = PollOutcome::Lost;
      } else if (result > 0 && reply && replyLength == 1 && reply[0] == 'E') {
        outcome = PollOutcome::Busy;
      } else if (result > 0 && reply) {
        // A reply that does not echo the command, or is too short to hold the block, is
        // refused alike.
        if (replyLength < kWholeReply || std::memcmp(reply.get(), command.get(), 3) != 0) {
          outcome = PollOutcome::Cleared;
          s.ParametersValid = 0;
        } else {
          outcome = PollOutcome::Read;
          std::memcpy(block.data(), reply.get() + kBlockOffset, block.size());
        }
      }
    }
    if (outcome == PollOutcome::Cleared || outcome == PollOutcome::Lost ||
        outcome == PollOutcome::Busy)
      block.fill(0);
    // The marker goes in after the fill, which would otherwise wipe it; the rest of the block
    // stays zero.
    if (outcome == PollOutcome::Busy) {
      const uint32_t marker = kBusyStatusMarker;
      std::memcpy(block.data() + 20, &marker, sizeof marker);
    }
    // Copied while the lock is held, since other threads may change the block once it is released.
    const PrinterStatusBytes shown = block;
    hold.Leave();

    if (outcome == PollOutcome::Lost) {
      s.ParametersValid = 0;
      if (s.DialogClosing) break;
      // Sent only after the lock is released: SendMessageW waits for the dialog's thread, which
      // may itself be waiting for that lock in ClearParameterValues.
      SendMessageW(s.dialog, WM_ENABLE_CONTROLS, 0, 0);
    } else if (outcome == PollOutcome::Busy) {
      // The pause is outside the lock too, so other transactions can run during it.
      Sleep(kBusyPauseMs);
    }
    if (s.DialogClosing) break;

    info.SetTexts(BuildStatusTexts(shown, s.texts));
    if (woken) {
      // A running parameter read re-enables the controls itself.
      if (!s.ParameterReadRunning) EnableControlsAfterTransaction(s);
      woken = false;
    }
    ShowTextsAfter(s, kPolledTextsMs);
  }

  // The event is manual-reset, so it is not lost if OnDestroy starts waiting only later.
  SetEvent(s.StatusPollEndedEvent.Get());
  s.StatusPollRunning = 0;
  return 0;
}
