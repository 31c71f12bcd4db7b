// The list's editors driven as a user drives them: clicks, typing and scrolling on a list that
// lives on a thread of its own with a message loop.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editable_list_ctrl.h"
#include "winplat_testing/lists.h"
#include "winplat_testing/dialogs.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/pictures.h"
#include "winplat_testing/waits.h"
#include "winplat_testing/windows.h"
#include <wide_string.h>

namespace {

namespace wt = winplat::testing;

constexpr UINT kListId = 1002;
constexpr UINT WM_RUN = WM_APP + 1;

// The list's parent: reflects the list's notifications, runs jobs on its thread and, when it
// is destroyed, what the test asks.
class Host : public CWnd {
 public:
  std::function<void()> on_destroy;

 protected:
  afx_msg LRESULT OnRun(WPARAM, LPARAM job) {
    (*reinterpret_cast<std::function<void()>*>(job))();
    return 0;
  }
  afx_msg void OnDestroy() {
    if (on_destroy) on_destroy();
    CWnd::OnDestroy();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Host, CWnd)
  ON_MESSAGE(WM_RUN, &Host::OnRun)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

class ListEditorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_ = std::thread([this] { UiThread(); });
    host_hwnd_ = wt::WaitForWindow(TEXT("Editors"));
    ASSERT_NE(host_hwnd_, nullptr);
    list_hwnd_ = wt::FindControl(host_hwnd_, kListId);
    ASSERT_NE(list_hwnd_, nullptr);
  }
  void TearDown() override {
    if (host_hwnd_) {
      Run([this] {
        if (list_) list_->DestroyWindow();
        host_.DestroyWindow();
        PostQuitMessage(0);
      });
    } else {
      // The host never showed: its thread is told to end by its queue.
      wt::WaitUntil([this] { return ui_thread_id_.load() != 0; });
      PostThreadMessageW(ui_thread_id_, WM_QUIT, 0, 0);
    }
    ui_.join();
  }

