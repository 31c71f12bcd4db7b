// The "Graphics" and "Graphics(Back)" pages in a property sheet: which side block each edits,
// the enabling of their groups, their controls stored in "Graphic", the dialogs they open, the
// samples and their files, and pictures of both pages.
#include <windows.h>
#include <wide_string.h>
#include <commctrl.h>
#include <winplat_testing/dialogs.h>
#include <winplat_testing/sheets.h>
#include <winplat_testing/trees.h>
#include <winplat_testing/windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "graphics_page.h"
#include "graphics_page_ids.h"
#include "page_side.h"
#include "status_monitor_standin.h"
#include "sheet_page_fixture.h"
#include "text_fit.h"
#include "ui_fixture.h"
#include "unique_handle.h"

namespace ui_test {
namespace {

using winplat::testing::ReadControl;
using winplat::testing::ReadSheet;

// The before sample is the colour bitmap for a side printed in colour, and the grey one for an
// unprinted or black-only side.
constexpr int kColourBitmap = IDB_SAMPLE_COLOUR;
constexpr int kGreyBitmap = IDB_SAMPLE_GREY;

// A test first changes the settings through Dm() and Pub(), then shows the pages and works on
// page_, the page currently in front. Moves and clicks are checked in the settings as well as in
// the controls.
class GraphicsPages : public SheetPageTest {
 protected:
  // Starts from simplex with UseBack 0, where "Graphics" edits the front block. The fields are
  // filled before Publish, and tests override them before the sheet is opened.
  void SetUp() override {
    UiPluginTest::SetUp();
    sheet_ = std::make_unique<Sheet>(printer_.Get());
    PrivateDevmode* dm = sheet_->privateDm.get();
    dm->AutoRbCheck = 0;
    dm->HasDuplexUnit = 1;
    dm->UseBack = 0;
    sheet_->publicDm.dmDuplex = DMDUP_SIMPLEX;
    ASSERT_EQ(Publish(), S_OK);
  }

  // Opens a sheet of the two Graphics pages, "Graphics" shown; false when it did not show.
  bool Show(bool noPermission = false) {
    // GetModuleHandleW finds only a library that is already loaded and adds no reference. The
    // bitmap comparisons later rely on the same handle.
    if (!GetModuleHandleW(TEXT("TLV820RC.dll"))) return false;
    if (Open(*sheet_) != S_OK || !sheet_->Context()) return false;
    if (sheet_->compstui.pages.size() < 3) return false;
    // Set between opening the sheet, which makes the context available, and showing its pages, so
    // that the pages find the flag when they first load.
    sheet_->Context()->NoPermission = noPermission ? 1 : 0;
    if (!ShowRecords({sheet_->compstui.pages[1].page, sheet_->compstui.pages[2].page}))
      return false;
    page_ = ReadSheet(window_).currentPage;
    return page_ != nullptr;
  }

  // Shows "Graphics(Back)" (true) or "Graphics" (false).
  void ShowBack(bool back) {
    // The tabs follow the order of the records given to ShowRecords: 0 is "Graphics", 1 is
    // "Graphics(Back)". Each tab has its own window, so page_ must be read again after a switch.
    ASSERT_TRUE(winplat::testing::SwitchSheetTab(window_, back ? 1 : 0));
    page_ = ReadSheet(window_).currentPage;
    ASSERT_NE(page_, nullptr);
  }

  // Waits until the sheet is idle, so that the stored values and the drawn samples can be read
  // straight after the call.
  bool Move(int id, int pos) {
    const bool moved = winplat::testing::MoveTrackbar(Control(id), pos);
    winplat::testing::WaitIdle(window_);
    return moved;
  }
  // The sheet enables Apply when a page reports a change, so the button's state stands for
  // "changed".
  bool Changed() const { return ReadSheet(window_).applyEnabled; }
  // The pixels the sample control `id` shows, row by row.
  std::vector<COLORREF> Pixels(int id) {
    RECT r;
    GetClientRect(Control(id), &r);
    HDC dc = GetDC(Control(id));
    std::vector<COLORREF> pixels;
    // Row-major order: pixel (x, y) lands at y * width + x, the index BeforeMismatches uses.
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(Control(id), dc);
    return pixels;
  }

  // Pixels of the before sample that differ from the library's bitmap `id`.
  int BeforeMismatches(int id) {
    // With both sizes 0 and no LR_DEFAULTSIZE flag the bitmap keeps its own size, so its pixels
    // can be compared one to one.
    auto* bitmap = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(TEXT("TLV820RC.dll")),
                                                   MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
    // -1 cannot be a count, so a bitmap that fails to load also fails the tests that expect 0.
    if (!bitmap) return -1;
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const std::vector<COLORREF> shown = Pixels(graphics_page::kBeforeSample);
    int mismatches = 0;
    for (int y = 0; y < graphics_page::kSampleHeight; ++y)
      for (int x = 0; x < graphics_page::kSampleWidth; ++x)
        if (shown[static_cast<size_t>(y) * graphics_page::kSampleWidth + x] != GetPixel(memory, x, y))
          ++mismatches;
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return mismatches;
  }

