// The utility's main dialog: the main-item tree, the sub-item list, the Read button and the
// controls around printer transactions. Its state lives in a UtilityDialogState shared with
// the worker threads.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <memory>
#include <string>
#include <vector>

#include "config_files.h"
#include "editable_list_ctrl.h"
#include "printer_info_state.h"
#include "utility_dialog_state.h"

// Sent by the read thread: refill the list for CurrentMainItem on the dialog thread.
inline constexpr UINT WM_REFILL_SUB_ITEMS = WM_APP + 0x21;
// Sent by the write thread, which holds the transaction lock meanwhile: take the list's values
// of main item wParam back into the model (the result is StoreEditedValues'), and forget the
// imported configuration after a write.
inline constexpr UINT WM_STORE_EDITED_VALUES = WM_APP + 0x30;
inline constexpr UINT WM_CLEAR_IMPORTED_CONFIG = WM_APP + 0x31;

class CV820UtilityToolDlg : public CDialog {
 public:
  explicit CV820UtilityToolDlg(const WCHAR* printerName, CWnd* parent = nullptr);
  ~CV820UtilityToolDlg() override;

  const std::shared_ptr<UtilityDialogState>& State() const { return state_; }
  // The list control of list 1002 while the dialog is up; dialog thread only.
  const CEditAbleListCtrl* SubItemList() const { return list_.get(); }

  void EnableControls() { ::EnableControls(*state_); }
  void DisableControls() { ::DisableControls(*state_); }
  void ClearImportedConfig();
  void ClearParameterValues();

  // The parameter-group transfer on CommandPort: mode 0 read, 1 write. The caller holds the
  // transaction lock.
  int TransferParameterGroups(int mode, uint64_t mask, const WCHAR* printerName, DWORD delayMs);

  // Lists the rows of main item `index`: 1, or 0 when it has no rows or the list refused an
  // item. Dialog thread only.
  int FillSubItemList(int index);
  int MarkEditableRows(int index);
  // Takes the list's Status texts of main item `index` back into the model: 1, or 0 when it
  // has no rows or a value was refused (its message shown). Dialog thread only.
  int StoreEditedValues(int index);
  // Hands the item's option texts to the list's combo box editor. Returns 1.
  int BuildOptionTextTable(int64_t textId);

  // Configuration files of the current mode: 1 when a file was accepted and applied, else 0.
  int ImportUserConfig();
  int ImportServiceConfig();
  // Nonzero when the file was written; 0 when cancelled or it could not be created.
  int ExportUserConfig();
  int ExportServiceConfig();
  void ApplyUserConfigImage();
  void ApplyServiceConfigImage();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;

  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnLvnItemchangedSubItemList(NMHDR* header, LRESULT* result);
  afx_msg void OnBnClickedRead();
  afx_msg void OnNMSetfocusMainItemTree(NMHDR* header, LRESULT* result);
  afx_msg void OnTvnSelchangedMainItemTree(NMHDR* header, LRESULT* result);
  afx_msg void OnBnClickedExit();
  afx_msg void OnNoAction(NMHDR* header, LRESULT* result);
  afx_msg void OnBnClickedWritePresentConfig();
  afx_msg void OnBnClickedWriteAllConfig();
  afx_msg LRESULT OnRefillSubItems(WPARAM, LPARAM);
  afx_msg void OnBnClickedWrite();
  afx_msg void OnBnClickedServiceMode();
  afx_msg void OnBnClickedFactorySettingMenu();
  afx_msg void OnBnClickedUserMode();
  afx_msg void OnBnClickedUserSettingMenu();
  afx_msg LRESULT OnDisableControls(WPARAM, LPARAM);
  afx_msg LRESULT OnEnableControls(WPARAM, LPARAM);
  afx_msg void OnBnClickedImportConfig();
  afx_msg void OnBnClickedExportConfig();
  afx_msg LRESULT OnStoreEditedValues(WPARAM mainItem, LPARAM);
  afx_msg LRESULT OnClearImportedConfig(WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()

 private:
  void BuildItemTables();
  void FillMainItemTree(bool serviceModeLayout);
  void FocusStep();
  void SetControlTexts();
  bool InsertListColumns();
  void SetButtonFonts();
  void FreeDisplayCaches();
  void WaitPumping(HANDLE event);
  // The list's editor for the row about to be edited: the edit box or the row's options.
  void PrepareEditor(const ItemRow& row);
  // Rebuilds the item tables, the model and the tree for UtilityMode and selects the first
  // main item, which starts a read of every group.
  void RebuildForMode();
  void ReturnToUserMode();
  int ImportConfig(ConfigFileKind kind);
  int ExportConfig(ConfigFileKind kind);

  std::shared_ptr<UtilityDialogState> state_;

  CTreeCtrl tree_;
  // Made with the dialog's object, gone with its window.
  std::unique_ptr<CEditAbleListCtrl> list_;
  CButton refreshCustomerCharacters_;
  CButton userModeRadio_, serviceModeRadio_, userMenuRadio_, factoryMenuRadio_;
  CButton cancelModify_, saveCustomerCharacters_;
  CButton modify_, writePresentConfigRadio_;
  CEdit customerCharactersEdit_, importedFileEdit_;
  CComboBox alignmentCombo_, showCombo_;
  CString HeadTemperatureText, HeaterTemperatureText, MainStatusText, ErrorWarningText;
  CString importedFilePath;
  // The last accepted file of each kind, byte for byte.
  std::vector<uint8_t> userConfigImage, serviceConfigImage;

  CFont normalFont_, treeFont_, buttonFont_;
  HICON dialogIcon_ = nullptr;
  HICON refreshIcon_ = nullptr, cancelIcon_ = nullptr, saveIcon_ = nullptr;

  // The tree item of each main item by its position in MainItems; null when it has none.
  std::vector<HTREEITEM> treeItems_;
  bool focusStepRunning_ = false;

  // The Printer Info box: status polling, the utility pipe, customer characters, and the
  // maintenance buttons (members defined in printer_info_dialog.cpp).
 public:
  const std::shared_ptr<PrinterInfoState>& Info() const { return info_; }
  // Leaves the customer characters' modify state; also called by the change to User mode.
  afx_msg void OnBnClickedCancelModify();

 protected:
  afx_msg void OnBnClickedRestoreAll();
  afx_msg void OnBnClickedClearCleanInfo();
  afx_msg void OnBnClickedRefreshCustomerCharacters();
  afx_msg void OnBnClickedModify();
  afx_msg void OnBnClickedSaveCustomerCharacters();
  // Timer 1: the member texts into the controls.
  afx_msg void OnTimer(UINT_PTR id);

 private:
  // Starts the pipe server (when the dialog opens, after the spool-queue check).
  void StartUtilityPipeServer();
  // Starts the status poll and the first customer-characters read.
  void StartPrinterInfoWorkers();
  // Ends the pipe server and closes the pipe; the dialog is closing.
  void StopUtilityPipe();
  // The status texts of info_ into the four member texts, before they go to the controls.
  void TakeStatusTexts();

  std::shared_ptr<PrinterInfoState> info_ = std::make_shared<PrinterInfoState>(state_);
};
