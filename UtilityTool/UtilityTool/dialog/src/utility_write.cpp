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

// The write under the lock, its questions and messages too: false when it did not reach the
// printer.
bool Write(UtilityDialogState& s) {
  const TransactionHold hold(s);
  if (s.SettingMenu == FactorySettingMenu &&
      MessageBoxW(s.dialog, kFactoryMenuWarning, TEXT("Warning"), MB_OKCANCEL | MB_ICONWARNING) !=
          IDOK)
    return false;
  uint64_t mask = 0;
  if (!TakeWriteMask(s, mask)) return false;
  const int result = TransferParameterGroups(TransferContextOf(s), TransferWrite, mask,
                                             s.PrinterName.c_str(), kWriteReplyDelayMs);
  if (result == 0) {
    ShowBusyMessage(s);
    return false;
  }
  if (result == -1) {
    ShowConnectionMessage(s);
    s.ParametersValid = 0;
    return false;
  }
  SendMessageW(s.dialog, WM_CLEAR_IMPORTED_CONFIG, 0, 0);
  return true;
}

}  // namespace

DWORD WriteParametersThread(UtilityDialogState& s) {
  DisableControls(s);
  // The status poll pauses while the dialog is in its print-job state.
  SendMessageW(s.dialog, WM_DISABLE_CONTROLS, 0, 0);
  if (Write(s)) {
    if (s.transfer.PostWritePending) {
      WaitForPrinterRestart(s.PrinterName.c_str(), s.TransactionLock);
      s.transfer.PostWritePending = 0;
    }
    ReadParametersThread(s);
    WaitForSingleObject(s.ReadDoneEvent.Get(), INFINITE);
    ResetEvent(s.ReadDoneEvent.Get());
  }
  SendMessageW(s.dialog, WM_ENABLE_CONTROLS, 0, 0);
  EnableWriteAndExport(s);
  EnableControls(s);
  return 0;
}
