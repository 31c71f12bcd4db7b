// The list, header and tree classes on the real controls, and the file dialog class.
#include "mfc/mfc_harness.h"
#include "mfc/resource.h"

#include <afxcmn.h>
#include <afxdlgs.h>

#include <winplat_testing/file_dialogs.h>
#include <winplat_testing/lists.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/pictures.h>
#include <winplat_testing/windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using mfc_test::WaitFor;
namespace wt = winplat::testing;

// Posted by the test and answered by ListsDlg::OnQueryState on the dialog's own thread.
#define WM_QUERY_STATE (WM_APP + 7)

// Guards logEntries, which the dialog's thread fills while the test's thread searches it.
std::mutex logLock;
std::vector<std::string> logEntries;

void Add(std::string entry) {
  std::lock_guard lock(logLock);
  logEntries.push_back(std::move(entry));
}

bool Has(const std::string& entry) {
  std::lock_guard lock(logLock);
  for (const auto& e : logEntries)
    if (e == entry) return true;
  return false;
}

// A list that takes its own clicks, as an in-place editing list does.
class ClickList : public CListCtrl {
 protected:
  afx_msg void OnClick(NMHDR* header, LRESULT* result) {
    // The notification header is the first member of NMITEMACTIVATE, so the cast gives access to
    // the clicked row and column.
    const auto* activate = reinterpret_cast<NMITEMACTIVATE*>(header);
    Add("list click " + std::to_string(activate->iItem) + " " + std::to_string(activate->iSubItem));
    *result = 0;
  }
  DECLARE_MESSAGE_MAP()
};

// Reflection gives the click to the list before its parent, so ListsDlg::OnListClick is not called
// and "dialog click" stays out of the log.
BEGIN_MESSAGE_MAP(ClickList, CListCtrl)
  ON_NOTIFY_REFLECT(NM_CLICK, &ClickList::OnClick)
END_MESSAGE_MAP()