  void UiThread() {
    ui_thread_id_ = GetCurrentThreadId();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = TEXT("EditorsHost");
    RegisterClassW(&wc);
    host_.CreateEx(0, TEXT("EditorsHost"), TEXT("Editors"), WS_POPUP, 0, 0, 420, 200, nullptr,
                   nullptr);
    list_->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, CRect(0, 0, 400, 180),
                  &host_, kListId);
    const WCHAR* headings[] = {TEXT("Item"), TEXT("Status"), TEXT("Units"), TEXT("Attribute")};
    for (int c = 0; c < 4; ++c) list_->InsertColumn(c, headings[c], LVCFMT_CENTER, 95);
    for (int r = 0; r < 30; ++r) {
      list_->InsertItem(
          r, (TEXT("Item ") + WideString(1, static_cast<WCHAR>(TEXT('A') + r % 26))).c_str());
      list_->SetItemText(r, 1, r == 2 ? TEXT("On") : TEXT("5"));
      list_->SetItemText(r, 2, TEXT("min"));
      list_->SetItemText(r, 3, TEXT("R&W"));
    }
    for (int r = 0; r < 30; ++r) list_->SetItemEditable(r, r == 1 ? 0 : 1);
    host_.ShowWindow(SW_SHOW);  // found by the test once it is whole
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    UnregisterClassW(TEXT("EditorsHost"), nullptr);
  }

  void Run(std::function<void()> job) {
    SendMessageW(host_hwnd_, WM_RUN, 0, reinterpret_cast<LPARAM>(&job));
  }
  HWND Editor(UINT id) { return wt::FindControl(list_hwnd_, static_cast<int>(id)); }
  WideString Cell(int row) { return wt::ListCellText(list_hwnd_, row, 1); }
  ::testing::AssertionResult Click(int row, int column, int times = 1) {
    if (!wt::ClickListCell(list_hwnd_, row, column, times))
      return ::testing::AssertionFailure() << "no cell " << row << ", " << column;
    return Idle();
  }
  // A single click at x (list client coordinates) on the row.
  ::testing::AssertionResult ClickInCell(int row, int x) {
    const RECT bounds = RowBounds(row);
    wt::ClickAt(list_hwnd_, POINT{x, (bounds.top + bounds.bottom) / 2});
    return Idle();
  }
  ::testing::AssertionResult Idle() {
    if (wt::WaitIdle(list_hwnd_)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the list's thread stays busy";
  }
  void SetOptions(std::vector<const WCHAR*> texts) {
    Run([&] {
      list_->SetEditOptions(CEditAbleListCtrl::ComboBoxEditor, texts.data(),
                            static_cast<UINT>(texts.size()));
    });
  }
  // The editor's rectangle in the list's client area.
  RECT RowBounds(int row) {
    RECT r{};
    r.left = LVIR_BOUNDS;
    SendMessageW(list_hwnd_, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  RECT EditorRect(HWND editor) {
    RECT r;
    GetWindowRect(editor, &r);
    MapWindowPoints(nullptr, list_hwnd_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  wt::ScopedMachine machine_;
  std::thread ui_;
  Host host_;
  std::unique_ptr<CEditAbleListCtrl> list_ = std::make_unique<CEditAbleListCtrl>();
  HWND host_hwnd_ = nullptr;
  HWND list_hwnd_ = nullptr;
  std::atomic<DWORD> ui_thread_id_{0};
};

TEST_F(ListEditorsTest, SecondClickOpensTheEditBoxAndFocusCommits) {
  // Two single clicks apart from each other, so that they make no double-click.
  ASSERT_TRUE(ClickInCell(3, 110));
  EXPECT_EQ(Editor(CEditAbleListCtrl::kEditBoxId), nullptr);  // the first click selects
  ASSERT_TRUE(ClickInCell(3, 170));
  HWND edit = Editor(CEditAbleListCtrl::kEditBoxId);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(wt::WindowText(edit), TEXT("5"));
  HWND focus = nullptr;
  Run([&] { focus = ::GetFocus(); });
  EXPECT_EQ(focus, edit);
  // The whole text is selected: typing replaces it; only digits go in.
  wt::TypeText(TEXT("1a2-b0"));
  ASSERT_TRUE(wt::WaitIdle(edit));
  EXPECT_EQ(wt::WindowText(edit), TEXT("120"));
  // Enter and Escape neither commit nor cancel.
  wt::SendKeys({VK_RETURN, VK_ESCAPE});
  ASSERT_TRUE(wt::WaitIdle(edit));
  EXPECT_EQ(Editor(CEditAbleListCtrl::kEditBoxId), edit);
  EXPECT_EQ(Cell(3), TEXT("5"));
  // A click on a column that is not editable gives the list the focus: the edit is committed.
  ASSERT_TRUE(Click(0, 0));
  EXPECT_EQ(Editor(CEditAbleListCtrl::kEditBoxId), nullptr);
  EXPECT_EQ(Cell(3), TEXT("120"));
  // The edited row stays: one click on it opens the editor again.
  ASSERT_TRUE(Click(3, 1));
  EXPECT_NE(Editor(CEditAbleListCtrl::kEditBoxId), nullptr);
  Run([this] { list_->EndEdit(); });
  EXPECT_EQ(Editor(CEditAbleListCtrl::kEditBoxId), nullptr);
  EXPECT_EQ(Cell(3), TEXT("120"));
}

TEST_F(ListEditorsTest, ClicksOutsideTheEditableCellsOpenNothing) {
  for (int column : {0, 2, 3}) ASSERT_TRUE(Click(4, column, 2));
  ASSERT_TRUE(Click(1, 1, 2));  // a row not marked editable
  EXPECT_EQ(Editor(CEditAbleListCtrl::kEditBoxId), nullptr);
  // Below the last row of a short list.
  Run([this] {
    while (list_->GetItemCount() > 3) list_->DeleteItem(list_->GetItemCount() - 1);
  });
  ASSERT_TRUE(wt::WaitIdle(list_hwnd_));
  const RECT last = RowBounds(2);
  for (int i = 0; i < 2; ++i) {
    wt::ClickAt(list_hwnd_, POINT{150, last.bottom + 20});
    ASSERT_TRUE(wt::WaitIdle(list_hwnd_));
  }
  EXPECT_EQ(Editor(CEditAbleListCtrl::kEditBoxId), nullptr);
  // Deleting all items drops the flags: the new rows are not editable until marked.
  Run([this] {
    list_->DeleteAllItems();
    list_->InsertItem(0, TEXT("new"));
    list_->SetItemText(0, 1, TEXT("7"));
  });
  ASSERT_TRUE(Click(0, 1, 2));
  EXPECT_EQ(Editor(CEditAbleListCtrl::kEditBoxId), nullptr);
}

TEST_F(ListEditorsTest, ComboBoxOffersTheOptionsWithTheCellsTextChosen) {
  SetOptions({TEXT("OFF"), TEXT("ON")});
  ASSERT_TRUE(Click(2, 1, 2));
  HWND combo = Editor(CEditAbleListCtrl::kComboBoxId);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(Editor(CEditAbleListCtrl::kEditBoxId), nullptr);
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);  // "On" is "ON", ignoring case
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_TRUE(wt::WaitIdle(combo));
  EXPECT_TRUE(
      wt::SaveWindowPng(host_hwnd_, wt::TestPicturePath("editable_list_combo.png").string()));
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  ASSERT_TRUE(Click(0, 0));
  EXPECT_EQ(Editor(CEditAbleListCtrl::kComboBoxId), nullptr);
  EXPECT_EQ(Cell(2), TEXT("OFF"));

  // A cell whose text is no option: nothing is chosen, and committing changes nothing.
  ASSERT_TRUE(Click(5, 1, 2));
  combo = Editor(CEditAbleListCtrl::kComboBoxId);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  wt::TypeText(TEXT("ON"));  // typed, not chosen: dropped
  Run([this] { list_->EndEdit(); });
  EXPECT_EQ(Cell(5), TEXT("5"));

  // Kind 1 without options opens no editor.
  SetOptions({});
  ASSERT_TRUE(Click(6, 1, 2));
  EXPECT_EQ(Editor(CEditAbleListCtrl::kComboBoxId), nullptr);
  EXPECT_EQ(Editor(CEditAbleListCtrl::kEditBoxId), nullptr);
}

TEST_F(ListEditorsTest, AnOpenEditorFollowsItsRowWhenTheListScrolls) {
  ASSERT_TRUE(Click(3, 1, 2));
  HWND edit = Editor(CEditAbleListCtrl::kEditBoxId);
  ASSERT_NE(edit, nullptr);
  const RECT opened = EditorRect(edit);
  SendMessageW(list_hwnd_, WM_VSCROLL, SB_PAGEDOWN, 0);
  ASSERT_TRUE(wt::WaitIdle(list_hwnd_));
  EXPECT_FALSE(IsWindowVisible(edit));
  EXPECT_EQ(Editor(CEditAbleListCtrl::kEditBoxId), edit);  // still the open editor
  SendMessageW(list_hwnd_, WM_VSCROLL, SB_TOP, 0);
  ASSERT_TRUE(wt::WaitIdle(list_hwnd_));
  EXPECT_TRUE(IsWindowVisible(edit));
  const RECT back = EditorRect(edit);
  EXPECT_EQ(back.top, opened.top);
  EXPECT_EQ(back.left, opened.left);
  // One row down: the editor moves up with its row.
  SendMessageW(list_hwnd_, WM_VSCROLL, SB_LINEDOWN, 0);
  ASSERT_TRUE(wt::WaitIdle(list_hwnd_));
  const RECT label = RowBounds(3);
  EXPECT_TRUE(IsWindowVisible(edit));
  EXPECT_EQ(EditorRect(edit).top, label.top);
  EXPECT_LT(EditorRect(edit).top, opened.top);
}

TEST_F(ListEditorsTest, AClickOnTheComboArrowOpensItsList) {
  SetOptions({TEXT("OFF"), TEXT("ON")});
  ASSERT_TRUE(Click(2, 1, 2));
  HWND combo = Editor(CEditAbleListCtrl::kComboBoxId);
  ASSERT_NE(combo, nullptr);
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  const RECT& arrow = info.rcButton;
  wt::ClickAt(combo, POINT{(arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2});
  ASSERT_TRUE(wt::WaitIdle(combo));
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_TRUE(IsWindowVisible(info.hwndList));
  // A choice in the open list, then the list gets the focus: the choice is the cell's.
  ASSERT_TRUE(wt::ChooseComboEntry(combo, 0));
  ASSERT_TRUE(Click(0, 0));
  EXPECT_EQ(Cell(2), TEXT("OFF"));
}

TEST_F(ListEditorsTest, TheDialogClosesWithTheComboEditorOpen) {
  SetOptions({TEXT("OFF"), TEXT("ON")});
  ASSERT_TRUE(Click(2, 1, 2));
  HWND combo = Editor(CEditAbleListCtrl::kComboBoxId);
  ASSERT_NE(combo, nullptr);
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_TRUE(wt::WaitIdle(combo));
  // The host goes, and in its WM_DESTROY the list object as the utility's dialog drops it:
  // its own procedure back, then deleted with the editor's object while the windows live.
  host_.on_destroy = [this] {
    list_->UnsubclassWindow();
    list_.reset();
  };
  Run([this] {
    host_.DestroyWindow();
    PostQuitMessage(0);
  });
  EXPECT_FALSE(IsWindow(combo));
  EXPECT_FALSE(IsWindow(list_hwnd_));
}

}  // namespace
