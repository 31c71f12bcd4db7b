// The switches between User and Service mode and between the two menus, and the dialog's
// print-job state that the private messages enter and leave.
#include "password_dialogs.h"
#include "resource.h"
#include "utility_dialog.h"
#include "utility_read.h"

void CV820UtilityToolDlg::RebuildForMode() {
  UtilityDialogState& s = *state_;
  const bool service = s.UtilityMode == ServiceMode;
  BuildItemTables();
  ClearParameterValues();
  s.DialogReady = 0;
  // The values are gone: the next read asks for every group again.
  s.AllGroupsRead = 0;
  s.catalogue.BuildItemTableMaps();
  FreeDisplayCaches();
  FillMainItemTree(service);
  s.DialogReady = 1;
  if (HTREEITEM first = tree_.GetRootItem()) tree_.SelectItem(first);
}

void CV820UtilityToolDlg::ReturnToUserMode() {
  UtilityDialogState& s = *state_;
  userModeRadio_.SetCheck(BST_CHECKED);
  serviceModeRadio_.SetCheck(BST_UNCHECKED);
  OnBnClickedCancelModify();
  modify_.EnableWindow(FALSE);
  factoryMenuRadio_.EnableWindow(FALSE);
  s.UtilityMode = UserMode;
  if (s.SettingMenu == FactorySettingMenu) {
    userMenuRadio_.SetCheck(BST_CHECKED);
    factoryMenuRadio_.SetCheck(BST_UNCHECKED);
    s.SettingMenu = UserSettingMenu;
  }
  RebuildForMode();
}

void CV820UtilityToolDlg::OnBnClickedServiceMode() {
  UtilityDialogState& s = *state_;
  if (serviceModeRadio_.GetCheck() != BST_CHECKED || s.UtilityMode != UserMode) return;
  ClearImportedConfig();
  // No worker talks to the printer while the password is asked; the password dialog's own
  // transactions run under this hold.
  TransactionHold hold(s);
  CDlgPasswordVerify verify(this);
  verify.printerName = s.PrinterName.c_str();
  // Only an accepted password opens Service mode; a dialog that could not run does not.
  if (verify.DoModal() != IDOK) {
    userModeRadio_.SetCheck(BST_CHECKED);
    serviceModeRadio_.SetCheck(BST_UNCHECKED);
    // The radio's click must not act twice.
    MSG pending;
    PeekMessageW(&pending, m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE);
    factoryMenuRadio_.EnableWindow(FALSE);
    if (s.SettingMenu == FactorySettingMenu) {
      factoryMenuRadio_.SetCheck(BST_UNCHECKED);
      userMenuRadio_.SetCheck(BST_CHECKED);
      s.SettingMenu = UserSettingMenu;
    }
    return;
  }
  hold.Leave();

  // A last read that failed sends the dialog back to User mode at once; the Service tables
  // are then not built, so no read of them starts under the rebuild.
  if (!s.ParametersValid) {
    ReturnToUserMode();
    return;
  }
  s.UtilityMode = ServiceMode;
  serviceModeRadio_.SetCheck(BST_CHECKED);
  userModeRadio_.SetCheck(BST_UNCHECKED);
  modify_.EnableWindow((s.transfer.HiddenGroupMask & kCustomerCharactersBit) ? FALSE : TRUE);
  factoryMenuRadio_.EnableWindow(TRUE);
  RebuildForMode();
}

void CV820UtilityToolDlg::OnBnClickedUserMode() {
  UtilityDialogState& s = *state_;
  userModeRadio_.SetCheck(BST_CHECKED);
  serviceModeRadio_.SetCheck(BST_UNCHECKED);
  if (s.UtilityMode != ServiceMode) return;
  ClearImportedConfig();
  ReturnToUserMode();
}

void CV820UtilityToolDlg::OnBnClickedFactorySettingMenu() {
  UtilityDialogState& s = *state_;
  factoryMenuRadio_.SetCheck(BST_CHECKED);
  userMenuRadio_.SetCheck(BST_UNCHECKED);
  if (s.SettingMenu != UserSettingMenu) return;
  s.SettingMenu = FactorySettingMenu;
  StartWorker(state_, &ReadParametersThread);
}

void CV820UtilityToolDlg::OnBnClickedUserSettingMenu() {
  UtilityDialogState& s = *state_;
  userMenuRadio_.SetCheck(BST_CHECKED);
  factoryMenuRadio_.SetCheck(BST_UNCHECKED);
  if (s.SettingMenu != FactorySettingMenu) return;
  s.SettingMenu = UserSettingMenu;
  StartWorker(state_, &ReadParametersThread);
}

LRESULT CV820UtilityToolDlg::OnDisableControls(WPARAM, LPARAM) {
  UtilityDialogState& s = *state_;
  // A running transaction ends first.
  const TransactionHold hold(s);
  for (int id : {IDC_READ, IDC_WRITE, IDC_MAIN_ITEM_TREE, IDC_SUB_ITEM_LIST, IDC_USER_MODE,
                 IDC_SERVICE_MODE, IDC_USER_SETTING_MENU, IDC_FACTORY_SETTING_MENU,
                 IDC_RESTORE_ALL, IDC_REFRESH_CUSTOMER_CHARS})
    GetDlgItem(id)->EnableWindow(FALSE);
  if (list_) UpdateData(FALSE);
  s.PrintJobActive = 1;
  return 0;
}

LRESULT CV820UtilityToolDlg::OnEnableControls(WPARAM, LPARAM) {
  UtilityDialogState& s = *state_;
  GetDlgItem(IDC_READ)->EnableWindow(TRUE);
  for (int id : {IDC_WRITE, IDC_EXPORT_CONFIG})
    GetDlgItem(id)->EnableWindow(s.ParametersValid ? TRUE : FALSE);
  for (int id : {IDC_MAIN_ITEM_TREE, IDC_SUB_ITEM_LIST, IDC_USER_MODE, IDC_SERVICE_MODE,
                 IDC_USER_SETTING_MENU})
    GetDlgItem(id)->EnableWindow(TRUE);
  GetDlgItem(IDC_FACTORY_SETTING_MENU)->EnableWindow(s.UtilityMode == ServiceMode ? TRUE : FALSE);
  for (int id : {IDC_RESTORE_ALL, IDCANCEL, IDC_REFRESH_CUSTOMER_CHARS})
    GetDlgItem(id)->EnableWindow(TRUE);
  s.PrintJobActive = 0;
  if (list_) UpdateData(FALSE);
  SetEvent(s.PrintJobEndEvent.Get());
  return 0;
}
