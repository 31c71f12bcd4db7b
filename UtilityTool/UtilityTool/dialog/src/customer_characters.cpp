/*
 * Reads the customer-characters record from the printer and writes it back, each on a worker
 * thread, and converts it to and from the dialog's controls. Both workers build their commands
 * first, then wait for print jobs to end and take the transaction lock before they open the port.
 * A read stores the record in the shared state and shows it; a write sends the record and a
 * closing sequence, then waits for the printer to restart. The modify state decides which controls
 * the operator can use meanwhile.
 */
#include "customer_characters.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "link_messages.h"
#include "printer_restart.h"
#include "printercomm/command_builder.h"
#include "printercomm/printer_port.h"
#include "resource.h"
#include <wide_string.h>

namespace {

constexpr WORD kCustomerCharactersCode = 0x74;
// The record is bytes 5 to 32 of the read's reply.
constexpr size_t kReplyRecordOffset = 5;
// The text follows the visibility and placement bytes.
constexpr size_t kRecordTextOffset = 2;
constexpr UINT kStartTextsMs = 100;
constexpr UINT kEndTextsMs = 200;
constexpr DWORD kPrintJobRecheckMs = 100;

void EnableItem(HWND dialog, int id, BOOL enable) {
  EnableWindow(GetDlgItem(dialog, id), enable);
}

void ShowItem(HWND dialog, int id, bool show) {
  ShowWindow(GetDlgItem(dialog, id), show ? SW_SHOW : SW_HIDE);
}

// Read-only instead of disabled, so the text can still be selected and scrolled.
void SetEditable(HWND dialog, bool editable) {
  SendMessageW(GetDlgItem(dialog, IDC_CUSTOMER_CHARS), EM_SETREADONLY, editable ? FALSE : TRUE, 0);
}

// Waits while a print job or a write holds the printer. The end event stays set once a job
// has ended, so a later job is waited for by looking again.
void WaitForPrintJobEnd(const UtilityDialogState& s) {
  // When the event is still set from an earlier job, the wait returns at once; the 100 ms sleep
  // then keeps this loop from spinning.
  while (s.PrintJobActive && !s.DialogClosing)
    if (WaitForSingleObject(s.PrintJobEndEvent.Get(), INFINITE) != WAIT_OBJECT_0 ||
        s.PrintJobActive)
      Sleep(kPrintJobRecheckMs);
}

// Takes the transaction lock once no print job holds the printer, also one that began while
// this thread waited for the lock. False when the dialog closed meanwhile (lock not held).
bool EnterOutsidePrintJob(UtilityDialogState& s, TransactionHold& hold, bool giveUpOnClosing) {
  for (;;) {
    WaitForPrintJobEnd(s);
    if (giveUpOnClosing) {
      if (!hold.EnterUnlessClosing()) return false;
    } else {
      hold.Enter();
    }
    // A job may have begun between the wait and the lock, so the flag is looked at again with the
    // lock held. If one has, the lock is given back and the wait starts over; a closing dialog
    // ends the loop with the lock held.
    if (!s.PrintJobActive || s.DialogClosing) return true;
    hold.Leave();
  }
}

// Copies the built command into a vector and frees the builder's array through owner. An empty
// vector means the command could not be built.
std::vector<BYTE> Built(DWORD id, WORD subCode, const BYTE* data, DWORD length) {
  BYTE* buffer = nullptr;
  DWORD size = 0;
  if (BuildPrinterCommand(id, subCode, data, length, &buffer, &size) <= 0) return {};
  std::unique_ptr<BYTE[]> owner(buffer);
  return std::vector<BYTE>(buffer, buffer + size);
}

// Mode packet 1, the post-write command and mode packet 2, written in one go.
std::vector<BYTE> EndOfChange() {
  std::vector<BYTE> sequence;
  for (DWORD id : {kModePacket1, kPostWriteCommand, kModePacket2}) {
    const std::vector<BYTE> part = Built(id, 0, nullptr, 0);
    sequence.insert(sequence.end(), part.begin(), part.end());
  }
  return sequence;
}

// Runs on the worker thread: these calls are sent to the dialog's thread and return once it has
// handled them.
void ShowRecord(HWND dialog, const CustomerCharactersRecord& record) {
  SetWindowTextW(GetDlgItem(dialog, IDC_CUSTOMER_CHARS), CustomerCharactersText(record).c_str());
  // A value without an entry leaves the combo without a selection.
  SendMessageW(GetDlgItem(dialog, IDC_ALIGNMENT), CB_SETCURSEL, record[1], 0);
  SendMessageW(GetDlgItem(dialog, IDC_SHOW_CHARS), CB_SETCURSEL, record[0], 0);
}

void ShowConnectionLost(const UtilityDialogState& s) {
  MessageBoxW(s.dialog, kConnectionText, kProgramTitle, MB_OK);
}

}  // namespace

