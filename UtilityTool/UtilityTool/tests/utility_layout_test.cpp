// The main dialog as a user sees it: every main item's columns whole in its parameter list, in
// User and in Service mode, with room for the list's vertical scroll bar; the title bar's
// minimise box, and the dialog minimised and restored.
#include <windows.h>
#include <wide_string.h>
#include <commctrl.h>
#include <winplat_testing/pictures.h>
#include <winplat_testing/window_reads.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "utility_dialog_fixture.h"

namespace {

using namespace utility_test;

// The width of the text in the list's font.
int TextWidth(HWND list, const WideString& text) {
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  SIZE size = {};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  return size.cx;
}

// Checks the list of the main item shown: the columns side by side fit the list's client
// width beside a vertical scroll bar, so no horizontal one is needed, and each heading and
// cell fits its column (the list keeps 6 pixels either side of a text).
void ExpectColumnsWhole(HWND dialog, const WideString& item) {
  SCOPED_TRACE(testing::Message() << "main item " << std::string(item.begin(), item.end()));
  HWND list = wt::FindControl(dialog, IDC_SUB_ITEM_LIST);
  ASSERT_TRUE(wt::WaitIdle(list, WaitMs()));
  const std::vector<int> widths = wt::ListColumnWidths(list);
  RECT client;
  GetClientRect(list, &client);
  LONG room = client.right;
  if (GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) room += GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL);
  EXPECT_LE(std::accumulate(widths.begin(), widths.end(), 0) + GetSystemMetrics(SM_CXVSCROLL),
            room);
  const std::vector<WideString> headings = wt::ListHeadings(list);
  ASSERT_EQ(headings.size(), widths.size());
  for (size_t column = 0; column < widths.size(); ++column) {
    EXPECT_LE(TextWidth(list, headings[column]) + 12, widths[column])
        << "heading " << std::string(headings[column].begin(), headings[column].end());
    for (int row = 0; row < wt::ListRowCount(list); ++row) {
      const WideString cell = wt::ListCellText(list, row, static_cast<int>(column));
      EXPECT_LE(TextWidth(list, cell) + 12, widths[column])
          << "row " << row << " column " << column;
    }
  }
}

class UtilityLayout : public UtilityDialogTest {
 protected:
  // Selects every main item of the tree in turn and checks its list; saves the pictures of
  // the lists with the longest texts.
  void ShowEveryMainItem(HWND dialog, const std::string& mode) {
    const std::vector<wt::TreeItemInfo> items =
        wt::ReadTreeItems(wt::FindControl(dialog, IDC_MAIN_ITEM_TREE));
    ASSERT_FALSE(items.empty());
    for (const wt::TreeItemInfo& item : items) {
      ASSERT_TRUE(Select(dialog, item.text.c_str()));
      ExpectColumnsWhole(dialog, item.text);
      if (item.text == TEXT("Option") || item.text == TEXT("Card Type Config")) {
        std::string name = "utility-" + mode + "-" + std::string(item.text.begin(), item.text.end());
        std::replace(name.begin(), name.end(), ' ', '-');
        EXPECT_TRUE(wt::SaveWindowPng(dialog, wt::TestPicturePath(name + ".png").string()));
      }
    }
  }
};

TEST_F(UtilityLayout, EveryMainItemShowsItsColumnsWholeInUserMode) {
  ASSERT_TRUE(Attach(28));
  HWND dialog = Open(TEXT("V820"));
  ASSERT_TRUE(WaitForRead(dialog));
  ASSERT_NO_FATAL_FAILURE(ShowEveryMainItem(dialog, "user"));
}

TEST_F(UtilityLayout, EveryMainItemShowsItsColumnsWholeInServiceMode) {
  ASSERT_TRUE(Attach(28));
  HWND dialog = Open(TEXT("V820"));
  ASSERT_TRUE(WaitForRead(dialog));
  ASSERT_TRUE(EnterServiceMode(dialog, TEXT("000000")));
  ASSERT_NO_FATAL_FAILURE(ShowEveryMainItem(dialog, "service"));
}

// The screen point on the middle row of the dialog's caption bar where the frame answers
// `hit`; {0, 0} when it answers it nowhere.
POINT CaptionPoint(HWND dialog, LRESULT hit) {
  RECT r;
  GetWindowRect(dialog, &r);
  RECT client;
  GetClientRect(dialog, &client);
  POINT origin{0, 0};
  ClientToScreen(dialog, &origin);
  // Above the client area, or the middle of a minimised window (which has none).
  const LONG y = IsIconic(dialog) ? (r.top + r.bottom) / 2 : (r.top + origin.y) / 2;
  for (LONG x = r.right - 1; x >= r.left; --x)
    if (SendMessageW(dialog, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == hit) return {x - 3, y};
  return {0, 0};
}

void ClickAt(HWND dialog, POINT p) {
  wt::MoveTo(p);
  wt::PressAt(p);
  wt::ReleaseAt(p);
  wt::WaitIdle(dialog, WaitMs());
}

TEST_F(UtilityLayout, TheMinimiseBoxMinimisesTheDialogAndItsBarRestoresIt) {
  ASSERT_TRUE(Attach(28));
  HWND dialog = Open(TEXT("V820"));
  ASSERT_TRUE(WaitForRead(dialog));
  RECT before;
  GetWindowRect(dialog, &before);
  const POINT minimise = CaptionPoint(dialog, HTMINBUTTON);
  ASSERT_NE(minimise.x, 0) << "the title bar has a minimise box";
  ClickAt(dialog, minimise);
  ASSERT_TRUE(IsIconic(dialog));
  RECT bar;
  GetWindowRect(dialog, &bar);
  EXPECT_EQ(bar.right - bar.left, GetSystemMetrics(SM_CXMINIMIZED));
  EXPECT_EQ(bar.bottom - bar.top, GetSystemMetrics(SM_CYMINIMIZED));
  EXPECT_TRUE(wt::SaveWindowPng(dialog, wt::TestPicturePath("utility-minimised.png").string()));
  // The restore box stands where the minimise box stood.
  const POINT restore = CaptionPoint(dialog, HTMINBUTTON);
  ASSERT_NE(restore.x, 0);
  ClickAt(dialog, restore);
  EXPECT_FALSE(IsIconic(dialog));
  RECT now;
  GetWindowRect(dialog, &now);
  EXPECT_TRUE(EqualRect(&now, &before));
  EXPECT_TRUE(wt::SaveWindowPng(dialog, wt::TestPicturePath("utility-restored.png").string()));
}

}  // namespace
