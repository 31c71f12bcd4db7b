// Where the list view puts its rows, cells and header, what its hit tests find, column widths
// sized to their content in the list's font, and scrolling by messages, bars and wheel.
#include "listview_harness.h"

#include <gtest/gtest.h>

#include <string>

using namespace listview_test;
using namespace winplat::testing;

namespace {

// The message takes the wanted part of the row in `left` and then overwrites the whole rectangle,
// so the code has to be set before each call.
RECT ItemRect(HWND list, int row, int code) {
  RECT r{};
  r.left = code;
  EXPECT_TRUE(SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)));
  return r;
}

// Here `top` carries the column and `left` the part on the way in; both are replaced by
// coordinates.
RECT SubItemRect(HWND list, int row, int column, int code) {
  RECT r{};
  r.top = column;
  r.left = code;
  EXPECT_TRUE(SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)));
  return r;
}

// Works for both hit-test messages. Each must return the same row that it writes to iItem, with -1
// for no row.
LVHITTESTINFO Hit(HWND list, POINT p, UINT message) {
  LVHITTESTINFO info{};
  info.pt = p;
  const auto result = SendMessageW(list, message, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(result, info.iItem);
  return info;
}

// Gives the header's bottom in client coordinates and also checks that the header starts at the
// client origin. It can therefore be called only while the list is not scrolled sideways, since
// the header moves left with the columns.
int HeaderBottom(HWND list) {
  RECT header = ListHeaderRect(list);
  POINT origin{0, 0};
  ClientToScreen(list, &origin);
  EXPECT_EQ(header.top, origin.y);
  EXPECT_EQ(header.left, origin.x);
  return header.bottom - origin.y;
}

// The parameter becomes ListSpec::shown, so the same expectations hold for both ways of filling
// the list.
class ListViewGeometry : public ::testing::TestWithParam<bool> {};

// Filled while shown, or filled hidden and shown afterwards as a dialog's list is.
INSTANTIATE_TEST_SUITE_P(Shown, ListViewGeometry, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "WhileFilled" : "AfterFilling");
                         });