std::string ToAnsi(const WideString& text) {
  if (text.empty()) return {};
  // The first call only measures. The length is passed explicitly, so the size leaves out a
  // terminating zero.
  const int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string ansi(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), ansi.data(), size,
                      nullptr, nullptr);
  return ansi;
}

CustomerCharactersRecord BuildCustomerCharactersRecord(int visibility, int placement,
                                                       const WideString& text) {
  CustomerCharactersRecord record{};
  // A combo box without a selection reports -1, which is stored as 0.
  record[0] = static_cast<uint8_t>(std::max(visibility, 0));
  record[1] = static_cast<uint8_t>(std::max(placement, 0));
  WideString kept = text;
  std::string ansi = ToAnsi(kept);
  // The limit is in ANSI bytes but the cut is made in wide characters, because one character can
  // take two bytes and cutting the bytes could leave half of it. The text is converted again after
  // each cut to get its new size.
  while (ansi.size() > kCustomerCharactersLimit - 1) {
    // Drops the last character, both halves of a surrogate pair together.
    kept.pop_back();
    if (!kept.empty() && kept.back() >= 0xD800 && kept.back() < 0xDC00) kept.pop_back();
    ansi = ToAnsi(kept);
  }
  // The record starts zeroed, so the bytes behind a shorter text are its terminator and padding.
  std::memcpy(record.data() + kRecordTextOffset, ansi.data(), ansi.size());
  return record;
}

WideString CustomerCharactersText(const CustomerCharactersRecord& record) {
  const auto* text = reinterpret_cast<const char*>(record.data() + kRecordTextOffset);
  // The search stops at the record's end, after 26 bytes, so a record without a zero byte is not
  // read past.
  const size_t length = strnlen(text, record.size() - kRecordTextOffset);
  if (length == 0) return {};
  const int size = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
  if (size <= 0) return {};
  WideString wide(static_cast<size_t>(size), TEXT('\0'));
  MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide.data(), size);
  return wide;
}

// Swaps Modify for Save and Cancel and opens the three inputs; LeaveModifyState reverses this.
void EnterModifyState(HWND dialog) {
  for (int id : {IDC_SAVE_CUSTOMER_CHARS, IDC_CANCEL_MODIFY}) {
    ShowItem(dialog, id, true);
    EnableItem(dialog, id, TRUE);
  }
  ShowItem(dialog, IDC_MODIFY, false);
  EnableItem(dialog, IDC_ALIGNMENT, TRUE);
  SetEditable(dialog, true);
  EnableItem(dialog, IDC_SHOW_CHARS, TRUE);
}

void LeaveModifyState(HWND dialog) {
  ShowItem(dialog, IDC_SAVE_CUSTOMER_CHARS, false);
  ShowItem(dialog, IDC_CANCEL_MODIFY, false);
  ShowItem(dialog, IDC_MODIFY, true);
  EnableItem(dialog, IDC_ALIGNMENT, FALSE);
  SetEditable(dialog, false);
  EnableItem(dialog, IDC_SHOW_CHARS, FALSE);
}

BOOL StartCustomerCharactersRead(const std::shared_ptr<PrinterInfoState>& info) {
  UtilityDialogState& s = info->State();
  s.CustomerCharactersRunning = 1;
  // The flag and the event are set up before the thread starts. Resetting the event afterwards
  // could wipe out the signal of a worker that had already finished, and a waiter would then
  // block.
  ResetEvent(s.CustomerCharactersEndEvent.Get());
  DisableControls(s);
  ShowTextsAfter(s, kStartTextsMs);
  if (StartInfoWorker(info, &ReadCustomerCharactersThread)) return TRUE;
  // No worker will run to report the end, so the flag, the event and the controls are put back
  // here.
  s.CustomerCharactersRunning = 0;
  SetEvent(s.CustomerCharactersEndEvent.Get());
  EnableControlsAfterTransaction(s);
  return FALSE;
}

