// The "Card && Ribbon" page in a property sheet: the printer's ribbon taken over, the print
// side, orientation, rotation and copies driven through the controls, the card sample shown,
// the state without permission, and pictures of the page.
#include <windows.h>
#include <wide_string.h>
#include <commctrl.h>
#include <winplat_testing/dialogs.h>
#include <winplat_testing/sheets.h>
#include <winplat_testing/windows.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "status_monitor_standin.h"
#include "sheet_page_fixture.h"
#include "text_fit.h"
#include "ui_fixture.h"
#include "v820sim/printer.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/devices.h"

namespace ui_test {
namespace {

using winplat::testing::ReadControl;

constexpr const WCHAR* kCardForm = TEXT("CR80-Extra(56.0 x 89.4 mm)");
constexpr UINT64 kAllRibbons = 0x1FFFFFFF;

class CardRibbonPage : public SheetPageTest {
 protected:
  void SetUp() override {
    UiPluginTest::SetUp();
    winplat::testing::AddForm(
        {.name = TEXT("CR80(54.0 x 85.6 mm)"), .width = 54000, .length = 85600, .right = 54000,
         .bottom = 85600, .flags = 2});
    winplat::testing::AddForm({.name = kCardForm, .width = 56000, .length = 89400,
                               .right = 56000, .bottom = 89400, .flags = 2});
    winplat::testing::SetPrinterPaperNames(TEXT("V820"), {TEXT("CR80(54.0 x 85.6 mm)"), kCardForm});
    sheet_ = std::make_unique<Sheet>(printer_.Get());
    PrivateDevmode* dm = sheet_->privateDm.get();
    dm->AutoRbCheck = 0;
    dm->HasDuplexUnit = 1;
    dm->AllowedRibbonMask = kAllRibbons;
    dm->Ribbon = 0;
    dm->RibbonMode = 0;
    dm->UseBack = 0;
    dm->Rotate = 0;
    dm->Unit = 1;
    sheet_->publicDm.dmDuplex = DMDUP_SIMPLEX;
    ASSERT_EQ(Publish(), S_OK);
  }

  void TearDown() override {
    CloseSheet();
    printer_sim_.reset();
    UiPluginTest::TearDown();
  }

  // Opens the sheet with the page alone; false when it did not show.
  bool Show(bool noPermission = false) {
    if (!GetModuleHandleW(TEXT("TLV820RC.dll"))) return false;
    if (Open(*sheet_) != S_OK || !sheet_->Context()) return false;
    sheet_->Context()->NoPermission = noPermission ? 1 : 0;
    if (!ShowRecords({sheet_->compstui.pages.front().page})) return false;
    HWND list = winplat::testing::FindControl(window_, 1041);
    page_ = list ? GetParent(list) : nullptr;
    return page_ != nullptr;
  }

  void StartPrinter(BYTE ribbon) {
    v820sim::PrinterConfig config;
    config.address = winplat::testing::FreeLoopbackAddress();
    config.usb_socket = (machine_.Root() / "usb.sock").string();
    config.identity[10] = ribbon;
    config.identity[14] = 1;  // duplex unit
    for (int i = 0; i < 4; ++i)
      config.identity[20 + i] = static_cast<uint8_t>(kAllRibbons >> (8 * i));
    printer_sim_ = std::make_unique<v820sim::Printer>(config);
    ASSERT_TRUE(printer_sim_->Start());
    winplat::testing::AddUsbPrinter({.name = "v820", .socket = config.usb_socket});
  }

