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

#include "card_ribbon_page_ids.h"
#include "printercomm/identity_block.h"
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

// One string serves as the form's name, as the printer's paper name and as the text expected in
// the card list, so these cannot drift apart.
constexpr const WCHAR* kCardForm = TEXT("CR80-Extra(56.0 x 89.4 mm)");
// Bits 0 to 28 set. It goes both into the settings and into the simulated printer's identity, so
// neither side narrows the ribbon list.
constexpr UINT64 kAllRibbons = 0x1FFFFFFF;

class CardRibbonPage : public SheetPageTest {
 protected:
  // Builds the state before the page exists: first the forms and paper names, then the sheet on
  // the open printer, then the settings, and Publish last so that it sees them all. Form sizes are
  // in thousandths of a millimetre, so 54000 is 54.0 mm. Calls UiPluginTest's SetUp directly
  // because this fixture prepares its own sheet.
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
    // Off by default, so opening the page does not query a printer and no message box gets in the
    // way. The two tests about ribbon detection turn it on before they show the page.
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
    // The sheet goes first, while the simulated printer still exists for the page to talk to. The
    // printer follows before the base fixture takes down what it runs on.
    CloseSheet();
    printer_sim_.reset();
    UiPluginTest::TearDown();
  }

  // Opens the sheet with the page alone; false when it did not show.
  bool Show(bool noPermission = false) {
    if (!GetModuleHandleW(TEXT("TLV820RC.dll"))) return false;
    if (Open(*sheet_) != S_OK || !sheet_->Context()) return false;
    // The context exists only once Open has succeeded, and the page takes its state from it when
    // it is shown, so the permission has to be set between these two steps.
    sheet_->Context()->NoPermission = noPermission ? 1 : 0;
    if (!ShowRecords({sheet_->compstui.pages.front().page})) return false;
    // The page window is found through one of its own controls: the card list's parent is the
    // page. The other helpers rely on page_, so a missing list counts as a failed show.
    HWND list = winplat::testing::FindControl(window_, IDC_CARD_LIST);
    page_ = list ? GetParent(list) : nullptr;
    return page_ != nullptr;
  }

  // Has to run before the page is shown in a test that expects an answer. Its assertions end only
  // this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void StartPrinter(BYTE ribbon) {
    v820sim::PrinterConfig config;
    config.address = winplat::testing::FreeLoopbackAddress();
    config.usb_socket = (machine_.Root() / "usb.sock").string();
    printercomm::PrinterIdentityBlock& identity =
        printercomm::IdentityBlockIn(config.identity.data());
    identity.ribbonType = ribbon;
    identity.duplexUnit[0] = 1;  // fitted
    // Spreads the mask over four bytes, lowest first: 0x1FFFFFFF becomes FF, FF, FF, 1F.
    for (int i = 0; i < 4; ++i) identity.ribbonMask[i] = static_cast<BYTE>(kAllRibbons >> (8 * i));
    printer_sim_ = std::make_unique<v820sim::Printer>(config);
    ASSERT_TRUE(printer_sim_->Start());
    // Registered only after the printer has started, with the same socket path as the printer's
    // configuration, so the device leads to a running printer.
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
    GetWindowRect(Control(IDC_CARD_SAMPLE), &r);
    // The control's rectangle comes in screen coordinates, while GetPixel on the page's DC needs
    // client coordinates. Passing two points converts both corners of the RECT at once.
    MapWindowPoints(nullptr, page_, reinterpret_cast<POINT*>(&r), 2);
    // Centres the bitmap at its own size: in a control 100 wide, a bitmap 80 wide starts 10 pixels
    // in. For a bitmap larger than the control the offset is negative, and the loop compares only
    // the part that the control shows.
    const int left = r.left + (r.right - r.left - info.bmWidth) / 2;
    const int top = r.top + (r.bottom - r.top - info.bmHeight) / 2;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    HDC dc = GetDC(page_);
    int mismatches = 0;
    *red = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF shown = GetPixel(dc, x, y);
        // Counted apart from the mismatches, so that a key colour painted on the page instead of
        // left out shows up as such.
        if (shown == RGB(255, 0, 0)) ++*red;
        const bool inside =
            x >= left && y >= top && x < left + info.bmWidth && y < top + info.bmHeight;
        COLORREF expected = inside ? GetPixel(memory, x - left, y - top) : face;
        // Pure red in the bitmap marks transparency, so the face colour is expected in its place.
        if (expected == RGB(255, 0, 0)) expected = face;
        if (shown != expected) ++mismatches;
      }
    ReleaseDC(page_, dc);
    // The old bitmap goes back into the DC first, because a bitmap cannot be deleted while it is
    // selected into one.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return mismatches;
  }

  // Stays null in tests that do not call StartPrinter; they run with no printer on the port.
  std::unique_ptr<v820sim::Printer> printer_sim_;
};

