/*
 * Picks the groups to read, transfers them under the transaction lock and lets the dialog show the
 * outcome. WriteParametersThread runs this on its own thread and then waits for ReadDoneEvent, so
 * the event is set after a failed read too.
 */
#include "utility_read.h"

#include "resource.h"
#include "utility_dialog.h"

DWORD ReadParametersThread(UtilityDialogState& s) {
  DisableControls(s);
  s.ParameterReadRunning = 1;
  const TransactionHold hold(s);

  uint64_t mask = 0;
  if (!s.AllGroupsRead) {
    mask = s.catalogue.AllGroupsMask;
    s.AllGroupsRead = 1;
  } else {
    std::lock_guard<std::mutex> listed(s.listedLock);
    for (const ItemRow& row : s.ListedRows) mask |= row.GroupMask;
  }

  const int result =
      TransferParameterGroups(TransferContextOf(s), TransferRead, mask, s.PrinterName.c_str(), 0);
  switch (result) {
    case 0:
      ShowBusyMessage(s);
      s.ParametersValid = 0;
      break;
    case -1:
      ShowConnectionMessage(s);
      s.ParametersValid = 0;
      break;
    default:
      s.ParametersValid = 1;
      EnableWindow(GetDlgItem(s.dialog, IDC_WRITE), TRUE);
      EnableWindow(GetDlgItem(s.dialog, IDC_EXPORT_CONFIG), TRUE);
      break;
  }

  // The list and its caches change only on the dialog thread.
  SendMessageW(s.dialog, WM_REFILL_SUB_ITEMS, 0, 0);

  SetEvent(s.ReadDoneEvent.Get());
  EnableControls(s);
  s.ParameterReadRunning = 0;
  // The flag was set before the transfer; clearing it after a busy (0) or lost (-1) result makes
  // the next call ask for all groups again.
  if (!s.ParametersValid) s.AllGroupsRead = 0;
  return 0;
}