  // A visible window of the sheet's thread other than the sheet (a dialog it opened), or null.
  HWND OpenedWindow() const {
    // The callback has to be a lambda without captures to convert to a plain function pointer, so
    // the sheet's handle and the result travel through this struct in the LPARAM.
    struct Search {
      HWND sheet, found;
    } search = {window_, nullptr};
    EnumThreadWindows(
        GetWindowThreadProcessId(window_, nullptr),
        [](HWND hwnd, LPARAM param) -> BOOL {
          auto* s = reinterpret_cast<Search*>(param);
          // TRUE continues the enumeration; the FALSE below stops it at the first match.
          if (hwnd == s->sheet || !IsWindowVisible(hwnd)) return TRUE;
          s->found = hwnd;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

};

// A macro, because ASSERT_TRUE returns only from the function it stands in; in a helper the test
// would run on without a page. The arguments go to Show, so SHOW_PAGES(true) opens the sheet
// without permission.
#define SHOW_PAGES(...) \
  ASSERT_TRUE(Show(__VA_ARGS__)) << "the sheet did not show"

// Every control of the enabling groups.
constexpr int kGroupControls[] = {
    IDC_GRAPHICS_BLACK_GROUP,      IDC_GRAPHICS_BLACK_ON,          IDC_GRAPHICS_BLACK_OFF,
    IDC_GRAPHICS_BLACK_BUTTON,     IDC_GRAPHICS_UNIT_BUTTON,       IDC_GRAPHICS_RESET_BUTTON,
    IDC_GRAPHICS_COLOR_GROUP,      IDC_GRAPHICS_BEFORE_LABEL,      IDC_GRAPHICS_AFTER_LABEL,
    IDC_GRAPHICS_COLOR_STYLE_LIST, IDC_GRAPHICS_COLOR_STYLE_LABEL, IDC_GRAPHICS_TRANSFER_LIST,
    IDC_GRAPHICS_TRANSFER_LABEL,   IDC_GRAPHICS_PROTECTED_GROUP,   IDC_GRAPHICS_PROTECTED_BUTTON,
    IDC_GRAPHICS_BRIGHTNESS_LABEL, IDC_GRAPHICS_BRIGHTNESS_MIN,    IDC_GRAPHICS_BRIGHTNESS_MAX,
    IDC_GRAPHICS_BRIGHTNESS_BAR,   IDC_GRAPHICS_CONTRAST_LABEL,    IDC_GRAPHICS_CONTRAST_MIN,
    IDC_GRAPHICS_CONTRAST_MAX,     IDC_GRAPHICS_CONTRAST_BAR,      IDC_GRAPHICS_CHROMA_LABEL,
    IDC_GRAPHICS_CHROMA_MIN,       IDC_GRAPHICS_CHROMA_MAX,        IDC_GRAPHICS_CHROMA_BAR,
    IDC_GRAPHICS_SHARPNESS_LABEL,  IDC_GRAPHICS_SHARPNESS_VALUE,   IDC_GRAPHICS_SHARPNESS_MIN,
    IDC_GRAPHICS_SHARPNESS_MAX,    IDC_GRAPHICS_SHARPNESS_BAR};

// In simplex the pages swap when UseBack is odd (1 and 3); in duplex they swap when it is 2 or 3.
// So bit 0 decides for simplex and bit 1 for duplex: UseBack 1 swaps in simplex but not in duplex,
// and UseBack 2 the other way round.
TEST(GraphicsPageSide, TheBlockEachPageEdits) {
  struct Row {
    SHORT duplex, useBack;
    int front, back;
  } rows[] = {
      {DMDUP_SIMPLEX, 0, kFrontBlock, kBackBlock},  {DMDUP_SIMPLEX, 1, kBackBlock, kFrontBlock},
      {DMDUP_SIMPLEX, 2, kFrontBlock, kBackBlock},  {DMDUP_SIMPLEX, 3, kBackBlock, kFrontBlock},
      {DMDUP_VERTICAL, 0, kFrontBlock, kBackBlock}, {DMDUP_VERTICAL, 1, kFrontBlock, kBackBlock},
      {DMDUP_HORIZONTAL, 2, kBackBlock, kFrontBlock}, {DMDUP_VERTICAL, 3, kBackBlock, kFrontBlock},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "duplex " << row.duplex << " UseBack " << row.useBack);
    EXPECT_EQ(PageSideBlock(row.duplex, row.useBack, kGraphicsFrontPage), row.front);
    EXPECT_EQ(PageSideBlock(row.duplex, row.useBack, kGraphicsBackPage), row.back);
  }
  EXPECT_EQ(PageSideBlock(DMDUP_SIMPLEX, 0, 1), -1) << "the Card && Ribbon page edits no block";
}

// Simplex with UseBack 1 swaps the blocks, so "Graphics" must show the back's -22 and
// "Graphics(Back)" the front's 11. The two values differ so that the text tells which block a page
// has loaded. Style 2 is needed on the printed side, since the trackbars are off in "Normal".
TEST_F(GraphicsPages, SimplexOnTheBackSwapsThePages) {
  Dm().UseBack = 1;
  Dm().FrontSide.ColorStyle = 2;
  Dm().FrontSide.Brightness = 11;
  Dm().BackSide.ColorStyle = 2;
  Dm().BackSide.Brightness = -22;
  SHOW_PAGES();
  // "Graphics" shows the unprinted back: its groups are off and its sample is grey.
  EXPECT_EQ(Text(IDC_GRAPHICS_BRIGHTNESS_VALUE), TEXT("-22"));
  // The watermark controls are not in this list, as their group also depends on the ribbon.
  for (int id : kGroupControls) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(Enabled(id));
  }
  EXPECT_EQ(BeforeMismatches(kGreyBitmap), 0);
  ASSERT_NO_FATAL_FAILURE(ShowBack(true));
  EXPECT_EQ(Text(IDC_GRAPHICS_BRIGHTNESS_VALUE), TEXT("11"));
  for (int id : kGroupControls) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(Enabled(id));
  }
  EXPECT_EQ(BeforeMismatches(kColourBitmap), 0);
  ASSERT_TRUE(Move(IDC_GRAPHICS_BRIGHTNESS_BAR, 30));
  // The move is made on the second tab but must reach the front block and leave the other one
  // alone.
  EXPECT_EQ(Dm().FrontSide.Brightness, 30);
  EXPECT_EQ(Dm().BackSide.Brightness, -22);
}

// UseBack 1 swaps the pages only in simplex, so here "Graphics" still edits the front and shows
// the colour sample.
TEST_F(GraphicsPages, DuplexWithUseBackOneKeepsThePages) {
  Pub().dmDuplex = DMDUP_VERTICAL;
  Dm().UseBack = 1;
  Dm().FrontSide.ColorStyle = 2;
  SHOW_PAGES();
  // Merely showing the page must not mark the sheet, or the check after the move would prove
  // nothing.
  EXPECT_FALSE(Changed());
  ASSERT_TRUE(Move(IDC_GRAPHICS_BRIGHTNESS_BAR, 40));
  EXPECT_EQ(Text(IDC_GRAPHICS_BRIGHTNESS_VALUE), TEXT("40"));
  EXPECT_EQ(Dm().FrontSide.Brightness, 40);
  // In style 2 a move is stored twice, in the side's current value and in that style's preset,
  // which lets the style be restored later.
  EXPECT_EQ(Dm().FrontSide.ColorPresets[2].Brightness, 40);
  EXPECT_EQ(Dm().BackSide.Brightness, 0);
  EXPECT_TRUE(Changed());
  EXPECT_EQ(BeforeMismatches(kColourBitmap), 0);
}

// The four moves fill the "User Defined" preset with 50, -20, 10 and 7. Choosing "Normal" replaces
// the side's current values with 0, 0, 0 and 3 and locks the bars; going back must bring the four
// values back from the preset, both in the settings and in the controls.
TEST_F(GraphicsPages, ColourStylesLoadTheirPresets) {
  Dm().FrontSide.ColorStyle = 2;
  SHOW_PAGES();
  ASSERT_TRUE(Move(IDC_GRAPHICS_BRIGHTNESS_BAR, 50));
  ASSERT_TRUE(Move(IDC_GRAPHICS_CONTRAST_BAR, -20));
  ASSERT_TRUE(Move(IDC_GRAPHICS_CHROMA_BAR, 10));
  ASSERT_TRUE(Move(IDC_GRAPHICS_SHARPNESS_BAR, 7));
  // A reference, so the checks below see what the page writes after this point.
  const SideSettings& side = Dm().FrontSide;
  ASSERT_TRUE(Choose(IDC_GRAPHICS_COLOR_STYLE_LIST, TEXT("Normal")));
  EXPECT_EQ(side.ColorStyle, 1);
  EXPECT_EQ(side.Brightness, 0);
  EXPECT_EQ(side.Contrast, 0);
  EXPECT_EQ(side.Saturation, 0);
  EXPECT_EQ(side.Sharpness, 3);
  EXPECT_EQ(Text(IDC_GRAPHICS_SHARPNESS_VALUE), TEXT("3"));
  for (int id : {IDC_GRAPHICS_BRIGHTNESS_BAR, IDC_GRAPHICS_CONTRAST_BAR, IDC_GRAPHICS_CHROMA_BAR,
                 IDC_GRAPHICS_SHARPNESS_BAR})
    EXPECT_FALSE(Enabled(id)) << id;
  ASSERT_TRUE(Choose(IDC_GRAPHICS_COLOR_STYLE_LIST, TEXT("User Defined")));
  EXPECT_EQ(side.ColorStyle, 2);
  EXPECT_EQ(side.Brightness, 50);
  EXPECT_EQ(side.Contrast, -20);
  EXPECT_EQ(side.Saturation, 10);
  EXPECT_EQ(side.Sharpness, 7);
  EXPECT_EQ(Text(IDC_GRAPHICS_CONTRAST_VALUE), TEXT("-20"));
  EXPECT_EQ(SendMessageW(Control(IDC_GRAPHICS_CONTRAST_BAR), TBM_GETPOS, 0, 0), -20);
  for (int id : {IDC_GRAPHICS_BRIGHTNESS_BAR, IDC_GRAPHICS_CONTRAST_BAR, IDC_GRAPHICS_CHROMA_BAR,
                 IDC_GRAPHICS_SHARPNESS_BAR})
    EXPECT_TRUE(Enabled(id)) << id;
  // The order matters, because the index of an entry is what ColorStyle stores: "Normal" is 1 and
  // "User Defined" is 2.
  EXPECT_EQ(ReadControl(Control(IDC_GRAPHICS_COLOR_STYLE_LIST)).entries,
            (std::vector<WideString>{TEXT("Colourful"), TEXT("Normal"), TEXT("User Defined")}));
}

// TB_ENDTRACK is what a trackbar sends when it is released. Sending it by hand, without moving the
// thumb, shows that the release alone marks the sheet and that the stored 20 survives it.
TEST_F(GraphicsPages, ATrackbarLeftWhereItWasStillMarksTheSheet) {
  Dm().FrontSide.ColorStyle = 2;
  Dm().FrontSide.Contrast = 20;
  SHOW_PAGES();
  EXPECT_FALSE(Changed());
  SendMessageW(page_, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0),
               reinterpret_cast<LPARAM>(Control(IDC_GRAPHICS_CONTRAST_BAR)));
  winplat::testing::WaitIdle(window_);
  EXPECT_TRUE(Changed());
  EXPECT_EQ(Dm().FrontSide.Contrast, 20);
}

TEST_F(GraphicsPages, SwitchesAndTwiceTransferAreStored) {
  Dm().Ribbon = 5;  // YMCKH: a special panel, so the watermark group is on
  SHOW_PAGES();
  ASSERT_TRUE(Enabled(IDC_GRAPHICS_WATERMARK_ON));
  const SideSettings& side = Dm().FrontSide;
  // Each step expects both fields, so a click that also changed the other switch would show. The
  // pair (black, panels) goes (0, 1), (0, 0), (1, 0), (1, 1); the first row relies on the panels
  // being on from the start.
  struct Step {
    int click;
    SHORT black;
    DWORD panels;
  } steps[] = {{IDC_GRAPHICS_BLACK_OFF, 0, 1},
               {IDC_GRAPHICS_WATERMARK_OFF, 0, 0},
               {IDC_GRAPHICS_BLACK_ON, 1, 0},
               {IDC_GRAPHICS_WATERMARK_ON, 1, 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.click);
    Click(s.click);
    EXPECT_EQ(side.BlackSettingsOn, s.black);
    EXPECT_EQ(side.SpecialPanelsOn, s.panels);
  }
  EXPECT_EQ(
      ReadControl(Control(IDC_GRAPHICS_TRANSFER_LIST)).entries,
      (std::vector<WideString>{TEXT("Disable"), TEXT("Blank - Content"), TEXT("Content - Blank")}));
  ASSERT_TRUE(Choose(IDC_GRAPHICS_TRANSFER_LIST, TEXT("Content - Blank")));
  // The entry's position in the list is the stored mode: "Content - Blank" is third, so 2.
  EXPECT_EQ(side.TransferMode, 2);
  EXPECT_EQ(Dm().BackSide.TransferMode, 0);
  EXPECT_TRUE(Changed());
}

// Duplex with UseBack 2 swaps the pages, so "Graphics" shows the back's 70 and "Graphics(Back)"
// the front's 60. Reset on the second page must act on the block that page edits: the front
// returns to style 1, brightness 0 and transfer 0, while the back keeps its 70.
TEST_F(GraphicsPages, ResetOnTheSwappedBackPageResetsTheFront) {
  Pub().dmDuplex = DMDUP_VERTICAL;
  Dm().UseBack = 2;
  Dm().FrontSide.ColorStyle = 2;
  Dm().FrontSide.Brightness = 60;
  Dm().FrontSide.TransferMode = 1;
  Dm().BackSide.ColorStyle = 2;
  Dm().BackSide.Brightness = 70;
  SHOW_PAGES();
  EXPECT_EQ(Text(IDC_GRAPHICS_BRIGHTNESS_VALUE), TEXT("70"));
  ASSERT_NO_FATAL_FAILURE(ShowBack(true));
  EXPECT_EQ(Text(IDC_GRAPHICS_BRIGHTNESS_VALUE), TEXT("60"));
  Click(IDC_GRAPHICS_RESET_BUTTON);
  EXPECT_EQ(Dm().FrontSide.Brightness, 0);
  EXPECT_EQ(Dm().FrontSide.ColorStyle, 1);
  EXPECT_EQ(Dm().FrontSide.TransferMode, 0);
  EXPECT_EQ(Dm().BackSide.Brightness, 70);
  EXPECT_EQ(Text(IDC_GRAPHICS_BRIGHTNESS_VALUE), TEXT("0"));
  EXPECT_EQ(ReadControl(Control(IDC_GRAPHICS_COLOR_STYLE_LIST)).text, TEXT("Normal"));
  EXPECT_TRUE(Changed());
}

// Style 2 would normally leave the front's trackbars on, so on "Graphics" it is the missing
// permission that turns them off.
TEST_F(GraphicsPages, WithoutPermissionOnlyTheBlackDetailStaysOpen) {
  Dm().FrontSide.ColorStyle = 2;
  SHOW_PAGES(true);
  // Also when the page is shown again after the other, which reloads it.
  for (bool back : {false, true, false}) {
    SCOPED_TRACE(back);
    ASSERT_NO_FATAL_FAILURE(ShowBack(back));
    for (int id :
         {IDC_GRAPHICS_BRIGHTNESS_LABEL, IDC_GRAPHICS_BRIGHTNESS_BAR, IDC_GRAPHICS_CONTRAST_LABEL,
          IDC_GRAPHICS_CONTRAST_BAR, IDC_GRAPHICS_CHROMA_LABEL, IDC_GRAPHICS_CHROMA_BAR,
          IDC_GRAPHICS_BLACK_ON, IDC_GRAPHICS_BLACK_OFF, IDC_GRAPHICS_WATERMARK_ON,
          IDC_GRAPHICS_WATERMARK_OFF, IDC_GRAPHICS_WATERMARK_BUTTON, IDC_GRAPHICS_UNIT_BUTTON,
          IDC_GRAPHICS_RESET_BUTTON}) {
      SCOPED_TRACE(id);
      EXPECT_FALSE(Enabled(id));
    }
    // Expected on "Graphics(Back)" as well, although simplex with UseBack 0 leaves that side
    // unprinted.
    EXPECT_TRUE(Enabled(IDC_GRAPHICS_BLACK_BUTTON));
  }
}

TEST_F(GraphicsPages, TextsAreTheirOwn) {
  SHOW_PAGES();
  const struct {
    int id;
    const WCHAR* text;
  } texts[] = {{IDC_GRAPHICS_COLOR_STYLE_LABEL, TEXT("Color Style(&S):")},
               {IDC_GRAPHICS_BLACK_ON, TEXT("Be used(&O)")},
               {IDC_GRAPHICS_BLACK_OFF, TEXT("Not be used(&F)")},
               {IDC_GRAPHICS_BLACK_BUTTON, TEXT("Setting(&D)")},
               {IDC_GRAPHICS_WATERMARK_ON, TEXT("Be used")},
               {IDC_GRAPHICS_WATERMARK_BUTTON, TEXT("Setting")},
               {IDC_GRAPHICS_CHROMA_LABEL, TEXT("Chroma:")},
               {IDC_GRAPHICS_UNIT_BUTTON, TEXT("Unit Setting(&U)")}};
  for (const auto& t : texts) EXPECT_EQ(Text(t.id), t.text) << t.id;
  // The resolution controls exist on the page but are hidden; ButtonsOpenTheirDialogs still sends
  // the button's command.
  EXPECT_FALSE(ReadControl(Control(IDC_GRAPHICS_RESOLUTION_LIST)).visible);
  EXPECT_FALSE(ReadControl(Control(IDC_GRAPHICS_RESOLUTION_LABEL)).visible);
  EXPECT_FALSE(ReadControl(Control(IDC_GRAPHICS_RESOLUTION_BUTTON)).visible);
  // The samples are 190 x 160 pixels side by side, 10 pixels apart.
  RECT before, after;
  GetWindowRect(Control(IDC_GRAPHICS_BEFORE_SAMPLE), &before);
  GetWindowRect(Control(IDC_GRAPHICS_AFTER_SAMPLE), &after);
  EXPECT_EQ(before.right - before.left, 190);
  EXPECT_EQ(before.bottom - before.top, 160);
  // The right edge of a window rectangle is exclusive, so adding 10 gives a gap of exactly 10
  // pixels.
  EXPECT_EQ(after.left, before.right + 10);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right - after.left, 190);
}

