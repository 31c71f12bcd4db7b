// Input as a user gives it: clicks routed to the window under the point (disabled children
// skipped, transparent ones looked through, capture winning), activation and focus, keys,
// mouse leave, the popup menu and the window menu's Close, and windows as pictures.
#include "user_test_support.h"

#include "gdi/surface.h"
#include "user/window_internal.h"

#include <windowsx.h>
#include <winplat_testing/pictures.h>
#include <winplat_testing/windows.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace user_test;
namespace wt = winplat::testing;

namespace {

constexpr int kPanel = 10, kOff = 11, kOver = 12, kGlass = 13;
constexpr UINT kExit = 40001;

struct Form {
  HWND top = nullptr, panel = nullptr, off = nullptr, over = nullptr, glass = nullptr;
};

// The form lives on a UiThread while the test body drives the mouse and keys from its own thread.
// The hook runs inside the window procedure on the form's thread, so whatever both sides touch is
// atomic.
class UserInput : public ::testing::Test {
 protected:
  void SetUp() override {
    Recorder::Get().Take();
    // Installed before the thread starts, so the first paints of the new windows already pass
    // through it. Returning true ends the message with the given result; false leaves it to the
    // default handling.
    Recorder::Get().hook = [this](HWND hwnd, UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
      // HTTRANSPARENT sends the hit test on to the next window of the same thread under the point.
      if (message == WM_NCHITTEST && hwnd == form_.glass.load()) {
        result = HTTRANSPARENT;
        return true;
      }
      if (message == WM_LBUTTONDOWN && hwnd == form_.panel.load() && captureOnPress_) {
        SetCapture(hwnd);
        return true;
      }
      // The capture holder gets the release wherever the pointer is, and lets go here so that
      // later clicks are routed by position again.
      if (message == WM_LBUTTONUP && GetCapture() == hwnd) {
        ReleaseCapture();
        return true;
      }
      if (message == WM_RBUTTONUP && hwnd == form_.top.load()) {
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, 40000, u"&Show");
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, kExit, u"E&xit");
        // The message carries client coordinates, but TrackPopupMenu wants screen ones.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &p);
        // The owner has to be in the foreground, or the menu would stay open when the user clicks
        // elsewhere.
        SetForegroundWindow(hwnd);
        // Runs its own message loop until the menu closes, so destroying the menu afterwards is in
        // time. Without TPM_RETURNCMD the choice arrives as WM_COMMAND at hwnd.
        TrackPopupMenu(menu, TPM_CENTERALIGN | TPM_RIGHTBUTTON, p.x, p.y, 0, hwnd, nullptr);
        DestroyMenu(menu);
        return true;
      }
      if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        // Called for windows that draw nothing too: BeginPaint validates the update region, and
        // without it WM_PAINT would be generated again and again.
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH brush = CreateSolidBrush(hwnd == form_.panel.load() ? RGB(200, 0, 0) : RGB(0, 0, 200));
        if (hwnd == form_.panel.load() || hwnd == form_.off.load()) FillRect(dc, &r, brush);
        if (hwnd == form_.top.load()) TextOutW(dc, 20, 150, u"Recorded", 8);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return true;
      }
      return false;
    };
    // Windows belong to the thread that creates them, so creation happens in the lambda. The lines
    // after it read form_.top at once and count on the lambda having run by then.
    ui_ = std::make_unique<UiThread>([this] {
      HWND top = CreateWindowExW(0, RecorderClass(), u"Input form", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 200, 200, 400, 300, nullptr, nullptr, nullptr, nullptr);
      auto child = [&](int id, int x, int y, DWORD extra) {
        // For a child window the menu parameter carries the control id.
        return CreateWindowExW(0, RecorderClass(), u"", WS_CHILD | WS_VISIBLE | extra, x, y, 80, 40,
                               top, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
      };
      form_.glass = child(kGlass, 0, 0, 0);  // over the panel, but transparent to the mouse
      form_.panel = child(kPanel, 20, 20, 0);
      form_.off = child(kOff, 150, 20, WS_DISABLED);
      form_.over = child(kOver, 260, 20, 0);
      form_.top = top;
    });
    ASSERT_TRUE(wt::WaitIdle(form_.top));
    // Drops the messages of creation, activation and first paint, so each test counts from an
    // empty log.
    Recorder::Get().Take();
  }
  void TearDown() override {
    // The thread goes first: its windows still call the hook and read form_ while they are being
    // destroyed.
    ui_.reset();
    Recorder::Get().hook = nullptr;
    Recorder::Get().Take();
  }
  // Empties the whole log, messages of other windows included, so a second call sees just what
  // came after the first.
  std::vector<Recorded> Buttons(HWND hwnd) {
    std::vector<Recorded> out;
    for (auto& r : Recorder::Get().Take())
      if (r.hwnd == hwnd && (r.message == WM_LBUTTONDOWN || r.message == WM_LBUTTONUP ||
                             r.message == WM_LBUTTONDBLCLK))
        out.push_back(r);
    return out;
  }

  struct AtomicForm {
    std::atomic<HWND> top{nullptr}, panel{nullptr}, off{nullptr}, over{nullptr}, glass{nullptr};
  } form_;
  // Set by a test before it presses; read by the hook on the form's thread.
  std::atomic<bool> captureOnPress_{false};
  std::unique_ptr<UiThread> ui_;
};