// A macro because ASSERT_TRUE returns from the function it stands in: used directly in the test
// body, it ends the test instead of just a helper.
#define SHOW_PAGE(...) \
  ASSERT_TRUE(Show(__VA_ARGS__)) << "the sheet did not show"

TEST_F(CardRibbonPage, TakesOverTheRibbonThePrinterReports) {
  ASSERT_NO_FATAL_FAILURE(StartPrinter(4));  // YMCKO
  Dm().AutoRbCheck = 1;
  SHOW_PAGE();
  // The box has to be answered before the page's results are read: the page goes on only once OK
  // is pressed, and WaitIdle then lets it finish.
  const auto box = winplat::testing::WaitForMessageBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, TEXT("Ribbon type synchronized successful. "));
  EXPECT_EQ(box->caption, TEXT("V820"));
  EXPECT_EQ(box->flags, UINT(MB_SYSTEMMODAL | MB_ICONINFORMATION));
  winplat::testing::AnswerMessageBox(box->hwnd, IDOK);
  winplat::testing::WaitIdle(window_);
  // SetUp left the ribbon at 0, so the 4 can only come from the printer's identity block.
  EXPECT_EQ(Dm().Ribbon, 4);
  EXPECT_EQ(ReadControl(Control(IDC_CARD_RIBBON_LIST)).text, TEXT("YMCKO"));
  EXPECT_TRUE(Checked(IDC_CARD_DETECT_RIBBON));
  // While detection is on, the ribbon is the printer's to decide, so the list shows it but cannot
  // be changed.
  EXPECT_FALSE(Enabled(IDC_CARD_RIBBON_LIST));
}

// No printer is started here, so the query that detection makes on opening finds nobody. The
// stored ribbon must survive the failure.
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

// The settings ask for duplex on a printer without the unit. Opening the page alone must correct
// them, in the public and the private part, and without a message.
TEST_F(CardRibbonPage, WithoutADuplexUnitThePageIsSimplex) {
  Dm().HasDuplexUnit = 0;
  Pub().dmDuplex = DMDUP_VERTICAL;
  SHOW_PAGE();
  EXPECT_TRUE(Checked(IDC_CARD_SIMPLEX));
  EXPECT_FALSE(Checked(IDC_CARD_DUPLEX));
  EXPECT_FALSE(Enabled(IDC_CARD_DUPLEX));
  EXPECT_EQ(Pub().dmDuplex, DMDUP_SIMPLEX);
  EXPECT_EQ(Dm().DuplexOverride, 1);
  EXPECT_EQ(Dm().Duplex, 0);
  EXPECT_TRUE(winplat::testing::WaitForMessageBox(200) == std::nullopt);
}

