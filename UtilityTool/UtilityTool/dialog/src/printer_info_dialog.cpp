// The dialog's members of the Printer Info box and the maintenance buttons.
#include "customer_characters.h"
#include "maintenance_operations.h"
#include "resource.h"
#include "status_poll.h"
#include "unique_handle.h"
#include "utility_dialog.h"
#include "utility_pipe_server.h"
#include <wide_string.h>

namespace {

constexpr DWORD kStopRetryMs = 200;
// How long the server may take to end once "Exit/" was written.
constexpr DWORD kExitWaitMs = 2000;

// Waits up to `milliseconds` for the event, letting messages sent to this thread through; true
// when it was set.
bool WaitPumpingFor(HANDLE event, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD waited = GetTickCount() - start;
    const DWORD left = waited < milliseconds ? milliseconds - waited : 0;
    const DWORD result = MsgWaitForMultipleObjects(1, &event, FALSE, left, QS_SENDMESSAGE);
    if (result == WAIT_OBJECT_0) return true;
    if (result != WAIT_OBJECT_0 + 1) return false;
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }
}

}  // namespace

void CV820UtilityToolDlg::StartUtilityPipeServer() {
  StartInfoWorker(info_, &UtilityPipeServerThread);
}

void CV820UtilityToolDlg::StartPrinterInfoWorkers() {
  UtilityDialogState& s = *state_;
  // Marked running before they start, so that a dialog closed at once waits for them.
  s.StatusPollRunning = 1;
  if (!StartInfoWorker(info_, &StatusPollThread)) s.StatusPollRunning = 0;
  StartCustomerCharactersRead(info_);
}

void CV820UtilityToolDlg::StopUtilityPipe() {
  UtilityDialogState& s = *state_;
  const UniqueFileHandle pipe(info_->UtilityPipeHandle.exchange(INVALID_HANDLE_VALUE));
  if (!pipe) return;
  // The server ends only on "Exit": a stop that found the pipe held too long is tried again,
  // and so is one whose "Exit/" came just as the server gave up waiting for it.
  for (;;) {
    const bool sent = StopUtilityPipeServer(*info_);
    if (WaitPumpingFor(s.PipeServerEndedEvent.Get(), sent ? kExitWaitMs : kStopRetryMs)) break;
  }
  ResetEvent(s.PipeServerEndedEvent.Get());
}

void CV820UtilityToolDlg::TakeStatusTexts() {
  const StatusTexts texts = info_->Texts();
  HeadTemperatureText = texts.HeadTemperatureText.c_str();
  HeaterTemperatureText = texts.HeaterTemperatureText.c_str();
  MainStatusText = texts.MainStatusText.c_str();
  ErrorWarningText = texts.ErrorWarningText.c_str();
}

void CV820UtilityToolDlg::OnTimer(UINT_PTR id) {
  if (id == kShowTextsTimer) {
    KillTimer(kShowTextsTimer);
    UpdateData(FALSE);
  }
  CDialog::OnTimer(id);
}

void CV820UtilityToolDlg::OnBnClickedRestoreAll() {
  ClearImportedConfig();
  list_->SetFocus();
  StartWorker(state_, &RestoreAllThread);
}

void CV820UtilityToolDlg::OnBnClickedClearCleanInfo() {
  StartWorker(state_, &ClearCleanInfoThread);
}

void CV820UtilityToolDlg::OnBnClickedRefreshCustomerCharacters() {
  UtilityDialogState& s = *state_;
  if (s.StatusPollEvent.Get() != INVALID_HANDLE_VALUE && s.StatusPollEvent.Get()) WakeStatusPoll(s);
  StartCustomerCharactersRead(info_);
}

void CV820UtilityToolDlg::OnBnClickedModify() {
  EnterModifyState(m_hWnd);
}

void CV820UtilityToolDlg::OnBnClickedCancelModify() {
  LeaveModifyState(m_hWnd);
}

void CV820UtilityToolDlg::OnBnClickedSaveCustomerCharacters() {
  CString text;
  customerCharactersEdit_.GetWindowText(text);
  const WideString wide(static_cast<const WCHAR*>(text), static_cast<size_t>(text.GetLength()));
  // The whole text counts, not only what a conversion buffer would hold.
  if (ToAnsi(wide).size() > kCustomerCharactersLimit) {
    ::MessageBoxW(m_hWnd, kCustomerCharactersTooLong, kProgramTitle, MB_OK);
    return;
  }
  const CustomerCharactersRecord record =
      BuildCustomerCharactersRecord(showCombo_.GetCurSel(), alignmentCombo_.GetCurSel(), wide);
  StartInfoWorker(info_, [record](PrinterInfoState& info) {
    return WriteCustomerCharactersThread(info, record);
  });
}
