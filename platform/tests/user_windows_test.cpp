// Windows: creation and destruction in Windows' order, handles of destroyed windows, window
// longs and subclassing, the window tree and coordinates.
#include "user_test_support.h"

#include <gtest/gtest.h>

using namespace user_test;

namespace {

class UserWindows : public ::testing::Test {
 protected:
  void SetUp() override { Recorder::Get().Take(); }
  void TearDown() override {
    Recorder::Get().Take();
    Recorder::Get().hook = nullptr;
  }
};

TEST_F(UserWindows, CreationMessagesComeInWindowsOrder) {
  HWND hwnd = CreateWindowExW(0, RecorderClass(), u"Order", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              50, 60, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  auto messages = Recorder::Get().MessagesOf(hwnd);
  ASSERT_GE(messages.size(), 6u);
  EXPECT_EQ(std::vector<UINT>(messages.begin(), messages.begin() + 6),
            (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE,
                               WM_MOVE}));
  // Shown and activated after creation.
  auto shown = Recorder::Get().MessagesOf(hwnd, {WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS});
  EXPECT_EQ(shown, (std::vector<UINT>{WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS}));
  EXPECT_EQ(GetActiveWindow(), hwnd);
  EXPECT_EQ(GetFocus(), hwnd);
  WCHAR title[16];
  EXPECT_EQ(GetWindowTextW(hwnd, title, 16), 5);
  EXPECT_EQ(std::u16string(title), u"Order");
  DestroyWindow(hwnd);
}

TEST_F(UserWindows, ChildCreationNotifiesParentAndTakesIdAndOffset) {
  HWND parent = CreateWindowExW(0, RecorderClass(), u"P", WS_POPUP, 100, 100, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, RecorderClass(), u"C", WS_CHILD | WS_VISIBLE, 10, 20, 50, 40,
                               parent, reinterpret_cast<HMENU>(1234), nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(Recorder::Get().MessagesOf(child, {WM_GETMINMAXINFO}).size(), 0u);
  EXPECT_EQ(Recorder::Get().MessagesOf(parent, {WM_PARENTNOTIFY}).size(), 1u);
  EXPECT_EQ(GetWindowLongPtrW(child, GWLP_ID), 1234);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), child);
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(r.top, 120);
  POINT p{0, 0};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 110);
  MapWindowPoints(child, parent, &p, 1);
  EXPECT_EQ(p.x, 120);
  DestroyWindow(parent);
}

TEST_F(UserWindows, SiblingOrderIsCreationOrderAndFollowsSetWindowPos) {
  HWND parent = CreateWindowExW(0, RecorderClass(), u"P", WS_POPUP, 0, 0, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
  HWND a = CreateWindowExW(0, RecorderClass(), u"a", WS_CHILD, 0, 0, 5, 5, parent, nullptr, nullptr, nullptr);
  HWND b = CreateWindowExW(0, RecorderClass(), u"b", WS_CHILD, 0, 0, 5, 5, parent, nullptr, nullptr, nullptr);
  HWND c = CreateWindowExW(0, RecorderClass(), u"c", WS_CHILD, 0, 0, 5, 5, parent, nullptr, nullptr, nullptr);
  auto order = [&] {
    std::vector<HWND> out;
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
    return out;
  };
  EXPECT_EQ(order(), (std::vector<HWND>{a, b, c}));
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), (std::vector<HWND>{b, c, a}));
  SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), (std::vector<HWND>{b, a, c}));
  DestroyWindow(parent);
}

TEST_F(UserWindows, OwnedWindowsComeToTheTopAboveTheirOwnerInTheirOwnOrder) {
  auto popup = [](const char16_t* title, HWND owner) {
    return CreateWindowExW(0, RecorderClass(), title, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                           owner, nullptr, nullptr, nullptr);
  };
  HWND owner = popup(u"owner", nullptr);
  HWND first = popup(u"first", owner);
  HWND second = popup(u"second", owner);
  HWND third = popup(u"third", owner);
  HWND inner = popup(u"inner", first);  // owned by an owned window
  HWND other = popup(u"other", nullptr);
  const std::vector<HWND> mine{owner, first, second, third, inner, other};
  // The process's top-level windows, top first, these tests' only.
  auto order = [&] {
    std::vector<HWND> out;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
      if (std::find(mine.begin(), mine.end(), h) != mine.end()) out.push_back(h);
    return out;
  };
  ASSERT_EQ(order(), (std::vector<HWND>{other, inner, third, second, first, owner}));
  SetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(order(), (std::vector<HWND>{inner, first, other, third, second, owner}));
  struct Raise {
    const char* how;
    std::function<void()> call;
  };
  const Raise raises[] = {
      {"BringWindowToTop", [&] { BringWindowToTop(owner); }},
      {"SetForegroundWindow", [&] { SetForegroundWindow(owner); }},
  };
  for (const auto& raise : raises) {
    SCOPED_TRACE(raise.how);
    BringWindowToTop(other);
    raise.call();
    EXPECT_EQ(order(), (std::vector<HWND>{inner, first, third, second, owner, other}));
  }
  DestroyWindow(other);
  DestroyWindow(owner);
}

