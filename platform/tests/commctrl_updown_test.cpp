// The up-down control, the trackbars and the progress bar of the test dialog, driven as a
// user: UDN_DELTAPOS before the change (and a refusal), accelerations while an arrow is held,
// the trackbar's WM_HSCROLL codes with its own handle, and the progress bar's messages.
#include "commctrl_support/commctrl_harness.h"

#include <winplat_testing/clock.h>

#include <algorithm>
#include <sstream>

using namespace commctrl_test;
using namespace winplat::testing;

namespace {

class UpDown : public CommonDialog {
 protected:
  HWND spin() const { return Item(IDC_SPIN); }
  int Pos() const { return static_cast<int>(SendMessageW(spin(), UDM_GETPOS32, 0, 0)); }
};

TEST_F(UpDown, AsksTheParentBeforeEachChange) {
  struct Case {
    const char* name;
    bool up;
    bool refuse;
    int pos;  // after the press
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"up", true, false, 2,
       {"1011 UDN_DELTAPOS 1 +1 now=1", "1011 WM_VSCROLL SB_THUMBPOSITION 2",
        "1011 WM_VSCROLL SB_ENDSCROLL 2"}},
      {"up refused", true, true, 2, {"1011 UDN_DELTAPOS 2 +1 now=2", "1011 WM_VSCROLL SB_ENDSCROLL 2"}},
      {"down", false, false, 1,
       {"1011 UDN_DELTAPOS 2 -1 now=2", "1011 WM_VSCROLL SB_THUMBPOSITION 1",
        "1011 WM_VSCROLL SB_ENDSCROLL 1"}},
      // At the lower end the parent is still asked; the position stays in the range.
      {"down at the end", false, false, 1,
       {"1011 UDN_DELTAPOS 1 -1 now=1", "1011 WM_VSCROLL SB_THUMBPOSITION 1",
        "1011 WM_VSCROLL SB_ENDSCROLL 1"}},
  };
  EXPECT_EQ(WindowText(Item(IDC_COPIES)), u"1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    refuseDelta = c.refuse;
    PressUpDown(spin(), c.up);
    EXPECT_EQ(TakeOf(IDC_SPIN), c.expected);
    EXPECT_EQ(Pos(), c.pos);
    EXPECT_EQ(Narrow(WindowText(Item(IDC_COPIES))), std::to_string(c.pos));
  }
}

TEST_F(UpDown, StartsFromTheNumberTypedInTheBuddy) {
  SetWindowTextW(Item(IDC_COPIES), u"40");
  PressUpDown(spin(), true);
  EXPECT_EQ(TakeOf(IDC_SPIN).front(), "1011 UDN_DELTAPOS 40 +1 now=40");
  EXPECT_EQ(WindowText(Item(IDC_COPIES)), u"41");
  // Range and acceleration read back as set.
  int low = 0, high = 0;
  SendMessageW(spin(), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 250);
  UDACCEL accel[3] = {};
  EXPECT_EQ(SendMessageW(spin(), UDM_GETACCEL, 3, reinterpret_cast<LPARAM>(accel)), 1);
  EXPECT_EQ(accel[0].nSec, 200u);
  EXPECT_EQ(accel[0].nInc, 1u);
  EXPECT_EQ(SendMessageW(spin(), UDM_GETBUDDY, 0, 0), reinterpret_cast<LRESULT>(Item(IDC_COPIES)));
}

TEST_F(UpDown, AHeldArrowRepeatsFasterAsTheAccelerationsSay) {
  ScopedClockScale fast(20.0);
  UDACCEL accels[2] = {{0, 1}, {2, 10}};
  SendMessageW(spin(), UDM_SETACCEL, 2, reinterpret_cast<LPARAM>(accels));
  RECT r;
  GetClientRect(spin(), &r);
  POINT up{r.right / 2, r.bottom / 4};
  ClientToScreen(spin(), &up);
  PressAt(up);
  EXPECT_TRUE(WaitFor([&] { return Pos() >= 60; }, 60000));
  ReleaseAt(up);
  WaitIdle(dialog_);
  std::vector<int> deltas;
  for (const auto& e : TakeOf(IDC_SPIN))
    if (e.find("UDN_DELTAPOS") != std::string::npos) {
      std::istringstream words(e);
      std::string id, name, pos, delta;
      words >> id >> name >> pos >> delta;
      deltas.push_back(std::stoi(delta));
    }
  ASSERT_GE(deltas.size(), 3u);
  EXPECT_EQ(deltas.front(), 1);
  EXPECT_EQ(deltas.back(), 10);
  EXPECT_TRUE(std::is_sorted(deltas.begin(), deltas.end()));
}

TEST(UpDownBuddy, AutoBuddyIsLaidBesideAndShowsThePosition) {
  HWND parent = CreateWindowExW(0, WC_STATICW, u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  HWND edit = CreateWindowExW(0, WC_EDITW, u"", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, parent, nullptr, nullptr, nullptr);
  HWND spin = CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT,
                              0, 0, 16, 20, parent, nullptr, nullptr, nullptr);
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(SendMessageW(spin, UDM_GETBUDDY, 0, 0), reinterpret_cast<LRESULT>(edit));
  RECT e, u;
  GetWindowRect(edit, &e);
  GetWindowRect(spin, &u);
  EXPECT_EQ(e.right - e.left, 64);  // the up-down takes its width from the buddy
  EXPECT_EQ(u.left, e.right);
  EXPECT_EQ(u.top, e.top);
  SendMessageW(spin, UDM_SETRANGE32, 0, 5000);
  struct Case {
    int pos;
    const char16_t* shown;
  };
  for (const Case& c : {Case{5, u"5"}, Case{1234, u"1,234"}, Case{9000, u"5,000"}}) {
    SendMessageW(spin, UDM_SETPOS32, 0, c.pos);
    EXPECT_EQ(WindowText(edit), c.shown);
  }
  DestroyWindow(parent);
}