TEST_F(UserInput, ClickGoesToChildUnderPointOnItsThreadInClientCoordinates) {
  // Client point (5, 6) of the panel is (25, 26) in the form, which the 80 by 40 glass at the
  // origin covers as well. The click reaches the panel because the glass answers HTTRANSPARENT.
  wt::ClickAt(form_.panel, POINT{5, 6});
  auto log = Buttons(form_.panel);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(log[1].message, static_cast<UINT>(WM_LBUTTONUP));
  EXPECT_EQ(GET_X_LPARAM(log[0].lParam), 5);
  EXPECT_EQ(GET_Y_LPARAM(log[0].lParam), 6);
  EXPECT_EQ(log[0].thread, ui_->id());
}

TEST_F(UserInput, DisabledChildIsSkippedAndTheParentGetsTheClick) {
  POINT inOff{10, 10};
  wt::ClickAt(form_.off, inOff);
  auto log = Buttons(form_.top);
  ASSERT_EQ(log.size(), 2u);
  // The parent's client coordinates of the point.
  POINT expected = inOff;
  // The disabled child sits at (150, 20) and has no border, so its (10, 10) becomes (160, 30) in
  // the form.
  MapWindowPoints(form_.off, form_.top, &expected, 1);
  EXPECT_EQ(GET_X_LPARAM(log[0].lParam), expected.x);
  EXPECT_EQ(GET_Y_LPARAM(log[0].lParam), expected.y);
}

TEST_F(UserInput, CaptureWinsOverTheWindowUnderTheRelease) {
  captureOnPress_ = true;
  POINT press{5, 5};
  ClientToScreen(form_.panel, &press);
  POINT release{5, 5};
  // Both points are turned into screen coordinates, since press and release lie over different
  // windows.
  ClientToScreen(form_.over, &release);
  wt::MoveTo(press);
  wt::PressAt(press);
  wt::ReleaseAt(release);
  auto log = Recorder::Get().Take();
  std::vector<std::pair<HWND, UINT>> buttons;
  for (auto& r : log)
    if (r.message == WM_LBUTTONDOWN || r.message == WM_LBUTTONUP) buttons.emplace_back(r.hwnd, r.message);
  // Window and message are compared together over the whole log, so a release delivered to the
  // window under the pointer would fail the test.
  std::vector<std::pair<HWND, UINT>> expected = {{form_.panel.load(), WM_LBUTTONDOWN},
                                                 {form_.panel.load(), WM_LBUTTONUP}};
  EXPECT_EQ(buttons, expected);
}