TEST_F(UserWindows, DestructionSendsDestroyParentFirstAndNcDestroyChildrenFirst) {
  HWND parent = CreateWindowExW(0, RecorderClass(), u"P", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, RecorderClass(), u"C", WS_CHILD, 0, 0, 50, 40, parent, nullptr,
                               nullptr, nullptr);
  HWND grandchild = CreateWindowExW(0, RecorderClass(), u"G", WS_CHILD, 0, 0, 5, 5, child,
                                    nullptr, nullptr, nullptr);
  HWND owned = CreateWindowExW(0, RecorderClass(), u"O", WS_POPUP, 0, 0, 5, 5, parent, nullptr,
                               nullptr, nullptr);
  Recorder::Get().Take();
  std::vector<bool> aliveInDestroy;
  Recorder::Get().hook = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT&) {
    if (message == WM_DESTROY && hwnd == parent) aliveInDestroy.push_back(IsWindow(child) != 0);
    return false;
  };
  EXPECT_TRUE(DestroyWindow(parent));
  std::vector<std::pair<HWND, UINT>> order;
  for (auto& r : Recorder::Get().Take())
    if (r.message == WM_DESTROY || r.message == WM_NCDESTROY) order.emplace_back(r.hwnd, r.message);
  std::vector<std::pair<HWND, UINT>> expected = {
      {owned, WM_DESTROY},      {owned, WM_NCDESTROY},      {parent, WM_DESTROY},
      {child, WM_DESTROY},      {grandchild, WM_DESTROY},   {grandchild, WM_NCDESTROY},
      {child, WM_NCDESTROY},    {parent, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(aliveInDestroy, std::vector<bool>{true});
  for (HWND h : {parent, child, grandchild, owned}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(UserWindows, AChildDestroyedInItsParentsDestroyGoesAtOnce) {
  HWND parent = CreateWindowExW(0, RecorderClass(), u"P", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, RecorderClass(), u"C", WS_CHILD, 0, 0, 50, 40, parent, nullptr,
                               nullptr, nullptr);
  HWND grandchild = CreateWindowExW(0, RecorderClass(), u"G", WS_CHILD, 0, 0, 5, 5, child,
                                    nullptr, nullptr, nullptr);
  Recorder::Get().Take();
  BOOL destroyed = FALSE;
  bool goneAfter = false;
  Recorder::Get().hook = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT&) {
    if (message == WM_DESTROY && hwnd == parent) {
      destroyed = DestroyWindow(child);
      goneAfter = !IsWindow(child) && !IsWindow(grandchild);
    }
    return false;
  };
  EXPECT_TRUE(DestroyWindow(parent));
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(goneAfter);
  std::vector<std::pair<HWND, UINT>> order;
  for (auto& r : Recorder::Get().Take())
    if (r.message == WM_DESTROY || r.message == WM_NCDESTROY) order.emplace_back(r.hwnd, r.message);
  const std::vector<std::pair<HWND, UINT>> expected = {
      {parent, WM_DESTROY},       {child, WM_DESTROY},   {grandchild, WM_DESTROY},
      {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(IsWindow(parent));
}

TEST_F(UserWindows, CreationRefusedByProcedureGivesNull) {
  struct Case {
    UINT message;
    LRESULT answer;
  };
  for (Case c : {Case{WM_NCCREATE, FALSE}, Case{WM_CREATE, -1}}) {
    Recorder::Get().hook = [c](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
      if (message != c.message) return false;
      result = c.answer;
      return true;
    };
    EXPECT_EQ(CreateWindowExW(0, RecorderClass(), u"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr)
        << c.message;
    auto log = Recorder::Get().Take();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().message, static_cast<UINT>(WM_NCDESTROY));
    EXPECT_FALSE(IsWindow(log.back().hwnd));
  }
}

TEST_F(UserWindows, DestroyedHandleFailsEveryCallWithInvalidWindowHandle) {
  HWND hwnd = CreateWindowExW(0, RecorderClass(), u"gone", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50,
                              nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(DestroyWindow(hwnd));
  RECT r;
  POINT p{};
  WCHAR text[8];
  struct Call {
    const char* name;
    std::function<bool()> fails;
  };
  const Call calls[] = {
      {"SendMessageW", [&] { return SendMessageW(hwnd, WM_USER, 0, 0) == 0; }},
      {"PostMessageW", [&] { return !PostMessageW(hwnd, WM_USER, 0, 0); }},
      {"SetWindowTextW", [&] { return !SetWindowTextW(hwnd, u"x"); }},
      {"GetWindowTextW", [&] { return GetWindowTextW(hwnd, text, 8) == 0; }},
      {"GetWindowRect", [&] { return !GetWindowRect(hwnd, &r); }},
      {"GetClientRect", [&] { return !GetClientRect(hwnd, &r); }},
      {"ClientToScreen", [&] { return !ClientToScreen(hwnd, &p); }},
      {"DestroyWindow", [&] { return !DestroyWindow(hwnd); }},
      {"ShowWindow", [&] { return !ShowWindow(hwnd, SW_SHOW); }},
      {"EnableWindow", [&] { return !EnableWindow(hwnd, FALSE); }},
      {"SetTimer", [&] { return SetTimer(hwnd, 1, 10, nullptr) == 0; }},
      {"KillTimer", [&] { return !KillTimer(hwnd, 1); }},
      {"InvalidateRect", [&] { return !InvalidateRect(hwnd, nullptr, TRUE); }},
      {"SetWindowPos", [&] { return !SetWindowPos(hwnd, nullptr, 0, 0, 1, 1, SWP_NOZORDER); }},
      {"GetWindowLongPtrW", [&] { return GetWindowLongPtrW(hwnd, GWL_STYLE) == 0; }},
      {"SetWindowLongPtrW", [&] { return SetWindowLongPtrW(hwnd, GWLP_USERDATA, 1) == 0; }},
      {"GetDC", [&] { return GetDC(hwnd) == nullptr; }},
  };
  for (const Call& call : calls) {
    SetLastError(0);
    EXPECT_TRUE(call.fails()) << call.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE)) << call.name;
  }
}

TEST_F(UserWindows, HandlesCarryTheProcessAndAreNeverReused) {
  HWND a = CreateWindowExW(0, RecorderClass(), u"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(a);
  HWND b = CreateWindowExW(0, RecorderClass(), u"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) >> 24, GetCurrentProcessId());
  DWORD pid = 0;
  EXPECT_EQ(GetWindowThreadProcessId(b, &pid), GetCurrentThreadId());
  EXPECT_EQ(pid, GetCurrentProcessId());
  DestroyWindow(b);
}

LRESULT CALLBACK Upper(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
WNDPROC gPrevious = nullptr;
LRESULT CALLBACK Upper(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) return 100 + CallWindowProcW(gPrevious, hwnd, message, wParam, lParam);
  return CallWindowProcW(gPrevious, hwnd, message, wParam, lParam);
}

TEST_F(UserWindows, SubclassingThroughWndProcChainsToThePrevious) {
  Recorder::Get().hook = [](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
    if (message != WM_USER) return false;
    result = 5;
    return true;
  };
  HWND hwnd = CreateWindowExW(0, RecorderClass(), u"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  gPrevious = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Upper)));
  EXPECT_EQ(gPrevious, &RecorderProc);
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 105);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, 77);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 77);
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gPrevious));
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 5);
  DestroyWindow(hwnd);
}

TEST_F(UserWindows, DefaultFontColoursAndWorkArea) {
  HWND hwnd = CreateWindowExW(0, RecorderClass(), u"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  auto font = reinterpret_cast<HFONT>(static_cast<uintptr_t>(0x1234));
  EXPECT_EQ(SendMessageW(hwnd, WM_GETFONT, 0, 0), 0);
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  EXPECT_EQ(SendMessageW(hwnd, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
  RECT work;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.right, 1920);
  EXPECT_LE(work.bottom, 1080);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  EXPECT_NE(GetSysColorBrush(COLOR_BTNFACE), nullptr);
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), GetSysColorBrush(COLOR_BTNFACE));
  EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), LoadCursorW(nullptr, IDC_HAND));
  HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(SetCursor(hand), LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(SetClassLongPtrW(hwnd, GCLP_HCURSOR, 0), reinterpret_cast<ULONG_PTR>(LoadCursorW(nullptr, IDC_ARROW)));
  EXPECT_EQ(GetClassLongPtrW(hwnd, GCLP_HCURSOR), 0u);
  SetClassLongPtrW(hwnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(LoadCursorW(nullptr, IDC_ARROW)));
  DestroyWindow(hwnd);
}

TEST_F(UserWindows, MinimisedWindowIsIconicAndErasesItsIcon) {
  HWND hwnd = CreateWindowExW(0, RecorderClass(), u"mini", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                              300, 200, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(hwnd, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(hwnd));
  Recorder::Get().Take();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(Recorder::Get().MessagesOf(hwnd, {WM_ICONERASEBKGND}).size(), 1u);
  auto icon = reinterpret_cast<HICON>(static_cast<uintptr_t>(0x5678));
  EXPECT_EQ(SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), 0);
  EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(icon));
  ShowWindow(hwnd, SW_RESTORE);
  EXPECT_FALSE(IsIconic(hwnd));
  RECT r;
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.right - r.left, 300);
  DestroyWindow(hwnd);
}

}  // namespace