class Trackbar : public CommonDialog {
 protected:
  HWND bar() const { return Item(IDC_BRIGHTNESS); }
  int Pos(HWND h) const { return static_cast<int>(SendMessageW(h, TBM_GETPOS, 0, 0)); }
};

TEST_F(Trackbar, DraggingTellsTheParentWithTheTrackbarsHandle) {
  EXPECT_EQ(SendMessageW(bar(), TBM_GETRANGEMIN, 0, 0), -100);
  EXPECT_EQ(SendMessageW(bar(), TBM_GETRANGEMAX, 0, 0), 100);
  ASSERT_TRUE(MoveTrackbar(bar(), 30));
  const auto log = TakeOf(IDC_BRIGHTNESS);
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0].rfind("1061 WM_HSCROLL TB_THUMBTRACK ", 0), 0u) << log[0];
  // The drag may end a step or two off; the keys take the rest.
  const auto drop = std::find_if(log.begin(), log.end(), [](const std::string& e) {
    return e.find("TB_THUMBPOSITION") != std::string::npos;
  });
  ASSERT_NE(drop, log.end());
  ASSERT_NE(drop + 1, log.end());
  EXPECT_EQ((drop + 1)->rfind("1061 WM_HSCROLL TB_ENDTRACK ", 0), 0u) << *(drop + 1);
  EXPECT_EQ(log.back(), "1061 WM_HSCROLL TB_ENDTRACK 30");
  EXPECT_EQ(Pos(bar()), 30);

  // Every position of a short range is reached by the drag alone.
  HWND level = Item(IDC_LEVEL);
  ASSERT_TRUE(MoveTrackbar(level, 7));
  const auto levelLog = TakeOf(IDC_LEVEL);
  ASSERT_GE(levelLog.size(), 3u);
  EXPECT_EQ(levelLog[levelLog.size() - 2], "1062 WM_HSCROLL TB_THUMBPOSITION 7 hi=7");
  EXPECT_EQ(levelLog.back(), "1062 WM_HSCROLL TB_ENDTRACK 7");
  EXPECT_EQ(WindowText(Item(IDC_LEVEL_TEXT)), u"7");
}

TEST_F(Trackbar, KeysAndChannelPressesStepByLineAndPage) {
  Click(bar());  // on the thumb, at 0: the focus, no move
  Take();
  struct Case {
    UINT key;
    const char* code;
    int pos;
  };
  const Case cases[] = {
      {VK_RIGHT, "TB_LINEDOWN", 1}, {VK_LEFT, "TB_LINEUP", 0},  {VK_NEXT, "TB_PAGEDOWN", 10},
      {VK_PRIOR, "TB_PAGEUP", 0},   {VK_END, "TB_BOTTOM", 100}, {VK_HOME, "TB_TOP", -100},
      {VK_LEFT, "TB_LINEUP", -100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    SendKey(c.key);
    const std::string pos = std::to_string(c.pos);
    EXPECT_EQ(TakeOf(IDC_BRIGHTNESS),
              (std::vector<std::string>{"1061 WM_HSCROLL " + std::string(c.code) + " " + pos,
                                        "1061 WM_HSCROLL TB_ENDTRACK " + pos}));
    EXPECT_EQ(Pos(bar()), c.pos);
  }
  // A press on the channel beyond the thumb moves a page towards the pointer.
  RECT channel{}, thumb{};
  SendMessageW(bar(), TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  SendMessageW(bar(), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  ClickAt(bar(), {channel.right - 3, (channel.top + channel.bottom) / 2});
  EXPECT_EQ(TakeOf(IDC_BRIGHTNESS), (std::vector<std::string>{"1061 WM_HSCROLL TB_PAGEDOWN -90",
                                                               "1061 WM_HSCROLL TB_ENDTRACK -90"}));
}

TEST(Progress, MovesWithinItsRange) {
  HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, u"", WS_POPUP, 0, 0, 100, 12, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(bar, nullptr);
  SendMessageW(bar, PBM_SETRANGE32, 10, 20);
  struct Case {
    UINT message;
    WPARAM wParam;
    LRESULT result;
    int pos;
  };
  const Case cases[] = {
      {PBM_SETPOS, 15, 10, 15},  {PBM_DELTAPOS, 3, 15, 18}, {PBM_SETPOS, 99, 18, 20},
      {PBM_SETSTEP, 4, 10, 20},  {PBM_STEPIT, 0, 20, 14},    // past the end: from the start
      {PBM_SETPOS, static_cast<WPARAM>(-5), 14, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(SendMessageW(bar, c.message, c.wParam, 0), c.result);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), c.pos);
  }
  PBRANGE range{};
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 10);
  EXPECT_EQ(range.iHigh, 20);
  DestroyWindow(bar);
}

TEST(CommonControls, InitCommonControlsExChecksItsSize) {
  INITCOMMONCONTROLSEX init{sizeof(init), ICC_WIN95_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&init));
  init.dwSize = 4;
  EXPECT_FALSE(InitCommonControlsEx(&init));
  EXPECT_FALSE(InitCommonControlsEx(nullptr));
}

}  // namespace