TEST_F(CardRibbonPage, ShowsTheCardAndItsSize) {
  SHOW_PAGE();
  const auto list = ReadControl(Control(IDC_CARD_LIST));
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.entries[0], TEXT("CR80(54.0 x 85.6 mm)"));
  EXPECT_EQ(list.text, kCardForm);
  EXPECT_EQ(ReadControl(Control(IDC_CARD_WIDTH)).text, TEXT("56.0 mm"));
  EXPECT_EQ(ReadControl(Control(IDC_CARD_HEIGHT)).text, TEXT("89.4 mm"));
  EXPECT_EQ(Dm().PaperNameCount, 2u);
  // Printer forms cannot be edited or deleted.
  EXPECT_FALSE(Enabled(IDC_CARD_DELETE));
  EXPECT_FALSE(Enabled(IDC_CARD_EDIT));
  ASSERT_TRUE(Choose(IDC_CARD_LIST, TEXT("CR80(54.0 x 85.6 mm)")));
  EXPECT_EQ(ReadControl(Control(IDC_CARD_WIDTH)).text, TEXT("54.0 mm"));
  // The DEVMODE takes tenths of a millimetre, so the form's 54000 thousandths become 540 and its
  // 85600 become 856.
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
  Click(IDC_CARD_DUPLEX);
  Click(IDC_CARD_LANDSCAPE);
  winplat::testing::Click(Control(IDC_CARD_COPIES));
  // Sets the whole text at once. The real click before it gives the field the focus, so that Tab
  // has a field to leave and the page takes the number.
  SetWindowTextW(Control(IDC_CARD_COPIES), TEXT("3"));
  winplat::testing::SendKey(VK_TAB);
  winplat::testing::WaitIdle(window_);
  EXPECT_TRUE(Checked(IDC_CARD_DUPLEX));
  EXPECT_TRUE(Checked(IDC_CARD_LANDSCAPE));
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
  // The rows build on one another: each click acts on the state the row before left, so a row
  // cannot be moved or dropped alone. Rotate needs the print side to be read: 3 checks both boxes
  // and 4 checks neither, while 1 checks the back box in the row with UseBack 1 and the front box
  // in the last row, where UseBack is 0.
  struct Row {
    int click;  // 0: the page as opened
    SHORT rotate;
    SHORT useBack;
    bool front;
    bool back;
    int sample;
  } rows[] = {
      {0, 0, 0, false, true, 1192},
      {IDC_CARD_FRONT_ROTATE, 3, 0, true, true, 1197},
      {IDC_CARD_FRONT_ROTATE, 2, 0, false, true, 1192},
      {IDC_CARD_BACK_ROTATE, 4, 0, false, false, 1199},
      {IDC_CARD_BACK_IMAGE_FRONT, 4, 2, false, false, 1207},
      {IDC_CARD_BACK_ROTATE, 1, 2, false, true, 1208},
      {IDC_CARD_BACK_IMAGE_FRONT, 2, 0, false, true, 1192},
      {IDC_CARD_SIMPLEX, 4, 0, false, false, 1124},
      {IDC_CARD_PRINT_BACK, 4, 1, false, false, 1128},
      {IDC_CARD_BACK_ROTATE, 1, 1, false, true, 1127},
      {IDC_CARD_PRINT_BACK, 1, 0, true, false, 1126},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "click " << row.click << " sample " << row.sample);
    // The first row has no click and checks how the page opens: Rotate 0 with duplex shows the
    // back box checked.
    if (row.click) Click(row.click);
    EXPECT_EQ(Dm().Rotate, row.rotate);
    EXPECT_EQ(Dm().UseBack, row.useBack);
    EXPECT_EQ(Checked(IDC_CARD_FRONT_ROTATE), row.front);
    EXPECT_EQ(Checked(IDC_CARD_BACK_ROTATE), row.back);
    int red = 0;
    EXPECT_EQ(SampleMismatches(row.sample, &red), 0);
    EXPECT_EQ(red, 0);
  }
}

TEST_F(CardRibbonPage, RibbonListRules) {
  Pub().dmDuplex = DMDUP_VERTICAL;
  SHOW_PAGE();
  // The single-panel ribbon comes first, so the second choice shows that the split box is enabled
  // and checked again, with RibbonMode 1, and does not stay cleared.
  ASSERT_TRUE(Choose(IDC_CARD_RIBBON_LIST, TEXT("K-Only")));
  EXPECT_EQ(Dm().Ribbon, 10);
  EXPECT_FALSE(Checked(IDC_CARD_SPLIT_PANELS));
  EXPECT_FALSE(Enabled(IDC_CARD_SPLIT_PANELS));
  ASSERT_TRUE(Choose(IDC_CARD_RIBBON_LIST, TEXT("YMCKK")));
  EXPECT_EQ(Dm().Ribbon, 1);
  EXPECT_TRUE(Checked(IDC_CARD_SPLIT_PANELS));
  EXPECT_TRUE(Enabled(IDC_CARD_SPLIT_PANELS));
  EXPECT_EQ(Dm().RibbonMode, 1);
}