// Sharpness starts at 0 so that the first picture is a baseline without sharpening, and style 2
// keeps the trackbars usable.
TEST_F(GraphicsPages, TheAfterSampleFollowsTheAdjustments) {
  Dm().FrontSide.ColorStyle = 2;
  Dm().FrontSide.Sharpness = 0;
  SHOW_PAGES();
  const std::vector<COLORREF> plain = Pixels(IDC_GRAPHICS_AFTER_SAMPLE);
  // 30400 pixels: the sample's client area fills the whole control, with no border taken off.
  ASSERT_EQ(plain.size(), 190u * 160u);
  ASSERT_TRUE(Move(IDC_GRAPHICS_BRIGHTNESS_BAR, 50));
  const std::vector<COLORREF> brighter = Pixels(IDC_GRAPHICS_AFTER_SAMPLE);
  EXPECT_NE(brighter, plain);
  // Lighter on the whole: the sum of the channels grows.
  auto lightness = [](const std::vector<COLORREF>& pixels) {
    long long sum = 0;
    for (COLORREF c : pixels) sum += GetRValue(c) + GetGValue(c) + GetBValue(c);
    return sum;
  };
  EXPECT_GT(lightness(brighter), lightness(plain));
  ASSERT_TRUE(Move(IDC_GRAPHICS_BRIGHTNESS_BAR, 0));
  // An exact match shows that the sample is worked out afresh from the source picture; adjusting
  // the picture already shown would lose detail on the way to 50 and back.
  EXPECT_EQ(Pixels(IDC_GRAPHICS_AFTER_SAMPLE), plain);
  ASSERT_TRUE(Move(IDC_GRAPHICS_SHARPNESS_BAR, 5));
  EXPECT_NE(Pixels(IDC_GRAPHICS_AFTER_SAMPLE), plain) << "sharpened by the format library";
  // The before sample stays as it was.
  EXPECT_EQ(BeforeMismatches(kColourBitmap), 0);
}

