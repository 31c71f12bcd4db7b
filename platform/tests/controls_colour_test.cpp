// The colours a dialog answers WM_CTLCOLORSTATIC with, as the controls that ask for them draw:
// a group box's caption in the text colour, its area in the brush; its frame stays the
// system's. Check boxes and radio buttons draw their label and mark in the text colour on the
// brush.
#include "dialogs/dialog_harness.h"

#include <gtest/gtest.h>

#include <winplat/gdi.h>

using namespace dialog_test;
using namespace winplat::testing;

namespace {

constexpr COLORREF kInk = RGB(200, 0, 0);
constexpr COLORREF kPaper = RGB(255, 255, 0);

INT_PTR CALLBACK ColouredProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  static HBRUSH paper = CreateSolidBrush(kPaper);
  const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
  if (message == WM_CTLCOLORSTATIC && (id == IDC_SPEED || id == IDC_SHOW || id == IDC_FAST)) {
    SetTextColor(reinterpret_cast<HDC>(wParam), kInk);
    SetBkColor(reinterpret_cast<HDC>(wParam), kPaper);
    return reinterpret_cast<INT_PTR>(paper);
  }
  return ControlsProc(dialog, message, wParam, lParam);
}

// Text is smoothed: the ink shows as pixels far redder than they are green.
int RedPixels(HDC dc, const RECT& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      if (c != CLR_INVALID && GetRValue(c) > 120 && GetRValue(c) > GetGValue(c) + 80) ++n;
    }
  return n;
}

int PixelsOf(HDC dc, const RECT& r, COLORREF colour) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (GetPixel(dc, x, y) == colour) ++n;
  return n;
}

TEST(ControlColours, GroupBoxDrawsInWhatTheParentAnswers) {
  ModalRun run(IDD_CONTROLS, ColouredProc);
  HWND dialog = run.Wait(u"Controls");
  ASSERT_NE(dialog, nullptr);
  HWND group = GetDlgItem(dialog, IDC_SPEED);
  InvalidateRect(group, nullptr, TRUE);
  WaitIdle(dialog);

  HDC dc = GetDC(group);
  ASSERT_NE(dc, nullptr);
  RECT r;
  GetClientRect(group, &r);
  // The caption "Speed" sits on the top edge, from a few pixels in.
  const RECT caption{r.left + 6, r.top, r.left + 50, r.top + 14};
  EXPECT_GT(RedPixels(dc, caption), 10);
  EXPECT_GT(PixelsOf(dc, caption, kPaper), 10);
  // Inside the frame: the brush, under the radio buttons' own areas.
  const RECT corner{r.right - 8, r.bottom - 8, r.right - 3, r.bottom - 3};
  EXPECT_EQ(PixelsOf(dc, corner, kPaper), 25);
  // The frame line is not in the text colour.
  EXPECT_EQ(RedPixels(dc, {r.left, r.top + 10, r.left + 2, r.bottom}), 0);
  ReleaseDC(group, dc);
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  run.Join();
  Log::Get().Take();
}

TEST(ControlColours, CheckBoxAndRadioButtonDrawInWhatTheParentAnswers) {
  ModalRun run(IDD_CONTROLS, ColouredProc);
  HWND dialog = run.Wait(u"Controls");
  ASSERT_NE(dialog, nullptr);
  for (int id : {IDC_SHOW, IDC_FAST}) {
    SCOPED_TRACE(id);
    HWND button = GetDlgItem(dialog, id);
    SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
    InvalidateRect(button, nullptr, TRUE);
    WaitIdle(dialog);
    HDC dc = GetDC(button);
    ASSERT_NE(dc, nullptr);
    RECT r;
    GetClientRect(button, &r);
    // A 13-pixel mark at the left, centred in the height; the label beside it.
    const int top = (r.bottom - 13) / 2;
    EXPECT_GT(RedPixels(dc, {r.left + 2, top + 2, r.left + 11, top + 11}), 3);
    const RECT label{r.left + 16, r.top, r.right, r.bottom};
    EXPECT_GT(RedPixels(dc, label), 10);
    EXPECT_GT(PixelsOf(dc, label, kPaper), 100);
    ReleaseDC(button, dc);
  }
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  run.Join();
  Log::Get().Take();
}

}  // namespace
