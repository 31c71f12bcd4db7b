// The SysLink of the test dialog: a click on a link sends NM_CLICK with its NMLINK, a click
// beside the links nothing, Enter on the focused link NM_RETURN; and a picture of the dialog
// with every common control, with what each shows checked through the dialog's DC.
#include "commctrl_support/commctrl_harness.h"
#include "winplat_testing/pictures.h"

#include <filesystem>

using namespace commctrl_test;
using namespace winplat::testing;

namespace {

class Link : public CommonDialog {
 protected:
  HWND link() const { return Item(IDC_LINK); }
  // A client point over link `index`, found by asking the control point by point.
  bool PointOf(int index, POINT* out) {
    RECT r;
    GetClientRect(link(), &r);
    for (int y = 1; y < r.bottom; y += 2)
      for (int x = 1; x < r.right; x += 2) {
        LHITTESTINFO hit{};
        hit.pt = {x, y};
        if (SendMessageW(link(), LM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) && hit.item.iLink == index) {
          *out = {x + 4, y + 2};
          return true;
        }
      }
    return false;
  }
};

TEST_F(Link, ClicksOnLinksSendNmClickWithTheLink) {
  POINT first{}, second{};
  ASSERT_TRUE(PointOf(0, &first));
  ASSERT_TRUE(PointOf(1, &second));
  struct Case {
    const char* name;
    POINT at;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"plain text", {2, 4}, {}},
      {"first link", first, {"1022 NM_CLICK 0  "}},
      {"second link", second, {"1022 NM_CLICK 1 help https://example.invalid/help"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClickAt(link(), c.at);
    EXPECT_EQ(TakeOf(IDC_LINK), c.expected);
  }
  // The last link clicked has the focus: Enter sends NM_RETURN for it, not the dialog's OK.
  ASSERT_EQ(FocusOf(dialog_), link());
  SendKey(VK_RETURN);
  EXPECT_EQ(TakeOf(IDC_LINK), std::vector<std::string>{"1022 NM_RETURN 1 help https://example.invalid/help"});
  EXPECT_TRUE(IsWindow(dialog_));
}

TEST_F(Link, MarkupIsShownWithoutItsTags) {
  EXPECT_EQ(Narrow(WindowText(link())),
            "Forgot it? <a>Change Password</a> or <a id=\"help\" href=\"https://example.invalid/help\">read the help</a>.");
  SetWindowTextW(link(), u"<a>Change Password</a>");
  POINT at{};
  ASSERT_TRUE(PointOf(0, &at));
  EXPECT_FALSE(PointOf(1, &at));
  // An unclosed tag is plain text.
  SetWindowTextW(link(), u"<a>open");
  EXPECT_FALSE(PointOf(0, &at));
}

int DarkPixels(HDC dc, const RECT& r) {
  int dark = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      if (c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 200) ++dark;
    }
  return dark;
}

int PixelsOf(HDC dc, const RECT& r, COLORREF colour) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (GetPixel(dc, x, y) == colour) ++n;
  return n;
}

RECT RectInParent(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST_F(Link, PictureShowsEveryControl) {
  ASSERT_TRUE(MoveTrackbar(Item(IDC_LEVEL), 8));
  PressUpDown(Item(IDC_SPIN), true);
  ASSERT_TRUE(SelectTreeItem(Item(IDC_TREE), u"Card Type Config"));
  const std::string path = winplat::testing::TestPicturePath("commctrl_dialog.png").string();
  ASSERT_TRUE(SaveWindowPng(dialog_, path));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);

  HDC dc = GetDC(dialog_);
  ASSERT_NE(dc, nullptr);
  // The tree's selected row is highlighted, its texts are drawn; the link is in its colour;
  // the progress bar is filled to 4 of 10 and no further.
  const RECT tree = RectInParent(Item(IDC_TREE));
  EXPECT_GT(PixelsOf(dc, tree, GetSysColor(COLOR_HIGHLIGHT)), 100);
  EXPECT_GT(DarkPixels(dc, tree), 100);
  EXPECT_GT(PixelsOf(dc, RectInParent(Item(IDC_LINK)), GetSysColor(COLOR_HOTLIGHT)), 20);
  const RECT progress = RectInParent(Item(IDC_PROGRESS));
  const int width = progress.right - progress.left;
  const RECT done{progress.left + 3, progress.top + 3, progress.left + width * 3 / 10, progress.bottom - 3};
  const RECT todo{progress.left + width / 2, progress.top + 3, progress.right - 3, progress.bottom - 3};
  EXPECT_GT(PixelsOf(dc, done, GetSysColor(COLOR_HIGHLIGHT)), 10);
  EXPECT_EQ(PixelsOf(dc, todo, GetSysColor(COLOR_HIGHLIGHT)), 0);
  EXPECT_GT(DarkPixels(dc, RectInParent(Item(IDC_SPIN))), 4);
  ReleaseDC(dialog_, dc);

  // Disabled, they show no selection, no link colour and a grey bar.
  for (int id : {IDC_TREE, IDC_LINK, IDC_PROGRESS, IDC_BRIGHTNESS, IDC_LEVEL, IDC_SPIN, IDC_COPIES})
    EnableWindow(Item(id), FALSE);
  ASSERT_TRUE(
      SaveWindowPng(dialog_, winplat::testing::TestPicturePath("commctrl_disabled.png").string()));
  dc = GetDC(dialog_);
  EXPECT_EQ(PixelsOf(dc, tree, GetSysColor(COLOR_HIGHLIGHT)), 0);
  EXPECT_EQ(PixelsOf(dc, RectInParent(Item(IDC_LINK)), GetSysColor(COLOR_HOTLIGHT)), 0);
  EXPECT_EQ(PixelsOf(dc, done, GetSysColor(COLOR_HIGHLIGHT)), 0);
  EXPECT_GT(PixelsOf(dc, done, GetSysColor(COLOR_GRAYTEXT)), 10);
  ReleaseDC(dialog_, dc);
}

}  // namespace