TEST_P(ListViewGeometry, RowsLieUnderTheHeaderAndCellsSideBySide) {
  ListSpec spec;
  spec.shown = GetParam();
  ListHost host(spec);
  HWND list = host.list();
  EXPECT_EQ(ListHeaderItemCount(list), 3);
  // The expected edges below come from these widths: column 1 runs from 120 to 220, column 2 from
  // 220 to 300, and a row ends at 300.
  EXPECT_EQ(ListColumnWidths(list), (std::vector<int>{120, 100, 80}));
  const int headerBottom = HeaderBottom(list);
  EXPECT_GT(headerBottom, 10);

  const RECT bounds0 = ItemRect(list, 0, LVIR_BOUNDS), bounds2 = ItemRect(list, 2, LVIR_BOUNDS);
  const int height = bounds0.bottom - bounds0.top;
  EXPECT_EQ(bounds0.top, headerBottom);
  EXPECT_EQ(bounds2.top, headerBottom + 2 * height);
  EXPECT_EQ(bounds0.left, 0);
  EXPECT_EQ(bounds0.right, 300);
  const RECT label = ItemRect(list, 2, LVIR_LABEL);
  EXPECT_EQ(label.left, 0);
  EXPECT_EQ(label.right, 120);
  // The list has no image list, so the icon part has no width.
  EXPECT_EQ(ItemRect(list, 2, LVIR_ICON).right, ItemRect(list, 2, LVIR_ICON).left);
  // Sub-item 0's bounds are the row's; the others are their columns.
  EXPECT_EQ(SubItemRect(list, 2, 0, LVIR_BOUNDS).right, 300);
  const RECT cell = SubItemRect(list, 2, 2, LVIR_BOUNDS);
  EXPECT_EQ(cell.left, 220);
  EXPECT_EQ(cell.right, 300);
  EXPECT_EQ(cell.top, bounds2.top);

  // The header's items match the columns.
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  RECT item{};
  // The rectangle is in the header's own coordinates. The header sits at the top of the client
  // area, so its bottom can be compared with headerBottom directly.
  ASSERT_TRUE(SendMessageW(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(item.left, 120);
  EXPECT_EQ(item.right, 220);
  EXPECT_EQ(item.bottom, headerBottom);

  struct Case {
    const char* name;
    POINT at;
    UINT message;
    int item, subItem;
    UINT flags;
  };
  const int mid = bounds2.top + height / 2;
  // With the default full-row selection, x = 250 lies in column 2 and x = 350 is past the last
  // edge at 300. Rows 0 to 3 end at 4 * height below the header, so 5 * height is under them all.
  const Case cases[] = {
      {"label", {50, mid}, LVM_HITTEST, 2, 0, LVHT_ONITEMLABEL},
      {"sub-item, full row", {250, mid}, LVM_HITTEST, 2, 0, LVHT_ONITEMLABEL},
      {"sub-item cell", {250, mid}, LVM_SUBITEMHITTEST, 2, 2, LVHT_ONITEMLABEL},
      {"right of the columns", {350, mid}, LVM_SUBITEMHITTEST, -1, -1, LVHT_NOWHERE},
      {"below the rows", {50, bounds0.top + 5 * height}, LVM_SUBITEMHITTEST, -1, 0, LVHT_NOWHERE},
      {"over the header", {50, 2}, LVM_HITTEST, -1, 0, LVHT_ABOVE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LVHITTESTINFO info = Hit(list, c.at, c.message);
    EXPECT_EQ(info.iItem, c.item);
    EXPECT_EQ(info.iSubItem, c.subItem);
    EXPECT_EQ(info.flags, c.flags);
  }
  // Without full-row selection only the label is the item.
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, 0);
  // The same point in column 2 no longer counts as the item for LVM_HITTEST, while
  // LVM_SUBITEMHITTEST still finds its row.
  EXPECT_EQ(Hit(list, {250, mid}, LVM_HITTEST).iItem, -1);
  EXPECT_EQ(Hit(list, {250, mid}, LVM_SUBITEMHITTEST).iItem, 2);
}

TEST(ListViewSizing, AutoSizeMeasuresTheTextInTheListsFont) {
  ListSpec spec;
  // 40 pixels is too narrow for the longer texts, so the sizing has to widen those columns and
  // cannot pass by leaving them alone.
  spec.columns = {{u"Item", 40}, {u"A much longer caption", 40}, {u"U", 40}};
  ListHost host(spec);
  HWND list = host.list();
  LVITEMW text{};
  // Goes into row 1 only and is much longer than the other labels in column 0, so this one text
  // decides the automatic width.
  std::u16string wide = u"Temperature of the heater";
  text.iSubItem = 0;
  text.pszText = wide.data();
  SendMessageW(list, LVM_SETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&text));

  // Measures with the font selected into a DC of the list. The old font goes back before the DC is
  // released, so the DC does not keep hold of a font that is deleted later.
  auto measure = [&](HFONT font, const std::u16string& s) {
    HDC dc = GetDC(list);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    return static_cast<int>(size.cx);
  };
  // Zeroed first, so the face name copied in below is followed by a terminating null.
  LOGFONTW big{};
  big.lfHeight = -24;
  std::u16string face = u"Arial";
  std::copy(face.begin(), face.end(), big.lfFaceName);
  HFONT large = CreateFontIndirectW(&big);
  // Carries the width over from the first font to the second: the larger font must give a wider
  // column, which fails if the list keeps measuring in the old one.
  int previous = 0;
  for (HFONT font : {static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), large}) {
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(LVSCW_AUTOSIZE, 0));
    const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
    // The column needs some padding round the text, but the exact amount is left open between 6
    // and 16 pixels.
    EXPECT_GE(width, measure(font, wide) + 6);
    EXPECT_LE(width, measure(font, wide) + 16);
    EXPECT_GT(width, previous);
    previous = width;
    // The header's caption is wider than the cells "N.1"; the last column fills the view.
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
    EXPECT_GE(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), measure(font, spec.columns[1].first) + 6);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
    RECT client;
    GetClientRect(list, &client);
    const auto widths = ListColumnWidths(list);
    // The least width of the last column: the wider of its caption "U" and a cell such as "0.2",
    // plus 12 for padding.
    const int content = std::max(measure(font, u"U"), measure(font, u"0.2")) + 12;
    // The column takes what the other two leave of the client width, but never less than its
    // content when they leave too little.
    EXPECT_EQ(widths[2], std::max<int>(client.right - widths[0] - widths[1], content));
    // The header follows.
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    SendMessageW(header, HDM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.cxy, width);
  }
  // The list gets the stock font back before the large one is deleted, so it is not left with a
  // deleted font.
  SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  DeleteObject(large);
}

