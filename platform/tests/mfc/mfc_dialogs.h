// The MFC test program's dialogs: the main one binds every kind of data exchange, logs what
// its message map receives and colours its status edit through reflection.
#pragma once

#include "mfc_harness.h"
#include "resource.h"

#include <mutex>
#include <string>
#include <vector>

namespace mfc_test {

#define WM_PRIVATE_WORKER 0x078C
#define WM_SEND_NOTIFIES (WM_APP + 1)

// Entries in the order the dialog's thread saw them.
class Log {
 public:
  static void Add(std::string entry);
  static std::vector<std::string> Take();
  static bool Has(const std::string& entry);
};

// An edit that paints itself in its own colours (its reflected WM_CTLCOLOR).
class ColourEdit : public CEdit {
 public:
  ~ColourEdit() override;
  void SetBkColor(COLORREF colour);
  HBRUSH brush = nullptr;

 protected:
  afx_msg HBRUSH CtlColor(CDC* dc, UINT ctlColor);
  DECLARE_MESSAGE_MAP()

 private:
  COLORREF colour_ = 0;
};

// An edit that logs the keys PreTranslateMessage shows it.
class KeyEdit : public CEdit {
 public:
  BOOL PreTranslateMessage(MSG* msg) override;
};

// A list box that takes its own NM_CLICK notifications.
class NotifyList : public CListBox {
 protected:
  afx_msg void OnClickReflect(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()
};

class SmallDlg : public CDialog {
 public:
  SmallDlg(CWnd* parent) : CDialog(IDD_MFC_SMALL, parent) {}
};

class MainDlg : public CDialog {
  DECLARE_DYNAMIC(MainDlg)
 public:
  explicit MainDlg(CWnd* parent = nullptr) : CDialog(IDD_MFC_MAIN, parent) {}

  CString name = u"Alice";
  int count = 12;
  UINT size = 300;
  int show = 1;
  int speed = 2;
  int kind = 1;
  bool endInInit = false;    // EndDialog(5) in OnInitDialog
  bool initFalse = false;    // OnInitDialog returns FALSE
  bool pressOpensSmall = false;
  INT_PTR smallResult = 0;

  KeyEdit nameEdit;
  ColourEdit status;
  NotifyList items;
  CComboBox kindBox;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  afx_msg void OnPress();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor);
  afx_msg LRESULT OnPrivate(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSendNotifies(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
  afx_msg void OnItemsClick(NMHDR* header, LRESULT* result);
  afx_msg void OnItemsSetFocus(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  DWORD thread_ = 0;
};

}  // namespace mfc_test
