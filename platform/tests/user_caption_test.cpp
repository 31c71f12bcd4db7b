// The caption's boxes as a user sees and uses them: close, minimise and maximise drawn as the
// style asks and acting on a click, a minimised window shown as its caption bar alone, a
// maximised one filling the work area.
#include "user_test_support.h"

#include "gdi/surface.h"
#include "user/window_internal.h"

#include <winplat_testing/pictures.h>
#include <winplat_testing/windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using namespace user_test;
namespace wt = winplat::testing;

namespace {

constexpr DWORD kRed = 0xC80000;  // the client's paint, as the surface holds it (0xRRGGBB)

std::atomic<UINT> lastSizeKind{~0u};

// Paints its client red; notes the kind of each WM_SIZE.
LRESULT CALLBACK CaptionTestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) lastSizeKind = static_cast<UINT>(wParam);
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
    FillRect(dc, &r, red);
    DeleteObject(red);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

const WCHAR* CaptionTestClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = CaptionTestProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = u"CaptionTest";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  return u"CaptionTest";
}

DWORD Surface(COLORREF c) {
  return (static_cast<DWORD>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// One run of equal hit-test codes along a row of the window, in window coordinates.
struct HitRun {
  LRESULT hit;
  LONG left, right;
};

std::vector<HitRun> HitRuns(HWND hwnd, LONG y) {
  RECT r;
  GetWindowRect(hwnd, &r);
  std::vector<HitRun> runs;
  for (LONG x = r.left; x < r.right; ++x) {
    const LRESULT hit = SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, r.top + y));
    if (!runs.empty() && runs.back().hit == hit)
      runs.back().right = x - r.left + 1;
    else
      runs.push_back({hit, x - r.left, x - r.left + 1});
  }
  return runs;
}

std::vector<LRESULT> Codes(const std::vector<HitRun>& runs) {
  std::vector<LRESULT> codes;
  for (const HitRun& run : runs) codes.push_back(run.hit);
  return codes;
}

const HitRun* RunOf(const std::vector<HitRun>& runs, LRESULT hit) {
  for (const HitRun& run : runs)
    if (run.hit == hit) return &run;
  return nullptr;
}

// The middle row of the caption bar, in window coordinates.
LONG CaptionRow(DWORD style, DWORD exStyle) {
  const LONG frame = (style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME)
                     : (exStyle & WS_EX_DLGMODALFRAME) || (style & WS_DLGFRAME)
                         ? GetSystemMetrics(SM_CXDLGFRAME)
                         : GetSystemMetrics(SM_CXBORDER);
  return frame + GetSystemMetrics(SM_CYCAPTION) / 2;
}

// Pixels of the colour in the box's columns, down the caption bar.
int InkIn(HWND hwnd, const HitRun& box, LONG row, COLORREF ink) {
  auto picture = winplat::user::CaptureWindow(hwnd);
  int count = 0;
  for (LONG y = row - 8; y < row + 8; ++y)
    for (LONG x = box.left; x < box.right; ++x) count += picture->Row(y)[x] == Surface(ink);
  return count;
}

POINT ScreenPoint(HWND hwnd, const HitRun& box, LONG row) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return {r.left + (box.left + box.right) / 2, r.top + row};
}

void ClickAt(HWND hwnd, POINT p) {
  wt::MoveTo(p);
  wt::PressAt(p);
  wt::ReleaseAt(p);
  wt::WaitIdle(hwnd);
}

class UserCaption : public ::testing::Test {
 protected:
  // A window of the style on a UI thread of its own, with a child that paints its client.
  HWND Open(DWORD style, DWORD exStyle = 0) {
    std::atomic<HWND> made{nullptr};
    ui_ = std::make_unique<UiThread>([&] {
      HWND top = CreateWindowExW(exStyle, CaptionTestClass(), u"Caption boxes of a window",
                                 style | WS_VISIBLE, 300, 200, 420, 260, nullptr, nullptr,
                                 nullptr, nullptr);
      CreateWindowExW(0, CaptionTestClass(), u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 60, top,
                      nullptr, nullptr, nullptr);
      made = top;
    });
    HWND top = made;
    if (top) wt::WaitIdle(top);
    return top;
  }
  void TearDown() override { ui_.reset(); }

  std::unique_ptr<UiThread> ui_;
};

struct BoxesCase {
  const char* name;
  DWORD style;
  std::vector<LRESULT> codes;  // along the caption bar's middle row, left to right
  bool maximiseEnabled;
};

class CaptionBoxes : public UserCaption, public ::testing::WithParamInterface<BoxesCase> {};