TEST(ListViewScrolling, ScrollsByMessagesBarsAndWheel) {
  ListSpec spec;
  // 40 rows do not fit into a height of 150, nor do three columns of 200 into the default width of
  // 480, so both bars are needed.
  spec.rows = 40;
  spec.columns = {{u"Item", 200}, {u"Status", 200}, {u"Units", 200}};
  spec.height = 150;
  ListHost host(spec);
  HWND list = host.list();
  const DWORD style = static_cast<DWORD>(GetWindowLongW(list, GWL_STYLE));
  EXPECT_TRUE(style & WS_VSCROLL);
  EXPECT_TRUE(style & WS_HSCROLL);
  RECT client;
  GetClientRect(list, &client);
  const int height = ItemRect(list, 0, LVIR_BOUNDS).bottom - ItemRect(list, 0, LVIR_BOUNDS).top;
  const int page = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
  // The integer division drops a partly visible row at the bottom; only whole rows count towards a
  // page.
  EXPECT_EQ(page, (client.bottom - HeaderBottom(list)) / height);
  auto top = [&] { return static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0)); };

  SendMessageW(list, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(top(), 1);
  EXPECT_EQ(ItemRect(list, 1, LVIR_BOUNDS).top, HeaderBottom(list));
  SendMessageW(list, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(top(), 1 + page);
  SendMessageW(list, WM_VSCROLL, SB_BOTTOM, 0);
  // Scrolling stops with the last row at the bottom, so the highest top index is 40 - page.
  EXPECT_EQ(top(), 40 - page);
  // The position is in rows and travels in the high word of wParam.
  SendMessageW(list, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5), 0);
  EXPECT_EQ(top(), 5);
  SendMessageW(list, LVM_ENSUREVISIBLE, 30, FALSE);
  // Scrolls only as far as needed: row 30 becomes the last whole row, so the top is 30 - (page -
  // 1). A row above the view, like row 2 next, becomes the top one.
  EXPECT_EQ(top(), 30 - page + 1);
  SendMessageW(list, LVM_ENSUREVISIBLE, 2, FALSE);
  EXPECT_EQ(top(), 2);
  // A delta of -120 is one notch towards the user, which moves three rows down, from 2 to 5.
  SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(top(), 5);

  // A click on the bar's lower arrow, through the input path.
  RECT window;
  GetWindowRect(list, &window);
  POINT origin{0, 0};
  ClientToScreen(list, &origin);
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  // The bar lies outside the client area, directly to its right. Half a bar width in from the
  // corner is the middle of the lower arrow.
  const POINT arrow{origin.x + client.right + bar / 2, origin.y + client.bottom - bar / 2};
  MoveTo(arrow);
  PressAt(arrow);
  ReleaseAt(arrow);
  EXPECT_EQ(top(), 6);
  // The thumb dragged down past the bar's end: the last page; the list follows the drag.
  SendMessageW(list, WM_VSCROLL, SB_TOP, 0);
  // At the top position the thumb starts right below the upper arrow, so two pixels past the
  // arrow's height is on it.
  const POINT thumb{arrow.x, origin.y + bar + 2};
  MoveTo(thumb);
  PressAt(thumb);
  MoveTo({thumb.x, thumb.y + 20});
  // Checked with the button still down, so the list must scroll during the drag and not only on
  // release.
  EXPECT_GT(top(), 0);
  MoveTo({thumb.x, origin.y + client.bottom + 50});
  ReleaseAt({thumb.x, origin.y + client.bottom + 50});
  EXPECT_EQ(top(), 40 - page);
  ASSERT_TRUE(ClickListCell(list, 39, 0));  // the drag let go of the mouse
  EXPECT_EQ(ListSelectedRows(list), std::vector<int>{39});
  // Brings row 6 to the top, so the sideways checks below measure a row that is in view.
  SendMessageW(list, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 6), 0);

  // Scrolled to the right, the header and the cells move left together.
  SendMessageW(list, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 100), 0);
  // Column 1 starts at 200 in the unscrolled content, so a scroll of 100 puts it at 100.
  EXPECT_EQ(SubItemRect(list, 6, 1, LVIR_BOUNDS).left, 100);
  EXPECT_EQ(ListHeaderRect(list).left, origin.x - 100);
  SendMessageW(list, WM_HSCROLL, SB_RIGHT, 0);
  // At the far right the end of the last column meets the edge of the client area, with no gap
  // after it.
  EXPECT_EQ(ItemRect(list, 6, LVIR_BOUNDS).right, client.right);
  SendMessageW(list, WM_HSCROLL, SB_LEFT, 0);
  EXPECT_EQ(ListHeaderRect(list).left, origin.x);

  // With the rows gone the bars go too.
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  // The three columns now add up to 150 and fit the view, so there is no reason left for the
  // horizontal bar either.
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, 50);
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, 50);
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, 50);
  EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
  EXPECT_EQ(top(), 0);
}

}  // namespace
