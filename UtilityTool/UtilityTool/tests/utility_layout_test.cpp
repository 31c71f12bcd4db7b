// The main dialog's parameter list as a user sees it: every main item's columns whole, in
// User and in Service mode, with room for the list's vertical scroll bar.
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
int TextWidth(HWND list, const std::u16string& text) {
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
void ExpectColumnsWhole(HWND dialog, const std::u16string& item) {
  SCOPED_TRACE(testing::Message() << "main item " << std::string(item.begin(), item.end()));
  HWND list = wt::FindControl(dialog, IDC_SUB_ITEM_LIST);
  ASSERT_TRUE(wt::WaitIdle(list, kReadWaitMs));
  const std::vector<int> widths = wt::ListColumnWidths(list);
  RECT client;
  GetClientRect(list, &client);
  LONG room = client.right;
  if (GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) room += GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL);
  EXPECT_LE(std::accumulate(widths.begin(), widths.end(), 0) + GetSystemMetrics(SM_CXVSCROLL),
            room);
  const std::vector<std::u16string> headings = wt::ListHeadings(list);
  ASSERT_EQ(headings.size(), widths.size());
  for (size_t column = 0; column < widths.size(); ++column) {
    EXPECT_LE(TextWidth(list, headings[column]) + 12, widths[column])
        << "heading " << std::string(headings[column].begin(), headings[column].end());
    for (int row = 0; row < wt::ListRowCount(list); ++row) {
      const std::u16string cell = wt::ListCellText(list, row, static_cast<int>(column));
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
      if (item.text == u"Option" || item.text == u"Card Type Config") {
        std::string name = "utility-" + mode + "-" + std::string(item.text.begin(), item.text.end());
        std::replace(name.begin(), name.end(), ' ', '-');
        EXPECT_TRUE(wt::SaveWindowPng(dialog, wt::TestPicturePath(name + ".png").string()));
      }
    }
  }
};

TEST_F(UtilityLayout, EveryMainItemShowsItsColumnsWholeInBothModes) {
  Attach("127.0.23.40", 28);
  HWND dialog = Open(u"V820");
  ASSERT_TRUE(WaitForRead(dialog));
  ASSERT_NO_FATAL_FAILURE(ShowEveryMainItem(dialog, "user"));
  ASSERT_TRUE(EnterServiceMode(dialog, u"000000"));
  ASSERT_NO_FATAL_FAILURE(ShowEveryMainItem(dialog, "service"));
}

}  // namespace