  // Pixels of the sample control that differ from the library's bitmap `id` drawn centred
  // over the face colour; -1 when the bitmap cannot be read. *red counts pure-red pixels.
  int SampleMismatches(int id, int* red) {
    HMODULE library = GetModuleHandleW(TEXT("TLV820RC.dll"));
    auto* bitmap = static_cast<HBITMAP>(
        LoadImageW(library, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    if (!bitmap) return -1;
    BITMAP info = {};
    GetObjectW(bitmap, sizeof(info), &info);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT r;
    GetWindowRect(Control(1411), &r);
    MapWindowPoints(nullptr, page_, reinterpret_cast<POINT*>(&r), 2);
    const int left = r.left + (r.right - r.left - info.bmWidth) / 2;
    const int top = r.top + (r.bottom - r.top - info.bmHeight) / 2;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    HDC dc = GetDC(page_);
    int mismatches = 0;
    *red = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF shown = GetPixel(dc, x, y);
        if (shown == RGB(255, 0, 0)) ++*red;
        const bool inside =
            x >= left && y >= top && x < left + info.bmWidth && y < top + info.bmHeight;
        COLORREF expected = inside ? GetPixel(memory, x - left, y - top) : face;
        if (expected == RGB(255, 0, 0)) expected = face;
        if (shown != expected) ++mismatches;
      }
    ReleaseDC(page_, dc);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return mismatches;
  }

  std::unique_ptr<v820sim::Printer> printer_sim_;
};

#define SHOW_PAGE(...) \
  ASSERT_TRUE(Show(__VA_ARGS__)) << "the sheet did not show"

TEST_F(CardRibbonPage, TakesOverTheRibbonThePrinterReports) {
  ASSERT_NO_FATAL_FAILURE(StartPrinter(4));  // YMCKO
  Dm().AutoRbCheck = 1;
  SHOW_PAGE();
  const auto box = winplat::testing::WaitForMessageBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, TEXT("Ribbon type synchronized successful. "));
  EXPECT_EQ(box->caption, TEXT("V820"));
  EXPECT_EQ(box->flags, UINT(MB_SYSTEMMODAL | MB_ICONINFORMATION));
  winplat::testing::AnswerMessageBox(box->hwnd, IDOK);
  winplat::testing::WaitIdle(window_);
  EXPECT_EQ(Dm().Ribbon, 4);
  EXPECT_EQ(ReadControl(Control(1043)).text, TEXT("YMCKO"));
  EXPECT_TRUE(Checked(1462));
  EXPECT_FALSE(Enabled(1043));
}

TEST_F(CardRibbonPage, ASilentPrinterIsReported) {
  Dm().AutoRbCheck = 1;
  Dm().Ribbon = 0;
  SHOW_PAGE();
  const auto box = winplat::testing::WaitForMessageBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, TEXT("Current port have no printer online."));
  EXPECT_EQ(box->caption, TEXT("V820"));
  winplat::testing::AnswerMessageBox(box->hwnd, IDOK);
  EXPECT_EQ(Dm().Ribbon, 0);
}

TEST_F(CardRibbonPage, WithoutADuplexUnitThePageIsSimplex) {
  Dm().HasDuplexUnit = 0;
  Pub().dmDuplex = DMDUP_VERTICAL;
  SHOW_PAGE();
  EXPECT_TRUE(Checked(109));
  EXPECT_FALSE(Checked(110));
  EXPECT_FALSE(Enabled(110));
  EXPECT_EQ(Pub().dmDuplex, DMDUP_SIMPLEX);
  EXPECT_EQ(Dm().DuplexOverride, 1);
  EXPECT_EQ(Dm().Duplex, 0);
  EXPECT_TRUE(winplat::testing::WaitForMessageBox(200) == std::nullopt);
}

TEST_F(CardRibbonPage, ShowsTheCardAndItsSize) {
  SHOW_PAGE();
  const auto list = ReadControl(Control(1041));
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.entries[0], TEXT("CR80(54.0 x 85.6 mm)"));
  EXPECT_EQ(list.text, kCardForm);
  EXPECT_EQ(ReadControl(Control(1491)).text, TEXT("56.0 mm"));
  EXPECT_EQ(ReadControl(Control(1494)).text, TEXT("89.4 mm"));
  EXPECT_EQ(Dm().PaperNameCount, 2u);
  // Printer forms cannot be edited or deleted.
  EXPECT_FALSE(Enabled(1505));
  EXPECT_FALSE(Enabled(1506));
  ASSERT_TRUE(Choose(1041, TEXT("CR80(54.0 x 85.6 mm)")));
  EXPECT_EQ(ReadControl(Control(1491)).text, TEXT("54.0 mm"));
  EXPECT_EQ(Pub().dmPaperWidth, 540);
  EXPECT_EQ(Pub().dmPaperLength, 856);
  EXPECT_EQ(WideString(Pub().dmFormName), TEXT("CR80(54.0 x 85.6 mm)"));
}

// Every label, button and list item shows whole, duplex with every ribbon to choose.
TEST_F(CardRibbonPage, EveryShownTextAndListItemFitsItsControl) {
  Pub().dmDuplex = DMDUP_VERTICAL;
  SHOW_PAGE();
  for (const text_fit::Fault& f : text_fit::FaultsOf(page_, true))
    ADD_FAILURE() << text_fit::Describe(f);
}

