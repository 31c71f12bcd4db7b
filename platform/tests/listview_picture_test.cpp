// What the list view shows: a job list in its own colours with centred columns, grid lines
// and a selection that is grey while another control has the focus; an in-place editor over
// a cell stays on top of the list as it repaints; style bits changed after creation count.
#include "listview_harness.h"
#include "winplat_testing/pictures.h"

#include "gdi/surface.h"
#include "user/window_internal.h"

#include <gtest/gtest.h>


using namespace listview_test;
using namespace winplat::testing;

namespace {

uint32_t Pixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

struct Picture {
  explicit Picture(HWND list) {
    WaitIdle(list);
    surface = winplat::user::CaptureWindow(list);
    RECT window;
    GetWindowRect(list, &window);
    POINT origin{0, 0};
    ClientToScreen(list, &origin);
    dx = origin.x - window.left;
    dy = origin.y - window.top;
  }
  // A pixel at a point of the list's client area.
  uint32_t At(int x, int y) const { return surface->Row(y + dy)[x + dx]; }
  // The box of dark (text) pixels inside a client rectangle.
  RECT Ink(const RECT& r) const {
    RECT box{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if ((At(x, y) & 0xFF) < 0x60 && ((At(x, y) >> 8) & 0xFF) < 0x60) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
  }

  std::shared_ptr<winplat::gdi::Surface> surface;
  int dx = 0, dy = 0;
};

RECT Cell(HWND list, int row, int column) {
  RECT r{};
  r.top = column;
  r.left = column == 0 ? LVIR_LABEL : LVIR_BOUNDS;
  SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  return r;
}

void Save(HWND hwnd, const char* name) {
  ASSERT_TRUE(SaveWindowPng(hwnd, winplat::testing::TestPicturePath(name).string()));
}

ListSpec JobList() {
  ListSpec spec;
  spec.width = 660;
  spec.height = 160;
  spec.columns = {{u"Document Name", 150}, {u"Status", 120}, {u"Owner", 120}, {u"Pages", 100}, {u"Submitted", 150}};
  spec.fmt = LVCFMT_CENTER;
  spec.exStyle = 0x10050061;
  spec.rows = 3;
  return spec;
}

TEST(ListViewPicture, JobListWithColoursGridAndSelection) {
  ListHost host(JobList());
  HWND list = host.list();
  const COLORREF cream = RGB(0xCF, 0xF2, 0xF7);
  SendMessageW(list, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(cream));
  SendMessageW(list, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(cream));
  EXPECT_EQ(SendMessageW(list, LVM_GETBKCOLOR, 0, 0), static_cast<LRESULT>(cream));
  EXPECT_EQ(SendMessageW(list, LVM_GETTEXTBKCOLOR, 0, 0), static_cast<LRESULT>(cream));
  EXPECT_EQ(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), 0x10050061);
  ASSERT_TRUE(ClickListCell(list, 1, 2));
  const RECT row1 = Cell(list, 1, 0);
  {
    Picture focused(list);
    EXPECT_EQ(focused.At(3, row1.top + 3), Pixel(GetSysColor(COLOR_HIGHLIGHT)));
  }
  Click(host.other());
  Picture p(list);
  RECT client;
  GetClientRect(list, &client);
  EXPECT_EQ(p.At(30, client.bottom - 4), Pixel(cream));
  EXPECT_EQ(p.At(3, row1.top + 3), Pixel(GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(p.At(200, row1.top + 3), Pixel(GetSysColor(COLOR_BTNFACE)));  // the full row
  EXPECT_EQ(p.At(3, Cell(list, 0, 0).top + 3), Pixel(cream));
  // Grid lines between the columns, below the rows too.
  EXPECT_EQ(p.At(149, client.bottom - 4), Pixel(GetSysColor(COLOR_BTNFACE)));
  // Text: left in the first column, centred in the others, whole.
  const RECT first = p.Ink(Cell(list, 0, 0));
  EXPECT_LT(first.left, 12);
  EXPECT_LT(first.left, first.right);
  for (int column = 1; column < 5; ++column) {
    SCOPED_TRACE(column);
    const RECT cell = Cell(list, 2, column);
    const RECT ink = p.Ink(cell);
    ASSERT_LT(ink.left, ink.right);
    EXPECT_NEAR((ink.left + ink.right) / 2, (cell.left + cell.right) / 2, 3);
  }
  // The header's captions, the last one centred too.
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  RECT caption;
  ASSERT_TRUE(SendMessageW(header, HDM_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&caption)));
  const RECT ink = p.Ink(caption);
  ASSERT_LT(ink.left, ink.right);
  EXPECT_NEAR((ink.left + ink.right) / 2, (caption.left + caption.right) / 2, 3);
  Save(host.top(), "listview_job_list.png");
}

TEST(ListViewPicture, AnEditorOverACellStaysOnTop) {
  ListHost host;
  HWND list = host.list();
  ASSERT_TRUE(ClickListCell(list, 1, 0));
  RECT cell = Cell(list, 1, 1);
  HWND editor = reinterpret_cast<HWND>(SendMessageW(host.top(), kMakeEditor, 0, reinterpret_cast<LPARAM>(&cell)));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(GetParent(editor), list);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Picture p(list);
    // The editor's white field, not the row's selection, and its text.
    EXPECT_EQ(p.At(cell.right - 4, (cell.top + cell.bottom) / 2), Pixel(GetSysColor(COLOR_WINDOW)));
    EXPECT_EQ(p.At(cell.right + 4, (cell.top + cell.bottom) / 2), Pixel(GetSysColor(COLOR_HIGHLIGHT)));
    const RECT ink = p.Ink({cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1});
    EXPECT_LT(ink.left, ink.right);
    // The list repaints under it: the editor is painted again on top.
    LVITEMW text{};
    std::u16string changed = u"changed";
    text.iSubItem = 1;
    text.pszText = changed.data();
    SendMessageW(list, LVM_SETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&text));
    SendMessageW(list, LVM_REDRAWITEMS, 0, 3);
  }
  // A click on the editor is the editor's, not the list's.
  host.Take();
  Click(editor);
  EXPECT_EQ(host.Take(), (Lines{"KILLFOCUS"}));
  EXPECT_EQ(ListCellText(list, 1, 1), u"changed");
  Save(host.top(), "listview_editor.png");
}