class ListsDlg : public CDialog {
 public:
  ListsDlg() : CDialog(IDD_MFC_LISTS) {}
  ClickList list;
  CTreeCtrl tree;
  // Set in OnInitDialog and used in OnQueryState; the handle is no longer valid once the tree has
  // been emptied.
  HTREEITEM sub = nullptr;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, IDC_TREE, tree);
    DDX_Control(dx, IDC_LIST, list);
  }
  BOOL OnInitDialog() override {
    // Must come first: it runs DoDataExchange, which attaches `list` and `tree` to their windows.
    CDialog::OnInitDialog();
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    // InsertColumn returns the new column's index, so 0 is success here and -1 a failure.
    if (list.InsertColumn(0, u"Item", LVCFMT_CENTER, 120) != 0) return FALSE;
    list.InsertColumn(1, u"Status", LVCFMT_CENTER, 100);
    for (int row = 0; row < 3; ++row) {
      // Adding the row number to u'0' gives one digit, which holds for rows 0 to 9.
      const CString item = CString(u"Row ") + CString(static_cast<WCHAR>(u'0' + row));
      list.InsertItem(row, item);
      // The row has to exist before its second cell can be set. Row 1 alone gets "On", so a read
      // from the wrong row shows up.
      list.SetItemText(row, 1, row == 1 ? u"On" : u"Off");
    }
    list.SetBkColor(RGB(0xCF, 0xF2, 0xF7));
    list.SetTextBkColor(RGB(0xCF, 0xF2, 0xF7));
    const HTREEITEM main = tree.InsertItem(u"Main");
    // Hangs the item under Main, which makes three items in the tree: Main, Sub and Other.
    sub = tree.InsertItem(u"Sub", main, TVI_LAST);
    tree.InsertItem(u"Other");
    tree.Expand(main, TVE_EXPAND);
    return TRUE;
  }
  afx_msg void OnListChanged(NMHDR* header, LRESULT* result) {
    const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
    // This notification also comes for other changes, such as focus or a lost selection; just
    // those whose new state holds the selected bit are logged.
    if (change->uNewState & LVIS_SELECTED) Add("dialog item changed " + std::to_string(change->iItem));
    *result = 0;
  }
  afx_msg void OnListClick(NMHDR*, LRESULT*) { Add("dialog click"); }
  afx_msg void OnTreeSelChanged(NMHDR*, LRESULT* result) {
    Add("tree selected " + std::string(tree.GetItemText(tree.GetSelectedItem()) == u"Sub" ? "Sub" : "?"));
    *result = 0;
  }
  // Queries the controls through their class objects and reports by way of the log. "emptied 0 0"
  // is its last entry, so a test that has seen it can check the others without waiting.
  afx_msg LRESULT OnQueryState(WPARAM, LPARAM) {
    // The position works as a cursor: GetNextSelectedItem returns a row and moves on, and null
    // ends the loop. With row 1 selected the result is "1,".
    POSITION at = list.GetFirstSelectedItemPosition();
    std::string rows;
    while (at) rows += std::to_string(list.GetNextSelectedItem(at)) + ",";
    Add("selected " + rows);
    Add("text " + std::string(list.GetItemText(1, 1) == u"On" ? "On" : "?"));
    Add("count " + std::to_string(list.GetItemCount()) + " header " +
        std::to_string(list.GetHeaderCtrl()->GetItemCount()));
    Add("width " + std::to_string(list.GetColumnWidth(0)));
    CRect bounds, label;
    list.GetItemRect(1, &bounds, LVIR_BOUNDS);
    list.GetItemRect(1, &label, LVIR_LABEL);
    // The bounds cover the whole row and the label one part of it, so the label cannot be wider.
    Add(std::string("rects ") + (bounds.Height() > 0 && label.Width() > 0 && label.Width() <= bounds.Width() ? "ok" : "bad"));
    list.SetColumnWidth(1, LVSCW_AUTOSIZE);
    // Sends TVN_SELCHANGED before it returns, so OnTreeSelChanged reads the text of Sub while the
    // item still exists.
    tree.SelectItem(sub);
    Add("tree count " + std::to_string(tree.GetCount()) + " parent " +
        std::string(tree.GetItemText(tree.GetParentItem(sub)) == u"Main" ? "Main" : "?"));
    list.DeleteAllItems();
    tree.DeleteAllItems();
    Add("emptied " + std::to_string(list.GetItemCount()) + " " + std::to_string(tree.GetCount()));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ListsDlg, CDialog)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_LIST, &ListsDlg::OnListChanged)
  ON_NOTIFY(NM_CLICK, IDC_LIST, &ListsDlg::OnListClick)
  ON_NOTIFY(TVN_SELCHANGED, IDC_TREE, &ListsDlg::OnTreeSelChanged)
  ON_MESSAGE(WM_QUERY_STATE, &ListsDlg::OnQueryState)
END_MESSAGE_MAP()

