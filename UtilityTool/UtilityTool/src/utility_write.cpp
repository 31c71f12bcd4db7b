#include "utility_write.h"

#include "printer_restart.h"
#include "resource.h"
#include "utility_dialog.h"
#include "utility_read.h"

namespace {

constexpr DWORD kWriteReplyDelayMs = 500;

void EnableWriteAndExport(const UtilityDialogState& s) {
  const BOOL valid = s.ParametersValid ? TRUE : FALSE;
  EnableWindow(GetDlgItem(s.dialog, IDC_WRITE), valid);
  EnableWindow(GetDlgItem(s.dialog, IDC_EXPORT_CONFIG), valid);
}

// The groups to write, taken under the lock: the imported ones for "Write all config" after an
// import (without the groups the printer does not serve), else those of the listed rows once
// their edited values are back in the model. False when a value was refused.
bool TakeWriteMask(UtilityDialogState& s, uint64_t& mask) {
  mask = 0;
  if (s.configImported && s.WritePresentConfig == 0) {
    mask = s.importMask.exchange(0) & ~s.transfer.HiddenGroupMask.load();
    return true;
  }
  // The list lives on the dialog thread; a dialog already gone refuses (0).
  if (!SendMessageW(s.dialog, WM_STORE_EDITED_VALUES, static_cast<WPARAM>(s.CurrentMainItem.load()),
                    0))
    return false;
  std::lock_guard<std::mutex> hold(s.listedLock);
  for (const ItemRow& row : s.ListedRows) mask |= row.GroupMask;
  return true;
}

// Under the lock; false when the write did not reach the printer (the lock is left then).
bool Write(UtilityDialogState& s) {
  if (s.SettingMenu == FactorySettingMenu &&
      MessageBoxW(s.dialog, kFactoryMenuWarning, TEXT("Warning"), MB_OKCANCEL | MB_ICONWARNING) !=
          IDOK) {
    s.LeaveTransactionLock();
    return false;
  }
  uint64_t mask = 0;
  if (!TakeWriteMask(s, mask)) {
    s.LeaveTransactionLock();
    return false;
  }
  const int result = TransferParameterGroups(TransferContextOf(s), TransferWrite, mask,
                                             s.PrinterName.c_str(), kWriteReplyDelayMs);
  if (result == 0) {
    ShowBusyMessage(s);
    s.LeaveTransactionLock();
    return false;
  }
  if (result == -1) {
    ShowConnectionMessage(s);
    s.ParametersValid = 0;
    s.LeaveTransactionLock();
    return false;
  }
  SendMessageW(s.dialog, WM_CLEAR_IMPORTED_CONFIG, 0, 0);
  s.LeaveTransactionLock();
  return true;
}

}  // namespace

DWORD WriteParametersThread(UtilityDialogState& s) {
  DisableControls(s);
  // The status poll pauses while the dialog is in its print-job state.
  SendMessageW(s.dialog, WM_DISABLE_CONTROLS, 0, 0);
  s.EnterTransactionLock();
  if (Write(s)) {
    if (s.transfer.PostWritePending) {
      WaitForPrinterRestart(s.PrinterName.c_str(), s.TransactionLock);
      s.transfer.PostWritePending = 0;
    }
    ReadParametersThread(s);
    WaitForSingleObject(s.ReadDoneEvent, INFINITE);
    ResetEvent(s.ReadDoneEvent);
  }
  SendMessageW(s.dialog, WM_ENABLE_CONTROLS, 0, 0);
  EnableWriteAndExport(s);
  EnableControls(s);
  return 0;
}