// Every label, button and list item of both pages shows whole.
TEST_F(GraphicsPages, EveryShownTextAndListItemFitsItsControl) {
  // Duplex, so that the back page belongs to a printed side too.
  Pub().dmDuplex = DMDUP_VERTICAL;
  SHOW_PAGES();
  for (bool back : {false, true}) {
    SCOPED_TRACE(back ? "Graphics(Back)" : "Graphics");
    ASSERT_NO_FATAL_FAILURE(ShowBack(back));
    // Reports all faults of both pages in one run instead of stopping at the first.
    for (const text_fit::Fault& f : text_fit::FaultsOf(page_, true))
      ADD_FAILURE() << text_fit::Describe(f);
  }
}

// The value text and the before sample are checked ahead of each picture, so a saved file shows
// the state its name promises. Ribbon 5 turns the watermark group on, and style 2 lets the
// brightness bar move.
TEST_F(GraphicsPages, PicturesOfBothPages) {
  Pub().dmDuplex = DMDUP_VERTICAL;
  Dm().Ribbon = 5;
  Dm().FrontSide.ColorStyle = 2;
  Dm().BackSide.ColorAllowed = 0;  // a black-only back shows the grey sample
  SHOW_PAGES();
  ASSERT_TRUE(Move(IDC_GRAPHICS_BRIGHTNESS_BAR, 50));
  EXPECT_EQ(Text(IDC_GRAPHICS_BRIGHTNESS_VALUE), TEXT("50"));
  EXPECT_EQ(BeforeMismatches(kColourBitmap), 0);
  SavePicture("graphics_page_colour_brightness_50.png");
  ASSERT_NO_FATAL_FAILURE(ShowBack(true));
  EXPECT_EQ(BeforeMismatches(kGreyBitmap), 0);
  SavePicture("graphics_back_page_grey.png");
}

