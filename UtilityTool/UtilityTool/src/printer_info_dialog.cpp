// The dialog's members of the Printer Info box and the maintenance buttons.
#include "customer_characters.h"
#include "maintenance_operations.h"
#include "resource.h"
#include "status_poll.h"
#include "utility_dialog.h"
#include "utility_pipe_server.h"

namespace {

constexpr DWORD kStopRetryMs = 200;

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
  HANDLE pipe = info_->UtilityPipeHandle.exchange(INVALID_HANDLE_VALUE);
  if (pipe == INVALID_HANDLE_VALUE) return;
  // The server ends only on "Exit": a stop that found the pipe held too long is tried again.
  while (!StopUtilityPipeServer(*info_)) {
    if (MsgWaitForMultipleObjects(1, &s.PipeServerEndedEvent, FALSE, kStopRetryMs,
                                  QS_SENDMESSAGE) == WAIT_OBJECT_0)
      break;
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }
  WaitPumping(s.PipeServerEndedEvent);
  ResetEvent(s.PipeServerEndedEvent);
  CloseHandle(pipe);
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
  if (s.StatusPollEvent != INVALID_HANDLE_VALUE && s.StatusPollEvent) WakeStatusPoll(s);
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
  const std::u16string wide(static_cast<const WCHAR*>(text), static_cast<size_t>(text.GetLength()));
  // The whole text counts, not only what a conversion buffer would hold.
  if (ToAnsi(wide).size() > kCustomerCharactersLimit) {
    MessageBoxW(m_hWnd, kCustomerCharactersTooLong, kProgramTitle, MB_OK);
    return;
  }
  const CustomerCharactersRecord record =
      BuildCustomerCharactersRecord(showCombo_.GetCurSel(), alignmentCombo_.GetCurSel(), wide);
  StartInfoWorker(info_, [record](PrinterInfoState& info) {
    return WriteCustomerCharactersThread(info, record);
  });
}