TEST_F(CardRibbonPage, DuplexWithWhiteClearsTheSplitPanels) {
  // Starts in simplex with the split panels on, a state this ribbon may have. Only the click on
  // duplex makes the two incompatible, and the page must then clear RibbonMode and disable the
  // box.
  Dm().Ribbon = 27;
  Dm().RibbonMode = 1;
  SHOW_PAGE();
  Click(IDC_CARD_DUPLEX);
  EXPECT_EQ(Pub().dmDuplex, DMDUP_VERTICAL);
  EXPECT_EQ(Dm().RibbonMode, 0);
  EXPECT_FALSE(Enabled(IDC_CARD_SPLIT_PANELS));
}

TEST_F(CardRibbonPage, CopiesOutsideTheRangeAreRefused) {
  Pub().dmCopies = 2;
  SHOW_PAGE();
  // The accepted range is 1 to 250, so 0 and 251 lie just outside it at either end. Both bring
  // back the 2 that was there before. The accepted 007 comes last because it changes that value,
  // and it is shown without its leading zeros.
  struct Case {
    const WCHAR* typed;
    const WCHAR* shown;
    SHORT copies;
  } cases[] = {{TEXT("0"), TEXT("2"), 2}, {TEXT("251"), TEXT("2"), 2}, {TEXT("007"), TEXT("7"), 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<WCHAR>::length(c.typed)));
    winplat::testing::Click(Control(IDC_CARD_COPIES));
    SetWindowTextW(Control(IDC_CARD_COPIES), c.typed);
    winplat::testing::SendKey(VK_TAB);
    winplat::testing::WaitIdle(window_);
    const auto field = ReadControl(Control(IDC_CARD_COPIES));
    EXPECT_EQ(field.text, c.shown);
    // A refused number keeps the focus in the field.
    EXPECT_EQ(field.focused, c.copies == 2);
    EXPECT_EQ(Pub().dmCopies, c.copies);
  }
}

TEST_F(CardRibbonPage, WithoutPermissionOnlyTheVersionStaysOpen) {
  SHOW_PAGE(true);
  // Labels and group boxes are listed along with the controls, because the whole page is meant to
  // look disabled, not just refuse input.
  for (int id : {IDC_CARD_NAME_LABEL,       IDC_CARD_LIST,          IDC_CARD_COPIES_LABEL,
                 IDC_CARD_COPIES,           IDC_CARD_COPIES_UPDOWN, IDC_CARD_ORIENTATION_GROUP,
                 IDC_CARD_PORTRAIT,         IDC_CARD_LANDSCAPE,     IDC_CARD_SAMPLE,
                 IDC_CARD_PRINT_SIDE_GROUP, IDC_CARD_SIMPLEX,       IDC_CARD_DUPLEX,
                 IDC_CARD_ROTATION_GROUP,   IDC_CARD_FRONT_ROTATE,  IDC_CARD_BACK_ROTATE,
                 IDC_CARD_UNIT_BUTTON,      IDC_CARD_RESET_BUTTON,  IDC_CARD_DETECT_RIBBON,
                 IDC_CARD_RIBBON_LIST,      IDC_CARD_PRINT_BACK,    IDC_CARD_SPLIT_PANELS,
                 IDC_CARD_BACK_IMAGE_FRONT}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(Enabled(id));
  }
  EXPECT_TRUE(Enabled(IDC_CARD_VERSION_BUTTON));
  EXPECT_EQ(ReadControl(Control(IDC_CARD_VERSION_BUTTON)).text, TEXT("Driver Version(&N)"));
}

}  // namespace
}  // namespace ui_test