// A file's bytes; empty when it cannot be read.
std::vector<BYTE> ReadWholeFile(const WideString& path) {
  std::vector<BYTE> bytes;
  const UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return bytes;
  BYTE chunk[4096];
  DWORD read = 0;
  // At the end of a file ReadFile succeeds with 0 bytes read, so the count has to be tested as
  // well as the result.
  while (ReadFile(file.Get(), chunk, sizeof(chunk), &read, nullptr) && read > 0)
    bytes.insert(bytes.end(), chunk, chunk + read);
  return bytes;
}

// Reads a header field at a byte offset. memcpy is used because such fields may be unaligned, like
// the DWORD at offset 2. A field that would run past the end reads as zero.
template <typename T>
T At(const std::vector<BYTE>& bytes, size_t offset) {
  T value{};
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

WideString TempFolder() {
  WCHAR temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // GetTempPathW ends the path with a backslash, so callers append a file name directly.
  return temp;
}

TEST_F(GraphicsPages, OpeningWritesBothSampleFiles) {
  const WideString temp = TempFolder();
  // Files left by an earlier run would satisfy the checks even if opening the page wrote nothing.
  // It does not matter if there is none to delete.
  DeleteFileW((temp + TEXT("pelcolor.bmp")).c_str());
  DeleteFileW((temp + TEXT("pelgray.bmp")).c_str());
  SHOW_PAGES();
  HMODULE library = GetModuleHandleW(TEXT("TLV820RC.dll"));
  for (const auto& [name, id] : {std::pair{TEXT("pelcolor.bmp"), kColourBitmap},
                                 std::pair{TEXT("pelgray.bmp"), kGreyBitmap}}) {
    // Twelve characters cover "pelcolor.bmp"; for the shorter "pelgray.bmp" the twelfth is the
    // terminating null.
    SCOPED_TRACE(std::string(name, name + 12));
    const std::vector<BYTE> file = ReadWholeFile(temp + name);
    // 1078 bytes are the 14-byte file header, the 40-byte info header and 256 colour entries of 4
    // bytes.
    ASSERT_GE(file.size(), 1078u);
    // The bytes "BM" read as a little-endian WORD.
    EXPECT_EQ(At<WORD>(file, 0), 0x4D42);
    EXPECT_EQ(At<DWORD>(file, 10), 1078u) << "bits after the 256-entry colour table";
    // The info header starts at 14, so width, height and bit count lie at 14 + 4, 14 + 8 and 14 +
    // 14.
    EXPECT_EQ(At<LONG>(file, 18), 190);
    EXPECT_EQ(At<LONG>(file, 22), 160);
    EXPECT_EQ(At<WORD>(file, 28), 8);
    EXPECT_EQ(At<DWORD>(file, 2), file.size());
    // The colour table and the rows are the resource library's picture.
    HRSRC found = FindResourceW(library, MAKEINTRESOURCEW(id), RT_BITMAP);
    ASSERT_NE(found, nullptr);
    // A bitmap resource has no 14-byte file header, so its colour table starts at 40 where the
    // file's starts at 54. The locked memory belongs to the library and is not freed.
    const auto* dib = static_cast<const BYTE*>(LockResource(LoadResource(library, found)));
    // Rows of a DIB are padded to a multiple of 4 bytes, so 190 pixels of 8 bits take 192 bytes
    // and the picture 30720.
    const size_t table = 1024, rows = 192 * 160;
    ASSERT_EQ(file.size(), 1078 + rows);
    EXPECT_EQ(std::memcmp(file.data() + 54, dib + 40, table), 0);
    EXPECT_EQ(std::memcmp(file.data() + 1078, dib + 40 + table, rows), 0);
  }
}

TEST(GraphicsBitmapFile, ATrueColourSectionGetsTheFixedColourTable) {
  winplat::testing::ScopedMachine machine;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 5;
  info.bmiHeader.biHeight = 3;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  // Five 24-bit pixels take 15 bytes, padded to 16 per row; three rows make 48. The fill covers
  // the padding too.
  std::memset(bits, 0x5A, 16 * 3);
  const WideString path = TempFolder() + TEXT("section.bmp");
  ASSERT_EQ(WriteBitmapFile(path.c_str(), section), 1);
  const std::vector<BYTE> file = ReadWholeFile(path);
  // 1126 bytes: the colour table is written even though a 24-bit picture does not need one to be
  // drawn.
  ASSERT_EQ(file.size(), 1078u + 16 * 3);
  EXPECT_EQ(At<DWORD>(file, 10), 1078u);
  EXPECT_EQ(At<DWORD>(file, 2), file.size());
  EXPECT_EQ(At<DWORD>(file, 14 + 32), 256u) << "biClrUsed";
  // Entry i: blue 64 (i / 64), green 32 ((i / 8) mod 8), red 32 (i mod 8).
  for (int i : {0, 7, 8, 63, 64, 200, 255}) {
    // Entries are stored as blue, green, red and a reserved byte. Entry 200, for example, has blue
    // 64 * 3 = 192, green 32 * (25 mod 8) = 32 and red 0.
    SCOPED_TRACE(i);
    EXPECT_EQ(file[54 + 4 * i], 64 * (i / 64));
    EXPECT_EQ(file[54 + 4 * i + 1], 32 * ((i / 8) % 8));
    EXPECT_EQ(file[54 + 4 * i + 2], 32 * (i % 8));
  }
  EXPECT_EQ(file[1078], 0x5A);
  // A file that cannot be created is refused.
  EXPECT_EQ(WriteBitmapFile(TEXT("Q:\\no\\such\\folder\\x.bmp"), section), 0);
  DeleteObject(section);
}

TEST_F(GraphicsPages, ButtonsOpenTheirDialogs) {
  Dm().Ribbon = 5;  // YMCKH: the watermark group is on
  SHOW_PAGES();
  // The unit dialog: OK marks the sheet changed and the focus comes back.
  winplat::testing::Click(Control(IDC_GRAPHICS_UNIT_BUTTON));
  HWND unit = winplat::testing::WaitForWindow(TEXT("Unit Setting"));
  ASSERT_NE(unit, nullptr);
  // Opening the dialog alone is no change; only its OK is.
  EXPECT_FALSE(Changed());
  winplat::testing::Click(GetDlgItem(unit, IDOK));
  winplat::testing::WaitIdle(window_);
  EXPECT_TRUE(Changed());
  EXPECT_TRUE(ReadControl(Control(IDC_GRAPHICS_UNIT_BUTTON)).focused);

  // Each of the others with the page's parameter: a dialog that is shown is cancelled; one that
  // cannot be made answers -1 (a change); the sheet of watermarks answers whether it was shown.
  for (int id :
       {IDC_GRAPHICS_BLACK_BUTTON, IDC_GRAPHICS_WATERMARK_BUTTON, IDC_GRAPHICS_PROTECTED_BUTTON}) {
    SCOPED_TRACE(id);
    // Apply clears the changed state left by the round before, so that the check below sees the
    // effect of this button alone.
    ASSERT_TRUE(winplat::testing::PressSheetButton(window_, winplat::testing::SheetButton::Apply));
    winplat::testing::WaitIdle(window_);
    ASSERT_FALSE(Changed());
    ASSERT_TRUE(Enabled(id));
    Click(id);
    bool shown = false;
    if (HWND dialog = OpenedWindow()) {
      shown = true;
      // Posted rather than sent, so the test does not wait inside the dialog's own handling of the
      // cancel.
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      winplat::testing::WaitIdle(window_);
    }
    // For the watermark button the sheet is changed exactly when a window was shown; for the other
    // two exactly when none was. A black dialog that opens and is cancelled, for example, leaves
    // Apply disabled.
    EXPECT_EQ(Changed(), id == IDC_GRAPHICS_WATERMARK_BUTTON ? shown : !shown);
    EXPECT_TRUE(ReadControl(Control(id)).focused);
  }
  // The hidden resolution button still answers its command.
  ASSERT_TRUE(winplat::testing::PressSheetButton(window_, winplat::testing::SheetButton::Apply));
  winplat::testing::WaitIdle(window_);
  // SendMessageW returns only when the page has handled the command, which with a modal dialog
  // means after it closes. Sent from this thread, it would keep the test from ever finding and
  // cancelling that dialog.
  auto sent = std::async(std::launch::async, [this] {
    SendMessageW(page_, WM_COMMAND, MAKEWPARAM(IDC_GRAPHICS_RESOLUTION_BUTTON, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Control(IDC_GRAPHICS_RESOLUTION_BUTTON)));
  });
  // The sent command opens the dialog on the page's thread a moment later, or answers at once.
  bool shown = false;
  // Up to 1000 rounds of 10 ms, about ten seconds. The wait on the future doubles as the pause
  // between looks, and a command that has already returned ends the loop with shown still false.
  for (int i = 0; i < 1000 && !shown; ++i) {
    if (HWND dialog = OpenedWindow()) {
      shown = true;
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    } else if (sent.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready) {
      break;
    }
  }
  // The command must have returned before the changed state is read, since its answer is what
  // marks the sheet.
  EXPECT_EQ(sent.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  winplat::testing::WaitIdle(window_);
  EXPECT_EQ(Changed(), !shown);
}

}  // namespace
}  // namespace ui_test