TEST(MfcControls, ListAndTreeOnTheRealControls) {
  wt::ScopedMachine machine;
  ListsDlg dialog;
  // Marks a DoModal that has not returned, since -1 is its own failure value.
  std::atomic<INT_PTR> result{-2};
  std::thread run([&] { result = dialog.DoModal(); });
  HWND dlg = wt::WaitForWindow(u"MFC Lists");
  ASSERT_NE(dlg, nullptr);
  HWND list = wt::FindControl(dlg, IDC_LIST);
  EXPECT_EQ(wt::ListRowCount(list), 3);
  EXPECT_EQ(wt::ListCellText(list, 1, 1), u"On");
  EXPECT_EQ(wt::ListHeaderItemCount(list), 2);
  EXPECT_EQ(wt::ListColumnWidths(list), (std::vector<int>{120, 100}));
  ASSERT_TRUE(wt::ClickListCell(list, 1, 1));
  ASSERT_TRUE(WaitFor([] { return Has("list click 1 1"); }));
  // The selection changes before the list reports the click, so this entry is already there and
  // needs no wait.
  EXPECT_TRUE(Has("dialog item changed 1"));
  EXPECT_FALSE(Has("dialog click"));  // the list took its own click
  EXPECT_TRUE(wt::SaveWindowPng(dlg, wt::TestPicturePath("mfc_lists_dialog.png").string()));

  // Posted, so this thread does not stop in the call but waits, with a limit, for the handler's
  // last entry.
  PostMessageW(dlg, WM_QUERY_STATE, 0, 0);
  ASSERT_TRUE(WaitFor([] { return Has("emptied 0 0"); }));
  EXPECT_TRUE(Has("selected 1,"));
  EXPECT_TRUE(Has("text On"));
  EXPECT_TRUE(Has("count 3 header 2"));
  EXPECT_TRUE(Has("width 120"));
  EXPECT_TRUE(Has("rects ok"));
  EXPECT_TRUE(Has("tree selected Sub"));
  EXPECT_TRUE(Has("tree count 3 parent Main"));
  wt::Click(wt::FindControl(dlg, IDOK));
  // DoModal must have returned before `result` is read and `dialog` is destroyed.
  run.join();
  EXPECT_EQ(result.load(), IDOK);
}

TEST(MfcControls, FileDialogOpenAndSave) {
  wt::ScopedMachine machine;
  // The result is not checked: a directory that already exists makes the call fail but serves as
  // well.
  CreateDirectoryW(u"C:\\Configs", nullptr);
  struct Case {
    BOOL open;
    const char16_t* answer;  // null: cancel
    INT_PTR result;
    const char16_t* path;
  };
  // The second answer has no extension, so the default one, ccfg, is added and the path ends in
  // exported.ccfg. The third cancels, and no path is checked.
  const Case cases[] = {
      {TRUE, u"C:\\Configs\\printer.ccfg", IDOK, u"C:\\Configs\\printer.ccfg"},
      {FALSE, u"C:\\Configs\\exported", IDOK, u"C:\\Configs\\exported.ccfg"},
      {TRUE, nullptr, IDCANCEL, nullptr},
  };
  for (const auto& c : cases) {
    // The filter string holds pairs of label and pattern parted by "|" and ends with "||"; this
    // one yields a single pair.
    CFileDialog dialog(c.open, u"ccfg", u"V820 Printer.ccfg",
                       OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       u"Config File (*.ccfg)|*.ccfg||");
    std::atomic<INT_PTR> result{-2};
    std::thread run([&] { result = dialog.DoModal(); });
    auto info = wt::WaitForFileDialog();
    ASSERT_TRUE(info.has_value());
    // The constructor's first argument is TRUE for opening and FALSE for saving, hence the
    // negation.
    EXPECT_EQ(info->save, !c.open);
    EXPECT_EQ(info->filters, (std::vector<wt::FileFilter>{{u"Config File (*.ccfg)", u"*.ccfg"}}));
    EXPECT_EQ(info->filterIndex, 0);
    EXPECT_EQ(info->initialName, u"V820 Printer.ccfg");
    // Masked to the flags the test passed, because the class may set others of its own.
    EXPECT_EQ(info->flags & (OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT),
              static_cast<DWORD>(OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
    if (c.answer)
      EXPECT_TRUE(wt::AnswerFileDialog(info->hwnd, c.answer));
    else
      EXPECT_TRUE(wt::CancelFileDialog(info->hwnd));
    // The chosen path is read after DoModal has returned on the other thread.
    run.join();
    EXPECT_EQ(result.load(), c.result);
    if (c.path) {
      EXPECT_EQ(dialog.GetPathName(), c.path);
      EXPECT_EQ(dialog.GetFileExt(), u"ccfg");
    }
  }
}

}  // namespace