DWORD ReadCustomerCharactersThread(PrinterInfoState& info) {
  UtilityDialogState& s = info.State();
  s.CustomerCharactersRunning = 1;
  const std::vector<BYTE> command = Built(kDataReadCommand, kCustomerCharactersCode, nullptr, 0);

  TransactionHold hold(s, std::defer_lock);
  // If the dialog closes first, the exchange is skipped, but the event and the flag below are
  // still set to ended.
  if (EnterOutsidePrintJob(s, hold, true)) {
    printercomm::PrinterPort port;
    HANDLE link = nullptr;
    printercomm::PortKind kind = printercomm::PortKindNone;
    if (!port.OpenByPrinterName(s.PrinterName.c_str(), &link, &kind, 0,
                                printercomm::kNetworkLocate)) {
      // The lock is released before the message is sent, so the dialog handles it with the lock
      // free.
      hold.Leave();
      s.ParametersValid = 0;
      info.SetRecord({});
      if (!s.DialogClosing) SendMessageW(s.dialog, WM_ENABLE_CONTROLS, 0, 0);
    } else {
      BYTE* received = nullptr;
      DWORD replyLength = 0;
      const int result = port.Exchange(&link, kind, command.data(),
                                       static_cast<DWORD>(command.size()), &received, &replyLength);
      std::unique_ptr<BYTE[]> reply(received);
      if (result == -1) s.transfer.Hide(kCustomerCharactersBit);
      // The transaction is over once the reply is in memory; evaluating and showing it need no
      // lock.
      hold.Leave();
      if (result == -1) {
        info.SetRecord({});
        if (!s.DialogClosing) SendMessageW(s.dialog, WM_ENABLE_CONTROLS, 0, 0);
      } else if (result <= 0 || !reply || replyLength == 0) {
        // No reply data: the record and the controls stay.
      } else if (replyLength == 1 && reply[0] == 'E') {
        info.SetRecord({});
      } else {
        CustomerCharactersRecord record{};
        // A 33-byte reply fills the record, min(28, 33 - 5) = 28. One of 10 bytes gives 5 and
        // leaves the rest zero; with 5 or fewer nothing is copied, and the check also keeps the
        // subtraction from wrapping.
        if (replyLength > kReplyRecordOffset)
          std::memcpy(record.data(), reply.get() + kReplyRecordOffset,
                      std::min<size_t>(record.size(), replyLength - kReplyRecordOffset));
        // Forces the terminator whatever the printer sent, which leaves at most 25 bytes of text.
        record.back() = 0;
        info.SetRecord(record);
        ShowRecord(s.dialog, record);
      }
    }
    // While a parameter read is running, the controls are left as they are.
    if (!s.ParameterReadRunning) EnableControlsAfterTransaction(s);
    ShowTextsAfter(s, kEndTextsMs);
  }

  SetEvent(s.CustomerCharactersEndEvent.Get());
  s.CustomerCharactersRunning = 0;
  return 0;
}

// Sends the record, then the closing sequence over the same link, and waits for the restart. Save,
// Cancel and the inputs are locked for the duration, so the record cannot be changed or sent
// twice.
DWORD WriteCustomerCharactersThread(PrinterInfoState& info, const CustomerCharactersRecord& record) {
  UtilityDialogState& s = info.State();
  const std::vector<BYTE> command = Built(kDataWriteCommand, kCustomerCharactersCode,
                                          record.data(), static_cast<DWORD>(record.size()));
  const std::vector<BYTE> ending = EndOfChange();
  HWND dialog = s.dialog;
  DisableControls(s);
  EnableItem(dialog, IDC_SAVE_CUSTOMER_CHARS, FALSE);
  EnableItem(dialog, IDC_CANCEL_MODIFY, FALSE);
  EnableItem(dialog, IDC_ALIGNMENT, FALSE);
  SetEditable(dialog, false);
  EnableItem(dialog, IDC_SHOW_CHARS, FALSE);
  ShowTextsAfter(s, kStartTextsMs);

  printercomm::PrinterPort port;
  HANDLE link = nullptr;
  printercomm::PortKind kind = printercomm::PortKindNone;
  bool written = false;
  TransactionHold hold(s, std::defer_lock);
  // Unlike the read, a write is not given up when the dialog closes, so the result needs no check:
  // the lock is held on return.
  EnterOutsidePrintJob(s, hold, false);
  if (!port.OpenByPrinterName(s.PrinterName.c_str(), &link, &kind, 0,
                              printercomm::kNetworkLocate)) {
    ShowConnectionLost(s);
  } else {
    DWORD count = 0;
    if (port.Write(&link, kind, command.data(), static_cast<DWORD>(command.size()), &count) == -1) {
      // The link is still open after a failed Write, so it is closed here; the second step closes
      // it itself.
      port.Close(&link, kind, 0);
      ShowConnectionLost(s);
      if (!s.DialogClosing) SendMessageW(dialog, WM_ENABLE_CONTROLS, 0, 0);
    } else if (port.WriteAndClose(&link, kind, ending.data(), static_cast<DWORD>(ending.size()),
                                  &count) == -1) {
      ShowConnectionLost(s);
    } else {
      // The lock stays held while the printer restarts.
      WaitForPrinterRestart(s.PrinterName.c_str(), s.TransactionLock);
      LeaveModifyState(dialog);
      written = true;
    }
  }
  // After a failure the operator stays in the modify state to try again or cancel.
  if (!written) {
    EnableItem(dialog, IDC_SAVE_CUSTOMER_CHARS, TRUE);
    EnableItem(dialog, IDC_CANCEL_MODIFY, TRUE);
    EnableItem(dialog, IDC_ALIGNMENT, TRUE);
    SetEditable(dialog, true);
    EnableItem(dialog, IDC_SHOW_CHARS, TRUE);
  }
  EnableControlsAfterTransaction(s);
  // Released only after the controls are set, so the next transaction starts after this one's
  // changes to them.
  hold.Leave();
  ShowTextsAfter(s, kEndTextsMs);
  return 0;
}
