// The two service password dialogs: the check that opens Service mode (template 403) and the
// password change (template 404). The printer keeps the password; every check reads it from
// the printer over a channel of its own and compares it here. Run on the dialog's thread while
// the caller holds the transaction lock.
#pragma once

#include <afxwin.h>

class CDlgPasswordVerify : public CDialog {
  DECLARE_DYNAMIC(CDlgPasswordVerify)

 public:
  enum { IDD = 403 };
  static constexpr int kPasswordEditId = 1015;
  static constexpr int kPasswordLabelId = 1016;
  static constexpr int kChangeLinkId = 1022;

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
  enum { IDD = 404 };
  static constexpr int kOldLabelId = 1020;
  static constexpr int kOldEditId = 1021;
  static constexpr int kNewEditId = 1022;
  static constexpr int kNewLabelId = 1023;
  static constexpr int kConfirmEditId = 1024;
  static constexpr int kConfirmLabelId = 1025;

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