TEST_F(UserInput, DoubleClickOnDblclksClass) {
  wt::DoubleClick(form_.over);
  auto log = Buttons(form_.over);
  std::vector<UINT> messages;
  for (auto& r : log) messages.push_back(r.message);
  // With CS_DBLCLKS the second press arrives as WM_LBUTTONDBLCLK in place of a second
  // WM_LBUTTONDOWN; each press still has its own release.
  EXPECT_EQ(messages, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
}

TEST_F(UserInput, PressActivatesAndFocusMessagesPair) {
  HWND other = nullptr;
  UiThread second([&] {
    // At x = 900 it lies clear of the form, which spans 200 to 600, so clicks on one cannot hit
    // the other.
    other = CreateWindowExW(0, RecorderClass(), u"Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 900,
                            200, 200, 200, nullptr, nullptr, nullptr, nullptr);
  });
  ASSERT_TRUE(wt::WaitIdle(other));
  // The form's thread lets go of its activation on its own loop.
  ASSERT_TRUE(wt::WaitIdle(form_.top));
  // This one is the deactivation caused by the second window; the activation from creating the
  // form was dropped in SetUp.
  EXPECT_EQ(Recorder::Get().MessagesOf(form_.top, {WM_ACTIVATE}).size(), 1u);
  Recorder::Get().Take();
  wt::Click(form_.panel);
  auto log = Recorder::Get().Take();
  std::vector<std::pair<HWND, UINT>> seen;
  for (auto& r : log)
    if (r.message == WM_MOUSEACTIVATE || r.message == WM_ACTIVATE || r.message == WM_LBUTTONDOWN)
      seen.emplace_back(r.hwnd, r.message);
  ASSERT_GE(seen.size(), 3u);
  // The child under the pointer is asked first, and its default handling passes the question up to
  // the parent.
  EXPECT_EQ(seen[0], std::make_pair(form_.panel.load(), static_cast<UINT>(WM_MOUSEACTIVATE)));
  EXPECT_EQ(seen[1], std::make_pair(form_.top.load(), static_cast<UINT>(WM_MOUSEACTIVATE)));
  EXPECT_EQ(GetForegroundWindow(), form_.top.load());
  wt::Click(other);
  EXPECT_EQ(GetForegroundWindow(), other);
}

TEST_F(UserInput, KeysReachTheFocusWindowAndTranslateToCharacters) {
  // Give the focus on the window's thread, as a click would.
  wt::Click(form_.over);
  ASSERT_TRUE(wt::WaitIdle(form_.top));
  // Wraps the fixture's hook so that painting and hit tests go on working. The capture copies the
  // old hook before the assignment replaces it.
  Recorder::Get().hook = [prev = Recorder::Get().hook](HWND hwnd, UINT message, WPARAM w, LPARAM l, LRESULT& r) {
    if (message == WM_USER + 50) {
      // SetFocus works for windows of the calling thread, so the test posts a message and lets the
      // form's thread make the call.
      SetFocus(hwnd);
      return true;
    }
    return prev(hwnd, message, w, l, r);
  };
  PostMessageW(form_.over, WM_USER + 50, 0, 0);
  wt::WaitIdle(form_.top);
  Recorder::Get().Take();
  wt::SendKey('A');
  wt::TypeText(u"z");
  auto keys = Recorder::Get().MessagesOf(form_.over, {WM_KEYDOWN, WM_KEYUP, WM_CHAR});
  // The key gives down, its translated character and up; typed text gives a lone WM_CHAR with no
  // key messages around it.
  EXPECT_EQ(keys, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_CHAR}));
}

TEST_F(UserInput, MouseLeaveAfterTrackMouseEvent) {
  // The pointer must already be inside: tracking a window the pointer is not over posts
  // WM_MOUSELEAVE at once.
  wt::MoveTo(wt::CenterOf(form_.over));
  ASSERT_TRUE(wt::WaitIdle(form_.top));
  Recorder::Get().hook = [prev = Recorder::Get().hook](HWND hwnd, UINT message, WPARAM w, LPARAM l, LRESULT& r) {
    if (message == WM_USER + 51) {
      TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, HOVER_DEFAULT};
      TrackMouseEvent(&track);
      return true;
    }
    return prev(hwnd, message, w, l, r);
  };
  PostMessageW(form_.over, WM_USER + 51, 0, 0);
  wt::WaitIdle(form_.top);
  wt::MoveTo(wt::CenterOf(form_.panel));
  wt::WaitIdle(form_.top);
  // One request yields one leave message, as tracking ends with it.
  EXPECT_EQ(Recorder::Get().MessagesOf(form_.over, {WM_MOUSELEAVE}).size(), 1u);
}

TEST_F(UserInput, PopupMenuItemChosenThroughTheTestApi) {
  // The right button at a point below all children, which end at y = 60, so the form itself gets
  // the release and opens its menu.
  wt::ClickAt(form_.top, POINT{300, 200}, true);
  // The open menu is part of the form's picture.
  HWND menu = wt::WaitForPopupMenu();
  ASSERT_NE(menu, nullptr);
  RECT top, box;
  GetWindowRect(form_.top, &top);
  GetWindowRect(menu, &box);
  auto picture = winplat::user::CaptureWindow(form_.top);
  // The picture starts at the form's window corner, so screen positions are reduced by it. The
  // pixel is in the menu's leftmost column, five rows down.
  EXPECT_EQ(picture->Row(box.top - top.top + 5)[box.left - top.left], 0x696969u);
  ASSERT_TRUE(wt::SaveWindowPng(form_.top, wt::TestPicturePath("user_input_menu.png").string()));
  // Matched without the ampersand of the item's text, "E&xit".
  ASSERT_TRUE(wt::ChooseMenuItem(u"Exit"));
  ASSERT_TRUE(wt::WaitIdle(form_.top));
  auto log = Recorder::Get().Take();
  bool command = false;
  for (auto& r : log)
    if (r.hwnd == form_.top.load() && r.message == WM_COMMAND && LOWORD(r.wParam) == kExit) command = true;
  EXPECT_TRUE(command);
  EXPECT_EQ(winplat::user::OpenPopupMenuWindow(), nullptr);
}

