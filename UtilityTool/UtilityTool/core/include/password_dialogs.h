// The two service password dialogs: the check that opens Service mode (template
// IDD_PASSWORD_VERIFY) and the password change (template IDD_CHANGE_PASSWORD). The printer keeps
// the password; every check reads it from the printer over a channel of its own and compares it
// here. Run on the dialog's thread while the caller holds the transaction lock.
#pragma once

#include <afxwin.h>

#include "password_dialog_ids.h"

class CDlgPasswordVerify : public CDialog {
  DECLARE_DYNAMIC(CDlgPasswordVerify)

 public:
  enum { IDD = IDD_PASSWORD_VERIFY };
  static constexpr int kPasswordEditId = IDC_PASSWORD_EDIT;
  static constexpr int kPasswordLabelId = IDC_PASSWORD_LABEL;
  static constexpr int kChangeLinkId = IDC_CHANGE_PASSWORD_LINK;

  explicit CDlgPasswordVerify(CWnd* parent = nullptr);
  ~CDlgPasswordVerify() override;

  // 1 when the typed password equals the printer's, else 0 (every failure shown).
  int VerifyPassword(const CString& typed);

  CString printerName;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;
  afx_msg void OnBnClickedOk();
  afx_msg void OnNMClickChangePassword(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  CEdit passwordEdit_;
  CString password_;
};

class CChangePasswordDlg : public CDialog {
  DECLARE_DYNAMIC(CChangePasswordDlg)

 public:
  enum { IDD = IDD_CHANGE_PASSWORD };
  static constexpr int kOldLabelId = IDC_OLD_PASSWORD_LABEL;
  static constexpr int kOldEditId = IDC_OLD_PASSWORD_EDIT;
  static constexpr int kNewEditId = IDC_NEW_PASSWORD_EDIT;
  static constexpr int kNewLabelId = IDC_NEW_PASSWORD_LABEL;
  static constexpr int kConfirmEditId = IDC_CONFIRM_PASSWORD_EDIT;
  static constexpr int kConfirmLabelId = IDC_CONFIRM_PASSWORD_LABEL;

  explicit CChangePasswordDlg(CWnd* parent = nullptr);
  ~CChangePasswordDlg() override;

  // 1 when the old password equals the printer's, else 0 (failures shown).
  int CheckOldPassword(const CString& typed);
  // 1 when the new password was sent, else 0 (failures shown).
  int WriteNewPassword(const CString& typed);

  CString printerName;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  DECLARE_MESSAGE_MAP()

 private:
  CString oldPassword_;
  CString newPassword_;
  CString confirmPassword_;
  CEdit oldEdit_;
  CEdit newEdit_;
  CEdit confirmEdit_;
};