TEST_F(CardRibbonPage, DuplexLandscapeAndThreeCopiesAreStoredByOk) {
  SHOW_PAGE();
  SavePicture("card_ribbon_page_simplex_portrait.png");
  Click(110);
  Click(108);
  winplat::testing::Click(Control(1010));
  SetWindowTextW(Control(1010), TEXT("3"));
  winplat::testing::SendKey(VK_TAB);
  winplat::testing::WaitIdle(window_);
  EXPECT_TRUE(Checked(110));
  EXPECT_TRUE(Checked(108));
  SavePicture("card_ribbon_page_duplex_landscape.png");
  Close(true);
  EXPECT_EQ(Pub().dmDuplex, DMDUP_VERTICAL);
  EXPECT_EQ(Pub().dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(Pub().dmCopies, 3);
  EXPECT_EQ(Dm().Duplex, 1);
}

TEST_F(CardRibbonPage, RotationBoxesChangeRotateUseBackAndTheSample) {
  Pub().dmDuplex = DMDUP_VERTICAL;
  SHOW_PAGE();
  struct Row {
    int click;  // 0: the page as opened
    SHORT rotate;
    SHORT useBack;
    bool front;
    bool back;
    int sample;
  } rows[] = {
      {0, 0, 0, false, true, 1192},    {111, 3, 0, true, true, 1197},
      {111, 2, 0, false, true, 1192},  {112, 4, 0, false, false, 1199},
      {1457, 4, 2, false, false, 1207}, {112, 1, 2, false, true, 1208},
      {1457, 2, 0, false, true, 1192}, {109, 4, 0, false, false, 1124},
      {1458, 4, 1, false, false, 1128}, {112, 1, 1, false, true, 1127},
      {1458, 1, 0, true, false, 1126},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "click " << row.click << " sample " << row.sample);
    if (row.click) Click(row.click);
    EXPECT_EQ(Dm().Rotate, row.rotate);
    EXPECT_EQ(Dm().UseBack, row.useBack);
    EXPECT_EQ(Checked(111), row.front);
    EXPECT_EQ(Checked(112), row.back);
    int red = 0;
    EXPECT_EQ(SampleMismatches(row.sample, &red), 0);
    EXPECT_EQ(red, 0);
  }
}

TEST_F(CardRibbonPage, RibbonListRules) {
  Pub().dmDuplex = DMDUP_VERTICAL;
  SHOW_PAGE();
  ASSERT_TRUE(Choose(1043, TEXT("K-Only")));
  EXPECT_EQ(Dm().Ribbon, 10);
  EXPECT_FALSE(Checked(1459));
  EXPECT_FALSE(Enabled(1459));
  ASSERT_TRUE(Choose(1043, TEXT("YMCKK")));
  EXPECT_EQ(Dm().Ribbon, 1);
  EXPECT_TRUE(Checked(1459));
  EXPECT_TRUE(Enabled(1459));
  EXPECT_EQ(Dm().RibbonMode, 1);
}

TEST_F(CardRibbonPage, DuplexWithWhiteClearsTheSplitPanels) {
  Dm().Ribbon = 27;
  Dm().RibbonMode = 1;
  SHOW_PAGE();
  Click(110);
  EXPECT_EQ(Pub().dmDuplex, DMDUP_VERTICAL);
  EXPECT_EQ(Dm().RibbonMode, 0);
  EXPECT_FALSE(Enabled(1459));
}

TEST_F(CardRibbonPage, CopiesOutsideTheRangeAreRefused) {
  Pub().dmCopies = 2;
  SHOW_PAGE();
  struct Case {
    const WCHAR* typed;
    const WCHAR* shown;
    SHORT copies;
  } cases[] = {{TEXT("0"), TEXT("2"), 2}, {TEXT("251"), TEXT("2"), 2}, {TEXT("007"), TEXT("7"), 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<WCHAR>::length(c.typed)));
    winplat::testing::Click(Control(1010));
    SetWindowTextW(Control(1010), c.typed);
    winplat::testing::SendKey(VK_TAB);
    winplat::testing::WaitIdle(window_);
    const auto field = ReadControl(Control(1010));
    EXPECT_EQ(field.text, c.shown);
    // A refused number keeps the focus in the field.
    EXPECT_EQ(field.focused, c.copies == 2);
    EXPECT_EQ(Pub().dmCopies, c.copies);
  }
}

TEST_F(CardRibbonPage, WithoutPermissionOnlyTheVersionStaysOpen) {
  SHOW_PAGE(true);
  for (int id : {1166, 1041, 1165, 1010, 1011, 101, 107, 108, 1411, 102, 109, 110, 103, 111, 112,
                 105, 106, 1462, 1043, 1458, 1459, 1457}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(Enabled(id));
  }
  EXPECT_TRUE(Enabled(104));
  EXPECT_EQ(ReadControl(Control(104)).text, TEXT("Driver Version(&N)"));
}

}  // namespace
}  // namespace ui_test