// The boxes a style asks for are drawn where they act: black glyphs, grey for a box shown only
// because its partner was asked for.
TEST_P(CaptionBoxes, AreDrawnWhereTheyAreHit) {
  const BoxesCase& c = GetParam();
  HWND hwnd = Open(c.style);
  ASSERT_NE(hwnd, nullptr);
  const LONG row = CaptionRow(c.style, 0);
  const std::vector<HitRun> runs = HitRuns(hwnd, row);
  std::vector<LRESULT> expected = {HTBORDER};
  expected.insert(expected.end(), c.codes.begin(), c.codes.end());
  expected.push_back(HTBORDER);
  EXPECT_EQ(Codes(runs), expected);
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT), grey = GetSysColor(COLOR_GRAYTEXT);
  if (const HitRun* close = RunOf(runs, HTCLOSE)) {
    EXPECT_GT(InkIn(hwnd, *close, row, ink), 10);
  }
  if (const HitRun* minimise = RunOf(runs, HTMINBUTTON)) {
    EXPECT_GT(InkIn(hwnd, *minimise, row, ink), 10);
    const HitRun* maximise = RunOf(runs, HTMAXBUTTON);
    ASSERT_NE(maximise, nullptr);
    EXPECT_GT(InkIn(hwnd, *maximise, row, c.maximiseEnabled ? ink : grey), 10);
    EXPECT_EQ(InkIn(hwnd, *maximise, row, c.maximiseEnabled ? grey : ink), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    UserCaption, CaptionBoxes,
    ::testing::Values(
        BoxesCase{"CloseOnly", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_BORDER,
                  {HTSYSMENU, HTCAPTION, HTCLOSE, HTCAPTION}, false},
        BoxesCase{"MinimiseBox", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                  {HTSYSMENU, HTCAPTION, HTMINBUTTON, HTMAXBUTTON, HTCAPTION, HTCLOSE, HTCAPTION},
                  false},
        BoxesCase{"BothBoxes", WS_OVERLAPPEDWINDOW,
                  {HTSYSMENU, HTCAPTION, HTMINBUTTON, HTMAXBUTTON, HTCAPTION, HTCLOSE, HTCAPTION},
                  true},
        BoxesCase{"NoWindowMenu", WS_POPUP | WS_CAPTION | WS_MINIMIZEBOX, {HTCAPTION}, false}),
    [](const ::testing::TestParamInfo<BoxesCase>& param) { return std::string(param.param.name); });

// The minimise box minimises; the minimised window is its caption bar, the restore box in the
// minimise box's place, and a click on it brings the window back where it was. The maximise
// box the style did not ask for does nothing.
TEST_F(UserCaption, TheMinimiseBoxMinimisesAndTheMinimisedBarRestores) {
  const DWORD style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  HWND hwnd = Open(style, WS_EX_DLGMODALFRAME);
  ASSERT_NE(hwnd, nullptr);
  RECT before;
  GetWindowRect(hwnd, &before);
  const LONG row = CaptionRow(style, WS_EX_DLGMODALFRAME);
  std::vector<HitRun> runs = HitRuns(hwnd, row);
  const HitRun* maximise = RunOf(runs, HTMAXBUTTON);
  ASSERT_NE(maximise, nullptr);
  ClickAt(hwnd, ScreenPoint(hwnd, *maximise, row));
  EXPECT_FALSE(IsZoomed(hwnd));
  RECT now;
  GetWindowRect(hwnd, &now);
  EXPECT_TRUE(EqualRect(&now, &before));

  const HitRun* minimise = RunOf(runs, HTMINBUTTON);
  ASSERT_NE(minimise, nullptr);
  ClickAt(hwnd, ScreenPoint(hwnd, *minimise, row));
  ASSERT_TRUE(IsIconic(hwnd));
  EXPECT_EQ(lastSizeKind.load(), static_cast<UINT>(SIZE_MINIMIZED));
  GetWindowRect(hwnd, &now);
  EXPECT_EQ(now.right - now.left, GetSystemMetrics(SM_CXMINIMIZED));
  EXPECT_EQ(now.bottom - now.top, GetSystemMetrics(SM_CYMINIMIZED));
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_TRUE(IsRectEmpty(&client)) << "a minimised window has no client area";
  ASSERT_TRUE(wt::WaitIdle(hwnd));
  EXPECT_TRUE(wt::SaveWindowPng(hwnd, wt::TestPicturePath("caption_minimised.png").string()));

  // The bar: the caption colour, the title's ink, the boxes; nothing of the client or child.
  auto picture = winplat::user::CaptureWindow(hwnd);
  int red = 0, caption = 0, text = 0;
  for (LONG y = 0; y < picture->height; ++y)
    for (LONG x = 0; x < picture->width; ++x) {
      const DWORD p = picture->Row(y)[x];
      red += p == kRed;
      caption += p == Surface(GetSysColor(COLOR_ACTIVECAPTION)) ||
                 p == Surface(GetSysColor(COLOR_INACTIVECAPTION));
      text += p == Surface(GetSysColor(COLOR_CAPTIONTEXT)) ||
              p == Surface(GetSysColor(COLOR_INACTIVECAPTIONTEXT));
    }
  EXPECT_EQ(red, 0);
  EXPECT_GT(caption, picture->width * 8);
  EXPECT_GT(text, 20) << "the title";

  runs = HitRuns(hwnd, picture->height / 2);
  EXPECT_EQ(Codes(runs),
            (std::vector<LRESULT>{HTCAPTION, HTSYSMENU, HTCAPTION, HTMINBUTTON, HTMAXBUTTON,
                                  HTCAPTION, HTCLOSE, HTCAPTION}));
  const HitRun* restore = RunOf(runs, HTMINBUTTON);
  ASSERT_NE(restore, nullptr);
  EXPECT_GT(InkIn(hwnd, *restore, picture->height / 2, GetSysColor(COLOR_BTNTEXT)), 10);
  ClickAt(hwnd, ScreenPoint(hwnd, *restore, picture->height / 2));
  EXPECT_FALSE(IsIconic(hwnd));
  EXPECT_EQ(lastSizeKind.load(), static_cast<UINT>(SIZE_RESTORED));
  GetWindowRect(hwnd, &now);
  EXPECT_TRUE(EqualRect(&now, &before));
  ASSERT_TRUE(wt::WaitIdle(hwnd));
  picture = winplat::user::CaptureWindow(hwnd);
  RECT child;
  GetWindowRect(GetWindow(hwnd, GW_CHILD), &child);
  EXPECT_EQ(picture->Row(child.top - before.top + 5)[child.left - before.left + 5], kRed)
      << "the child shows again";
}

// The maximise box fills the work area with the window's client, the frame beyond its edges;
// the box then restores. A double click on the bar does the same.
TEST_F(UserCaption, TheMaximiseBoxMaximisesAndRestores) {
  HWND hwnd = Open(WS_OVERLAPPEDWINDOW);
  ASSERT_NE(hwnd, nullptr);
  RECT before, area;
  GetWindowRect(hwnd, &before);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
  const LONG row = CaptionRow(WS_OVERLAPPEDWINDOW, 0);
  for (bool doubleClick : {false, true}) {
    SCOPED_TRACE(doubleClick ? "double click on the bar" : "maximise box");
    auto act = [&] {
      const std::vector<HitRun> runs = HitRuns(hwnd, row);
      if (doubleClick) {
        const HitRun* bar = RunOf(runs, HTCAPTION);
        ASSERT_NE(bar, nullptr);
        RECT r;
        GetWindowRect(hwnd, &r);
        const POINT p{r.left + bar->left + 40, r.top + row};
        wt::MoveTo(p);
        wt::PressAt(p);
        wt::ReleaseAt(p);
        wt::PressAt(p);
        wt::ReleaseAt(p);
        wt::WaitIdle(hwnd);
      } else {
        const HitRun* maximise = RunOf(runs, HTMAXBUTTON);
        ASSERT_NE(maximise, nullptr);
        ClickAt(hwnd, ScreenPoint(hwnd, *maximise, row));
      }
    };
    ASSERT_NO_FATAL_FAILURE(act());
    ASSERT_TRUE(IsZoomed(hwnd));
    EXPECT_EQ(lastSizeKind.load(), static_cast<UINT>(SIZE_MAXIMIZED));
    RECT window;
    GetWindowRect(hwnd, &window);
    const LONG frame = GetSystemMetrics(SM_CXFRAME);
    EXPECT_EQ(window.left, area.left - frame);
    EXPECT_EQ(window.right, area.right + frame);
    EXPECT_EQ(window.bottom, area.bottom + frame);
    ASSERT_NO_FATAL_FAILURE(act());
    EXPECT_FALSE(IsZoomed(hwnd));
    GetWindowRect(hwnd, &window);
    EXPECT_TRUE(EqualRect(&window, &before));
  }
}

// Minimised from maximised, the window comes back maximised.
TEST_F(UserCaption, AMaximisedWindowRestoresFromMinimisedToMaximised) {
  HWND hwnd = Open(WS_OVERLAPPEDWINDOW);
  ASSERT_NE(hwnd, nullptr);
  RECT before;
  GetWindowRect(hwnd, &before);
  ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  RECT maximised;
  GetWindowRect(hwnd, &maximised);
  ShowWindow(hwnd, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(hwnd));
  ShowWindow(hwnd, SW_RESTORE);
  EXPECT_TRUE(IsZoomed(hwnd));
  RECT now;
  GetWindowRect(hwnd, &now);
  EXPECT_TRUE(EqualRect(&now, &maximised));
  ShowWindow(hwnd, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(hwnd));
  GetWindowRect(hwnd, &now);
  EXPECT_TRUE(EqualRect(&now, &before));
}

}  // namespace