TEST_F(UserInput, WindowMenuCloseAndCloseBoxCloseTheWindow) {
  for (bool closeBox : {false, true}) {
    HWND top = form_.top;
    if (closeBox) {
      RECT r;
      GetWindowRect(top, &r);
      // Twelve pixels in from the right edge and fourteen down: for a form at (200, 200) of width
      // 400 that is (588, 214), inside the close box.
      POINT box{r.right - 12, r.top + 14};
      wt::MoveTo(box);
      wt::PressAt(box);
      wt::ReleaseAt(box);
    } else {
      RECT r;
      GetWindowRect(top, &r);
      POINT caption{r.left + 100, r.top + 12};
      // A right click on the caption opens the window menu.
      wt::PressAt(caption, true);
      wt::ReleaseAt(caption, true);
      ASSERT_TRUE(wt::ChooseMenuItem(u"Close"));
    }
    wt::WaitIdle(top);
    EXPECT_FALSE(IsWindow(top)) << closeBox;
    // The handle is dead by now but still serves as the key to the log.
    auto messages = Recorder::Get().MessagesOf(top, {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY});
    EXPECT_EQ(messages, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY})) << closeBox;
    Recorder::Get().Take();
    if (!closeBox) {
      // A fresh window for the second round.
      HWND again = nullptr;
      PostThreadMessageW(ui_->id(), WM_NULL, 0, 0);
      ui_.reset();
      // This form has no children; the close-box round works on form_.top alone.
      ui_ = std::make_unique<UiThread>([&] {
        again = CreateWindowExW(0, RecorderClass(), u"Input form", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                200, 200, 400, 300, nullptr, nullptr, nullptr, nullptr);
      });
      form_.top = again;
      ASSERT_TRUE(wt::WaitIdle(again));
      Recorder::Get().Take();
    }
  }
}

TEST_F(UserInput, WindowSavedAsPictureShowsItsChildrenAndText) {
  ASSERT_TRUE(wt::WaitIdle(form_.top));
  auto picture = winplat::user::CaptureWindow(form_.top);
  ASSERT_EQ(picture->width, 400);
  ASSERT_EQ(picture->height, 300);
  RECT top, panel;
  GetWindowRect(form_.top, &top);
  GetWindowRect(form_.panel, &panel);
  // The centre of the 80 by 40 panel. It falls on row 40 of the form's client area, the first row
  // below the glass, which covers rows 0 to 39.
  const int x = panel.left - top.left + 40, y = panel.top - top.top + 20;
  // Picture pixels hold red in the high byte, the reverse of a COLORREF: RGB(200, 0, 0) reads back
  // as 0xC80000.
  EXPECT_EQ(picture->Row(y)[x], 0xC80000u) << std::hex << picture->Row(y)[x];
  // The disabled child painted too, in blue.
  RECT off;
  GetWindowRect(form_.off, &off);
  EXPECT_EQ(picture->Row(off.top - top.top + 20)[off.left - top.left + 40], 0x0000C8u);
  // Some dark pixels where the text is.
  RECT client;
  GetClientRect(form_.top, &client);
  POINT origin{0, 0};
  ClientToScreen(form_.top, &origin);
  int dark = 0;
  // The text is drawn at (20, 150). Asking for more than 20 dark pixels among these 18 by 70
  // leaves room for differences in font and smoothing.
  for (int row = 150; row < 168; ++row)
    for (int col = 20; col < 90; ++col)
      if ((picture->Row(origin.y - top.top + row)[origin.x - top.left + col] & 0xFF) < 0x60) ++dark;
  EXPECT_GT(dark, 20);
  const auto path = wt::TestPicturePath("user_input_form.png");
  ASSERT_TRUE(wt::SaveWindowPng(form_.top, path.string()));
  EXPECT_GT(std::filesystem::file_size(path), 100u);
}

}  // namespace