TEST(ListViewPicture, StyleBitsChangedAfterCreationTakeEffect) {
  ListSpec spec;
  spec.style = LVS_REPORT | LVS_SINGLESEL;
  ListHost host(spec);
  HWND list = host.list();
  // LVS_SINGLESEL cleared: several rows may be selected.
  ASSERT_TRUE(ClickListCell(list, 0, 0));
  ASSERT_TRUE(ClickListCell(list, 2, 0, 1, MK_CONTROL));
  EXPECT_EQ(ListSelectedRows(list), std::vector<int>{2});
  const LONG style = GetWindowLongW(list, GWL_STYLE);
  SetWindowLongW(list, GWL_STYLE, (style & ~LVS_SINGLESEL) | LVS_SHOWSELALWAYS);
  ASSERT_TRUE(ClickListCell(list, 3, 0, 1, MK_CONTROL));
  EXPECT_EQ(ListSelectedRows(list), (std::vector<int>{2, 3}));

  // LVS_SHOWSELALWAYS: the selection shows grey without the focus, and not at all without it.
  Click(host.other());
  const RECT row = Cell(list, 2, 0);
  EXPECT_EQ(Picture(list).At(3, row.top + 3), Pixel(GetSysColor(COLOR_BTNFACE)));
  SetWindowLongW(list, GWL_STYLE, GetWindowLongW(list, GWL_STYLE) & ~LVS_SHOWSELALWAYS);
  EXPECT_EQ(Picture(list).At(3, row.top + 3), Pixel(GetSysColor(COLOR_WINDOW)));

  // LVS_NOCOLUMNHEADER: the header goes and the rows move up.
  SetWindowLongW(list, GWL_STYLE, GetWindowLongW(list, GWL_STYLE) | LVS_NOCOLUMNHEADER);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  EXPECT_FALSE(IsWindowVisible(header));
  EXPECT_EQ(Cell(list, 0, 0).top, 0);
  SetWindowLongW(list, GWL_STYLE, GetWindowLongW(list, GWL_STYLE) & ~LVS_NOCOLUMNHEADER);
  EXPECT_TRUE(IsWindowVisible(header));
  EXPECT_GT(Cell(list, 0, 0).top, 0);

  // Extended styles without a look of their own here are kept and read back.
  const DWORD kept = LVS_EX_UNDERLINEHOT | LVS_EX_LABELTIP;
  EXPECT_EQ(SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, kept, kept),
            LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  EXPECT_EQ(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0),
            LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | kept);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, 0);
  EXPECT_EQ(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_FULLROWSELECT | kept);
}

}  // namespace
