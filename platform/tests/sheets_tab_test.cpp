// The tab control: items, the selection set without notifications, clicks and arrows with
// TCN_SELCHANGING (refusable) before TCN_SELCHANGE, and the display rectangle.
#include "user_test_support.h"

#include <commctrl.h>
#include <winplat_testing/dialogs.h>
#include <winplat_testing/windows.h>

#include <gtest/gtest.h>

using namespace user_test;
using namespace winplat::testing;

namespace {

// Drives a real tab control from outside its thread and notes what its parent is told. The windows
// live on a UI thread; the parent's WM_NOTIFY goes through a hook that writes short lines into
// `seen_`, which tests read and empty with `Seen`. Setting `refuse_` makes the hook turn down the
// next changes.
class TabControl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook is in place before the windows exist, and TearDown removes it after their thread is
    // gone, because it holds `this`. While the control is being created `tab_` is still null, so
    // its notifications are passed over.
    Recorder::Get().hook = [this](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
      if (message != WM_NOTIFY) return false;
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      if (hdr->hwndFrom != tab_) return false;
      // Asking the control at this moment shows the order of events: during TCN_SELCHANGING it
      // still gives the old tab, during TCN_SELCHANGE the new one. The question comes before the
      // lock, so no message is sent while the mutex is held.
      const int selection = static_cast<int>(SendMessageW(tab_, TCM_GETCURSEL, 0, 0));
      std::lock_guard lock(mutex_);
      if (hdr->code == TCN_SELCHANGING) {
        seen_.push_back("changing from " + std::to_string(selection));
        // TRUE as the answer to TCN_SELCHANGING keeps the old selection. TCN_SELCHANGE has no
        // answer to give, so that branch just records it.
        result = refuse_ ? TRUE : FALSE;
        return true;
      }
      if (hdr->code == TCN_SELCHANGE) seen_.push_back("change to " + std::to_string(selection));
      return false;
    };
    ui_ = std::make_unique<UiThread>([this] {
      host_ = CreateWindowExW(0, RecorderClass(), u"Tabs", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                              40, 360, 160, nullptr, nullptr, nullptr, nullptr);
      tab_ = CreateWindowExW(0, WC_TABCONTROLW, u"",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | TCS_FOCUSONBUTTONDOWN, 10, 10,
                             320, 100, host_, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    });
    ASSERT_NE(tab_, nullptr);
    // An index past the end appends, so 99 gives Card, Ribbon and Film the indices 0, 1 and 2.
    for (const char16_t* text : {u"Card", u"Ribbon", u"Film"}) Insert(99, text);
    WaitIdle(host_);
  }
  void TearDown() override {
    SendMessageW(host_, WM_CLOSE, 0, 0);  // destroyed on its own thread, with the tab control
    ui_.reset();
    Recorder::Get().hook = nullptr;
    Recorder::Get().Take();
  }
  int Insert(int at, const char16_t* text, LPARAM param = 0) {
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<WCHAR*>(text);
    item.lParam = param;
    return static_cast<int>(SendMessageW(tab_, TCM_INSERTITEMW, at, reinterpret_cast<LPARAM>(&item)));
  }
  // `room` counts the terminating null, so 4 yields three characters, and it must not exceed the
  // 64 of `buffer`. An item that can't be read gives "?".
  std::u16string Text(int index, int room = 64) {
    WCHAR buffer[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = room;
    return SendMessageW(tab_, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item)) ? buffer : u"?";
  }
  int Selection() { return static_cast<int>(SendMessageW(tab_, TCM_GETCURSEL, 0, 0)); }
  void ClickTab(int index) {
    RECT r{};
    // The item's rectangle is in the control's client coordinates, and its middle is clicked to
    // stay clear of the edge shared with the next tab.
    ASSERT_TRUE(SendMessageW(tab_, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r)));
    ClickAt(tab_, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  std::vector<std::string> Seen() {
    std::lock_guard lock(mutex_);
    return std::exchange(seen_, {});
  }

  std::unique_ptr<UiThread> ui_;
  HWND host_ = nullptr;
  HWND tab_ = nullptr;
  std::mutex mutex_;
  std::vector<std::string> seen_;
  bool refuse_ = false;
};

TEST_F(TabControl, ItemsAndTheSelectionSetQuietly) {
  EXPECT_EQ(SendMessageW(tab_, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(Selection(), 0);  // the first item inserted is selected
  EXPECT_EQ(Text(2), u"Film");
  EXPECT_EQ(Text(1, 4), u"Rib");  // cut to the room given
  EXPECT_EQ(Insert(0, u"Laminate", 42), 0);
  EXPECT_EQ(Selection(), 1);  // the selected item moved along
  TCITEMW item{};
  item.mask = TCIF_PARAM;
  ASSERT_TRUE(SendMessageW(tab_, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(item.lParam, 42);
  // Four items now exist, so 3 is the last index. The call returns the 1 that was selected before;
  // index 9 returns -1 and leaves 3 selected.
  EXPECT_EQ(SendMessageW(tab_, TCM_SETCURSEL, 3, 0), 1);  // the previous selection
  EXPECT_EQ(SendMessageW(tab_, TCM_SETCURSEL, 9, 0), -1);
  EXPECT_EQ(Selection(), 3);
  EXPECT_TRUE(Seen().empty());  // TCM_SETCURSEL notifies nobody

  RECT r0{}, r1{};
  SendMessageW(tab_, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r0));
  SendMessageW(tab_, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r1));
  EXPECT_EQ(r0.right, r1.left);
  EXPECT_FALSE(SendMessageW(tab_, TCM_GETITEMRECT, 9, reinterpret_cast<LPARAM>(&r0)));
  // The display area lies below the tabs; TRUE gives back the window rectangle.
  RECT display{0, 0, 320, 100};
  SendMessageW(tab_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  EXPECT_GT(display.top, r1.bottom);
  EXPECT_GT(display.left, 0);
  EXPECT_LT(display.right, 320);
  // The second call undoes the first exactly, which is why all four sides can be compared with the
  // starting 0, 0, 320, 100.
  SendMessageW(tab_, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&display));
  EXPECT_EQ(display.left, 0);
  EXPECT_EQ(display.top, 0);
  EXPECT_EQ(display.right, 320);
  EXPECT_EQ(display.bottom, 100);

  // The deleted item is both the selected one and the last, so the selection falls back from 3 to
  // 2. With no items left it is -1.
  EXPECT_TRUE(SendMessageW(tab_, TCM_DELETEITEM, 3, 0));
  EXPECT_EQ(Selection(), 2);
  EXPECT_TRUE(SendMessageW(tab_, TCM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(SendMessageW(tab_, TCM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_EQ(Selection(), -1);
}

TEST_F(TabControl, ClicksAndArrowsAskTheParentFirst) {
  ClickTab(2);
  EXPECT_EQ(Selection(), 2);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"changing from 0", "change to 2"}));
  EXPECT_EQ(FocusOf(tab_), tab_);  // TCS_FOCUSONBUTTONDOWN
  SendKey(VK_LEFT);
  EXPECT_EQ(Selection(), 1);
  SendKey(VK_HOME);
  EXPECT_EQ(Selection(), 0);
  SendKey(VK_LEFT);  // nothing before the first
  // Three key presses give two pairs: 2 to 1, then 1 to 0. The last Left has nowhere to go and
  // doesn't even ask the parent.
  EXPECT_EQ(Seen(), (std::vector<std::string>{"changing from 2", "change to 1", "changing from 1",
                                              "change to 0"}));
  refuse_ = true;
  ClickTab(1);
  SendKey(VK_RIGHT);
  EXPECT_EQ(Selection(), 0);
  // The click and the arrow each ask once and are refused, so no "change to" follows either.
  EXPECT_EQ(Seen(), (std::vector<std::string>{"changing from 0", "changing from 0"}));
}

}  // namespace
