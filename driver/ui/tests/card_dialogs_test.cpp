// The unit dialog, the version dialog and the card size editor shown modally from the resource
// library, used as a user uses them: clicks, typed text and keys, message boxes answered.
#include <gtest/gtest.h>
#include <winplat_testing/dialogs.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/spooler.h>
#include <winplat_testing/windows.h>
#include <windows.h>
#include <wide_string.h>
#include <winspool.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "card_dialogs.h"
#include "card_size_editor_ids.h"
#include "private_devmode.h"
#include "settings_access.h"
#include "sheet_context.h"
#include "dialog_test_helpers.h"
#include "ui_module.h"
#include "unique_handle.h"
#include "unique_printer.h"
#include "unit_dialog_ids.h"
#include "version_dialog_ids.h"

namespace {

namespace wt = winplat::testing;
using dialog_test::ModalRun;
using dialog_test::SavePicture;

// The same string names the machine's form, the printer's paper and the document's current form.
// Lookups go by name, so the three must stay identical.
constexpr const WCHAR* kCr80Extra = TEXT("CR80-Extra(56.0 x 89.4 mm)");


// Gives each test its own machine with one printer, two forms and an open printer handle, and a
// sheet context that points at the fixture's two records. Tests change the records before opening
// a dialog and read them again after Join, which shows what the dialog stored.
class CardDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wt::AddPrinter({});
    // Forms are measured in thousandths of a millimetre, so 56000 is 56.0 mm. The right and bottom
    // edges equal the size, which makes those margins 0.
    wt::AddForm({.name = kCr80Extra, .width = 56000, .length = 89400, .right = 56000,
                 .bottom = 89400});
    // Flag 1 marks the form as built in, so the spooler refuses to change it. The test that
    // expects the failed edit depends on this.
    wt::AddForm({.name = TEXT("CR80(54.0 x 85.6 mm)"), .width = 54000, .length = 85600,
                 .right = 54000, .bottom = 85600, .flags = 1});
    wt::SetPrinterPaperNames(TEXT("V820"), {kCr80Extra, TEXT("CR80(54.0 x 85.6 mm)")});
    // Each extent packs the width in the low word and the length in the high word, in tenths of a
    // millimetre. That allows cards from 50.0 x 80.0 to 60.0 x 95.0 mm, the limits that the
    // editor's tests expect.
    wt::SetPrinterPaperExtents(TEXT("V820"), 500 | (800u << 16), 600 | (950u << 16));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), printer_.Put(), nullptr));
    // The dialogs take their templates from this global library handle. It has to be loaded before
    // a dialog opens, and TearDown gives it back so that each test starts with a fresh one.
    ResourceLibrary = LoadLibraryW(TEXT("TLV820RC.dll"));
    ASSERT_NE(ResourceLibrary, nullptr);

    publicDm_.dmSize = sizeof(DEVMODEW);
    publicDm_.dmPrintQuality = 600;
    publicDm_.dmYResolution = 600;
    SetFormName(kCr80Extra);
    // Unit 1 is mm, which is why most tests here expect lengths with one decimal. Tests for other
    // units overwrite it before they open the dialog.
    privateDm_->Unit = 1;
    context_.PrivateDm = privateDm_.get();
    context_.PublicDm = &publicDm_;
    context_.Printer = printer_.Get();
    lstrcpyW(context_.PrinterName, TEXT("V820"));
    lstrcpyW(context_.DriverName, TEXT("V820"));
    // Runs last, when the context already has its records, printer handle and names.
    BuildNamedSettingTable(&context_);
  }
  void TearDown() override {
    UniqueModule::CloseHeld(ResourceLibrary);
    printer_.Reset();
  }

  // Clears the whole field first, so that no tail of a longer earlier name stays behind the
  // terminator. At most 31 characters are copied, since CCHFORMNAME is 32 and the terminator takes
  // one.
  void SetFormName(const WideString& name) {
    for (WCHAR& c : publicDm_.dmFormName) c = 0;
    lstrcpynW(publicDm_.dmFormName, name.c_str(), CCHFORMNAME);
  }

  // The machine's form of that name.
  std::optional<FORM_INFO_1W> Form(const WideString& name, WideString* storedName = nullptr) {
    // The first call passes no buffer and serves only to learn the size. The second fills a buffer
    // of that size, and if it fails the caller gets no form, just as for a name that is not found.
    DWORD needed = 0;
    DWORD count = 0;
    EnumFormsW(printer_.Get(), 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (!EnumFormsW(printer_.Get(), 1, buffer.data(), needed, &needed, &count)) return std::nullopt;
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      if (name == forms[i].pName) {
        // The name pointer inside the returned form leads into the local buffer, which is gone
        // after the return. The numbers in the form stay valid, but a caller that wants the name
        // must take it through storedName.
        if (storedName) *storedName = forms[i].pName;
        return forms[i];
      }
    }
    return std::nullopt;
  }

  // Declared first and so destroyed last: the printer handle below is released while the machine
  // it belongs to still exists.
  wt::ScopedMachine machine_;
  UniquePrinterHandle printer_;
  DEVMODEW publicDm_ = {};
  std::unique_ptr<PrivateDevmode> privateDm_ = std::make_unique<PrivateDevmode>();
  SheetContext context_ = {};
};

WideString Text(HWND dialog, int id) { return wt::ReadControl(GetDlgItem(dialog, id)).text; }

// Replaces an edit's text as a user does: a click into it, everything selected, typed over.
void TypeInto(HWND dialog, int id, const WideString& text) {
  HWND edit = GetDlgItem(dialog, id);
  wt::Click(edit);
  // Once the click is handled: a message sent sooner overtakes the queued input.
  wt::WaitIdle(dialog);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  wt::TypeText(text);
  // Callers read the control right after this returns, so the typed characters and the dialog's
  // reaction to them, such as a corrected length, must be finished by then.
  wt::WaitIdle(dialog);
}

// ---- Unit dialog ----

TEST_F(CardDialogsTest, UnitDialogChoosesTheUnitAndMarksTheSheetChanged) {
  // The stored codes 0, 1 and 2 are inch, mm and pixel. In the second row a click on inch turns 1
  // into 0 and sets Flags to 1; in the Cancel row the click on mm is dropped, leaving the unit at
  // 2 and Flags at 0.
  const struct {
    SHORT unit;       // at the start
    int checked;      // the radio button checked at the start
    int click;        // clicked before the end, 0 none
    int end;          // IDOK or IDCANCEL
    INT_PTR result;
    SHORT unitAfter;
    BYTE flags;
  } cases[] = {
      {1, IDC_UNIT_MM, 0, IDOK, TRUE, 1, 1},  // no change still marks the sheet changed
      {1, IDC_UNIT_MM, IDC_UNIT_INCH, IDOK, TRUE, 0, 1},
      {0, IDC_UNIT_INCH, IDC_UNIT_PIXEL, IDOK, TRUE, 2, 1},
      {2, IDC_UNIT_PIXEL, IDC_UNIT_MM, IDCANCEL, FALSE, 2, 0},
      {7, IDC_UNIT_INCH, 0, IDOK, TRUE, 7, 1},  // an unknown unit shows inch and is kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.unit) + " " + std::to_string(c.click));
    privateDm_->Unit = c.unit;
    // A new param for each row starts Flags at 0, so a 1 left by the row before cannot pass for
    // this row's result.
    PageParam param{0, &context_};
    ModalRun run(kUnitDialogTemplate, UnitDialogProc, reinterpret_cast<LPARAM>(&param));
    HWND dialog = run.Wait(TEXT("Unit Setting"));
    ASSERT_NE(dialog, nullptr);
    // All three buttons are read, so that a second checked button would fail as well as a missing
    // one.
    for (int id : {IDC_UNIT_INCH, IDC_UNIT_MM, IDC_UNIT_PIXEL})
      EXPECT_EQ(wt::ReadControl(GetDlgItem(dialog, id)).check,
                id == c.checked ? static_cast<UINT>(BST_CHECKED) : BST_UNCHECKED);
    EXPECT_EQ(Text(dialog, IDC_UNIT_GROUP), TEXT("Unit"));
    if (c.unit == 1 && c.click == 0) SavePicture(dialog, "unit_dialog.png");
    if (c.click) wt::Click(GetDlgItem(dialog, c.click));
    wt::Click(GetDlgItem(dialog, c.end));
    EXPECT_EQ(run.Join(), c.result);
    EXPECT_EQ(privateDm_->Unit, c.unitAfter);
    EXPECT_EQ(param.Flags, c.flags);
  }
}

TEST_F(CardDialogsTest, UnitDialogWithoutPrivateRecordStartsOnInchAndChangesNothing) {
  // The context is all zero, so there is no record to take the unit. OK still ends the dialog with
  // TRUE, but Flags stays 0 because nothing was changed.
  SheetContext empty = {};
  PageParam param{0, &empty};
  ModalRun run(kUnitDialogTemplate, UnitDialogProc, reinterpret_cast<LPARAM>(&param));
  HWND dialog = run.Wait(TEXT("Unit Setting"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(wt::ReadControl(GetDlgItem(dialog, IDC_UNIT_INCH)).check,
            static_cast<UINT>(BST_CHECKED));
  wt::Click(GetDlgItem(dialog, IDC_UNIT_MM));
  wt::Click(GetDlgItem(dialog, IDOK));
  EXPECT_EQ(run.Join(), TRUE);
  EXPECT_EQ(param.Flags, 0);
}

// ---- Version dialog ----

TEST_F(CardDialogsTest, VersionDialogWithoutIniShowsTheBuiltInVersion) {
  // This dialog takes the sheet context itself as its parameter, whereas the unit dialog and the
  // card size editor take a PageParam that points to it.
  ModalRun run(kVersionDialogTemplate, VersionDialogProc, reinterpret_cast<LPARAM>(&context_));
  HWND dialog = run.Wait(TEXT("V820 Driver Version"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Text(dialog, IDC_VERSION_DRIVER), TEXT("V820 Printer Driver"));
  EXPECT_EQ(Text(dialog, IDC_VERSION_NUMBER), TEXT("Version: 2.113.0.0"));
  EXPECT_EQ(Text(dialog, IDOK), TEXT("OK"));
  SavePicture(dialog, "version_dialog.png");
  // The banner on the left is the blue picture, not the dialog's face.
  HDC dc = GetDC(dialog);
  // A grey dialog face has nearly equal red and blue parts, so it would fail the check below.
  // Asking for blue to exceed red by more than 40 avoids tying the test to one exact colour of the
  // picture.
  const COLORREF banner = GetPixel(dc, 20, 20);
  ReleaseDC(dialog, dc);
  EXPECT_GT(GetBValue(banner), GetRValue(banner) + 40);
  wt::Click(GetDlgItem(dialog, IDOK));
  EXPECT_EQ(run.Join(), 0);
}

// ---- Card size editor ----

TEST_F(CardDialogsTest, CardSizeEditorCreatesTheCardAndMakesItTheDocumentPaper) {
  // Flags carries the mode in and the result out: the create bit selects the new card dialog, and
  // the stored bit is added once the card has been saved.
  PageParam param{kCardEditCreate, &context_};
  ModalRun run(kCardSizeEditorTemplate, CardSizeEditorProc, reinterpret_cast<LPARAM>(&param));
  HWND dialog = run.Wait(TEXT("Card_Create"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Text(dialog, IDC_CARD_SIZE_NAME), TEXT("Create"));
  EXPECT_TRUE(wt::ReadControl(GetDlgItem(dialog, IDC_CARD_SIZE_NAME)).enabled);
  // A new card starts from the size of the document's current form, 56.0 x 89.4 mm, but under a
  // name of its own.
  EXPECT_EQ(Text(dialog, IDC_CARD_SIZE_WIDTH), TEXT("56.0"));
  EXPECT_EQ(Text(dialog, IDC_CARD_SIZE_HEIGHT), TEXT("89.4"));
  // The fields show margins, while the form stores edges. The right edge 56000 on a card 56000
  // wide is therefore shown as 0.0, not as 56.0.
  for (int id : {IDC_CARD_SIZE_LEFT, IDC_CARD_SIZE_RIGHT, IDC_CARD_SIZE_TOP, IDC_CARD_SIZE_BOTTOM})
    EXPECT_EQ(Text(dialog, id), TEXT("0.0"));
  EXPECT_EQ(Text(dialog, IDC_CARD_SIZE_UNIT_LABEL), TEXT("Unit( mm )"));
  EXPECT_EQ(Text(dialog, IDC_CARD_SIZE_MARGIN_GROUP), TEXT("Print magin"));

  TypeInto(dialog, IDC_CARD_SIZE_NAME, TEXT("Card55"));
  // Above the card limit: the edit shows the limit and the card takes it.
  TypeInto(dialog, IDC_CARD_SIZE_WIDTH, TEXT("70"));
  EXPECT_EQ(Text(dialog, IDC_CARD_SIZE_WIDTH), TEXT("60.0"));
  TypeInto(dialog, IDC_CARD_SIZE_WIDTH, TEXT("55.0"));
  TypeInto(dialog, IDC_CARD_SIZE_HEIGHT, TEXT("88.0"));
  TypeInto(dialog, IDC_CARD_SIZE_TOP, TEXT("1.5"));
  SavePicture(dialog, "card_size_editor.png");
  wt::Click(GetDlgItem(dialog, IDOK));
  EXPECT_EQ(run.Join(), IDOK);

  // The right and bottom edges moved with the size: the margins stayed 0.
  const auto form = Form(TEXT("Card55"));
  ASSERT_TRUE(form.has_value());
  EXPECT_EQ(form->Flags, 0u);
  EXPECT_EQ(form->Size.cx, 55000);
  EXPECT_EQ(form->Size.cy, 88000);
  EXPECT_EQ(form->ImageableArea.left, 0);
  // The top margin of 1.5 mm is stored as 1500 and moves only the top edge. The bottom edge is
  // still the full height of 88000, because its margin is 0.
  EXPECT_EQ(form->ImageableArea.top, 1500);
  EXPECT_EQ(form->ImageableArea.right, 55000);
  EXPECT_EQ(form->ImageableArea.bottom, 88000);
  EXPECT_EQ(param.Flags, kCardEditCreate | kCardEditStored);
  EXPECT_EQ(WideString(publicDm_.dmFormName), TEXT("Card55"));
  EXPECT_EQ(publicDm_.dmPaperSize, 3);  // after the two forms of the machine
  // The document's paper size is in tenths of a millimetre, not in the form's thousandths: 55000 /
  // 100 = 550 and 88000 / 100 = 880.
  EXPECT_EQ(publicDm_.dmPaperWidth, 550);
  EXPECT_EQ(publicDm_.dmPaperLength, 880);

  // The printer now offers the new card after its own papers; a user form beyond its extents
  // is not offered.
  wt::AddForm({.name = TEXT("Poster"), .width = 100000, .length = 150000, .right = 100000,
               .bottom = 150000});
  // Without an output buffer the call only returns the number of papers, which is then used to
  // size the buffer. Three are expected: the printer's own two and Card55, but not the poster.
  const int count = DeviceCapabilitiesW(TEXT("V820"), nullptr, DC_PAPERNAMES, nullptr, nullptr);
  ASSERT_EQ(count, 3);
  // Each paper name takes a fixed slot of 64 characters, so the third name starts at 2 * 64 = 128.
  std::vector<WCHAR> names(count * 64);
  ASSERT_EQ(DeviceCapabilitiesW(TEXT("V820"), nullptr, DC_PAPERNAMES, names.data(), nullptr), 3);
  EXPECT_EQ(WideString(names.data()), kCr80Extra);
  EXPECT_EQ(WideString(names.data() + 128), TEXT("Card55"));
}

TEST_F(CardDialogsTest, CardSizeEditorRefusesATakenNameAndASizeOutsideTheExtents) {
  // Puts the name on the machine beforehand, so the first row fails for its name alone; its width
  // of 55.0 is within the limits.
  wt::AddForm({.name = TEXT("Card55"), .width = 55000, .length = 88000, .right = 55000,
               .bottom = 88000});
  const struct {
    const WCHAR* name;
    const WCHAR* width;
    const WCHAR* text;
    const WCHAR* caption;
  } cases[] = {
      {TEXT("Card55"), TEXT("55.0"), TEXT("The card is exist. [Create]fail"), nullptr},
      // OK by Enter while the focus is still in Width: the width was never raised.
      {TEXT("Card45"), TEXT("45.0"),
       TEXT("Range of card size.\nWidth:50.0 ~ 60.0 mm\nHeight:80.0 ~ 95.0 mm"),
       TEXT("Card size error")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideString(c.name).size());
    // The stored bit is set on purpose before the dialog opens. After Cancel it must be gone, or
    // the caller would take an old success for a new one.
    PageParam param{kCardEditCreate | kCardEditStored, &context_};
    ModalRun run(kCardSizeEditorTemplate, CardSizeEditorProc, reinterpret_cast<LPARAM>(&param));
    HWND dialog = run.Wait(TEXT("Card_Create"));
    ASSERT_NE(dialog, nullptr);
    TypeInto(dialog, IDC_CARD_SIZE_NAME, c.name);
    TypeInto(dialog, IDC_CARD_SIZE_WIDTH, c.width);
    wt::SendKey(VK_RETURN);
    const auto box = wt::WaitForMessageBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, c.text);
    // A null caption means that the row leaves the caption unchecked.
    if (c.caption) {
      EXPECT_EQ(box->caption, c.caption);
    }
    // The editor has to own the box, so that it stays blocked until the message has been answered.
    EXPECT_EQ(box->owner, dialog);
    EXPECT_TRUE(wt::AnswerMessageBox(box->hwnd, IDOK));
    // The editor stays open; Cancel ends it with 0, the stored bit clear, the mode kept.
    ASSERT_TRUE(wt::WaitIdle(dialog));
    EXPECT_TRUE(IsWindow(dialog));
    wt::Click(GetDlgItem(dialog, IDCANCEL));
    EXPECT_EQ(run.Join(), 0);
    EXPECT_EQ(param.Flags, kCardEditCreate);
    EXPECT_EQ(WideString(publicDm_.dmFormName), kCr80Extra);
  }
  EXPECT_FALSE(Form(TEXT("Card45")).has_value());
}

// The upper limit applies while typing, the lower one only when the field is left. A lower limit
// applied at once would turn the first 5 of 55.0 into 50.0 before the rest could be typed.
TEST_F(CardDialogsTest, CardSizeEditorKeepsTheSizeWithinTheCardLimitsWhenLeft) {
  PageParam param{kCardEditCreate, &context_};
  ModalRun run(kCardSizeEditorTemplate, CardSizeEditorProc, reinterpret_cast<LPARAM>(&param));
  HWND dialog = run.Wait(TEXT("Card_Create"));
  ASSERT_NE(dialog, nullptr);
  TypeInto(dialog, IDC_CARD_SIZE_NAME, TEXT("Clamped"));
  // Margins other than 0 are set first, so that the later corrections of the size have to move the
  // right and bottom edges with them.
  TypeInto(dialog, IDC_CARD_SIZE_RIGHT, TEXT("2.0"));
  TypeInto(dialog, IDC_CARD_SIZE_BOTTOM, TEXT("3.0"));
  // 45 mm left with Tab is raised to 50 mm, the right edge moving with it (the margin stays).
  TypeInto(dialog, IDC_CARD_SIZE_WIDTH, TEXT("45.0"));
  wt::SendKey(VK_TAB);
  ASSERT_TRUE(wt::WaitIdle(dialog));
  EXPECT_EQ(Text(dialog, IDC_CARD_SIZE_WIDTH), TEXT("50.0"));
  EXPECT_EQ(Text(dialog, IDC_CARD_SIZE_RIGHT), TEXT("2.0"));
  // No Tab is needed here: 99 is above the limit and becomes 95.0 while the field still has the
  // focus. The 70 below stays as typed until Tab leaves the field.
  TypeInto(dialog, IDC_CARD_SIZE_HEIGHT, TEXT("99"));
  EXPECT_EQ(Text(dialog, IDC_CARD_SIZE_HEIGHT), TEXT("95.0"));
  TypeInto(dialog, IDC_CARD_SIZE_HEIGHT, TEXT("70"));
  wt::SendKey(VK_TAB);
  ASSERT_TRUE(wt::WaitIdle(dialog));
  EXPECT_EQ(Text(dialog, IDC_CARD_SIZE_HEIGHT), TEXT("80.0"));
  EXPECT_EQ(Text(dialog, IDC_CARD_SIZE_BOTTOM), TEXT("3.0"));
  wt::Click(GetDlgItem(dialog, IDOK));
  EXPECT_EQ(run.Join(), IDOK);
  const auto form = Form(TEXT("Clamped"));
  ASSERT_TRUE(form.has_value());
  EXPECT_EQ(form->Size.cx, 50000);
  EXPECT_EQ(form->Size.cy, 80000);
  // The edges are the corrected size less the margins: 50000 - 2000 = 48000 and 80000 - 3000 =
  // 77000.
  EXPECT_EQ(form->ImageableArea.right, 48000);
  EXPECT_EQ(form->ImageableArea.bottom, 77000);
}

TEST_F(CardDialogsTest, CardSizeEditorInPixelsUsesEachDirectionsResolution) {
  privateDm_->Unit = 2;
  // Only the vertical resolution is raised, so a width and a height converted with the same
  // resolution would be noticed. 56.0 / 25.4 * 600 is 1322.8 and 89.4 / 25.4 * 1200 is 4223.6,
  // both shown rounded to the nearest pixel.
  publicDm_.dmYResolution = 1200;
  PageParam param{kCardEditCreate, &context_};
  ModalRun run(kCardSizeEditorTemplate, CardSizeEditorProc, reinterpret_cast<LPARAM>(&param));
  HWND dialog = run.Wait(TEXT("Card_Create"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Text(dialog, IDC_CARD_SIZE_WIDTH), TEXT("1323"));   // 56.0 mm at 600 dpi
  EXPECT_EQ(Text(dialog, IDC_CARD_SIZE_HEIGHT), TEXT("4224"));  // 89.4 mm at 1200 dpi
  EXPECT_EQ(Text(dialog, IDC_CARD_SIZE_UNIT_LABEL), TEXT("Unit( pixels )"));
  wt::Click(GetDlgItem(dialog, IDCANCEL));
  EXPECT_EQ(run.Join(), 0);
}

TEST_F(CardDialogsTest, CardSizeEditorEditsTheCurrentFormUnchangedByItsOwnDisplay) {
  // All four margins are 1 mm, so each edge differs from the card's border and a mix-up of edge
  // and margin would show.
  wt::AddForm({.name = TEXT("Card55"), .width = 55000, .length = 88000, .left = 1000, .top = 1000,
               .right = 54000, .bottom = 87000});
  SetFormName(TEXT("Card55"));
  // In inch the lengths are shown rounded; showing them must not change the form.
  privateDm_->Unit = 0;
  PageParam param{kCardEditChange, &context_};
  ModalRun run(kCardSizeEditorTemplate, CardSizeEditorProc, reinterpret_cast<LPARAM>(&param));
  HWND dialog = run.Wait(TEXT("Card_Edit"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Text(dialog, IDC_CARD_SIZE_NAME), TEXT("Card55"));
  // The name identifies the form being changed, so it is locked in this mode; in create mode it
  // can be edited.
  EXPECT_FALSE(wt::ReadControl(GetDlgItem(dialog, IDC_CARD_SIZE_NAME)).enabled);
  EXPECT_EQ(Text(dialog, IDC_CARD_SIZE_WIDTH), TEXT("2.165"));
  EXPECT_EQ(Text(dialog, IDC_CARD_SIZE_HEIGHT), TEXT("3.465"));
  EXPECT_EQ(Text(dialog, IDC_CARD_SIZE_RIGHT), TEXT("0.039"));
  wt::Click(GetDlgItem(dialog, IDOK));
  EXPECT_EQ(run.Join(), IDOK);
  EXPECT_EQ(param.Flags, kCardEditChange | kCardEditStored);
  const auto form = Form(TEXT("Card55"));
  ASSERT_TRUE(form.has_value());
  // Reading the shown text back would give 2.165 * 25.4 = 54.991 mm, or 54991. The exact 55000
  // shows that a length nobody edited is kept as it was loaded.
  EXPECT_EQ(form->Size.cx, 55000);
  EXPECT_EQ(form->Size.cy, 88000);
  EXPECT_EQ(form->ImageableArea.left, 1000);
  EXPECT_EQ(form->ImageableArea.right, 54000);
  // The paper number is the form's place in the machine's list counted from 1, and Card55 was
  // added after the fixture's two forms.
  EXPECT_EQ(publicDm_.dmPaperSize, 3);
}

TEST_F(CardDialogsTest, CardSizeEditorReportsAFormTheSpoolerWillNotChange) {
  SetFormName(TEXT("CR80(54.0 x 85.6 mm)"));  // built in
  PageParam param{kCardEditChange, &context_};
  ModalRun run(kCardSizeEditorTemplate, CardSizeEditorProc, reinterpret_cast<LPARAM>(&param));
  HWND dialog = run.Wait(TEXT("Card_Edit"));
  ASSERT_NE(dialog, nullptr);
  wt::Click(GetDlgItem(dialog, IDOK));
  const auto box = wt::WaitForMessageBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, TEXT("[Edit]fail"));
  EXPECT_TRUE(wt::AnswerMessageBox(box->hwnd, IDOK));
  ASSERT_TRUE(wt::WaitIdle(dialog));
  wt::Click(GetDlgItem(dialog, IDCANCEL));
  EXPECT_EQ(run.Join(), 0);
  // The mode bit is still there and the stored bit is not, so the caller can tell that the form
  // was not changed.
  EXPECT_EQ(param.Flags, kCardEditChange);
}

TEST_F(CardDialogsTest, CardSizeEditorRefusesAPrintableAreaTurnedInsideOut) {
  PageParam param{kCardEditCreate, &context_};
  ModalRun run(kCardSizeEditorTemplate, CardSizeEditorProc, reinterpret_cast<LPARAM>(&param));
  HWND dialog = run.Wait(TEXT("Card_Create"));
  ASSERT_NE(dialog, nullptr);
  TypeInto(dialog, IDC_CARD_SIZE_NAME, TEXT("Inverted"));
  // A left edge at 50 mm, then a card of 40 mm: the right edge moves left of it.
  TypeInto(dialog, IDC_CARD_SIZE_LEFT, TEXT("50.0"));
  TypeInto(dialog, IDC_CARD_SIZE_WIDTH, TEXT("40.0"));
  wt::Click(GetDlgItem(dialog, IDOK));
  const auto box = wt::WaitForMessageBox();
  ASSERT_TRUE(box.has_value());
  // The refusal comes as the general create failure, not as the message that names the allowed
  // card sizes.
  EXPECT_EQ(box->text, TEXT("[Create]fail"));
  EXPECT_TRUE(wt::AnswerMessageBox(box->hwnd, IDOK));
  ASSERT_TRUE(wt::WaitIdle(dialog));
  wt::Click(GetDlgItem(dialog, IDCANCEL));
  EXPECT_EQ(run.Join(), 0);
  EXPECT_FALSE(Form(TEXT("Inverted")).has_value());
}

TEST_F(CardDialogsTest, CardSizeEditorCutsALongNameAndRefusesAnOverlongText) {
  // The document names a form that the machine lacks. The editor must still open, with nothing to
  // take its lengths from.
  SetFormName(TEXT("No such form"));
  PageParam param{kCardEditCreate, &context_};
  ModalRun run(kCardSizeEditorTemplate, CardSizeEditorProc, reinterpret_cast<LPARAM>(&param));
  HWND dialog = run.Wait(TEXT("Card_Create"));
  ASSERT_NE(dialog, nullptr);
  // A form the machine does not have: every length starts at 0.
  for (int id : {IDC_CARD_SIZE_WIDTH, IDC_CARD_SIZE_HEIGHT, IDC_CARD_SIZE_LEFT, IDC_CARD_SIZE_RIGHT,
                 IDC_CARD_SIZE_TOP, IDC_CARD_SIZE_BOTTOM})
    EXPECT_EQ(Text(dialog, id), TEXT("0.0"));
  const WideString forty = TEXT("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn");
  TypeInto(dialog, IDC_CARD_SIZE_NAME, forty);
  wt::TypeText(WideString(23, TEXT('x')));  // 63 characters in all
  ASSERT_TRUE(wt::WaitIdle(dialog));
  // Of the 40 + 23 = 63 characters typed, the first 31 remain. With the terminator they just fill
  // the 32 characters of dmFormName, so the card's name fits the document record uncut.
  EXPECT_EQ(Text(dialog, IDC_CARD_SIZE_NAME), forty.substr(0, 31));
  // Both lengths began at 0 and have to be typed, as a card outside 50.0 to 60.0 by 80.0 to 95.0
  // mm would be refused at OK.
  TypeInto(dialog, IDC_CARD_SIZE_WIDTH, TEXT("54.0"));
  TypeInto(dialog, IDC_CARD_SIZE_HEIGHT, TEXT("86.0"));
  wt::Click(GetDlgItem(dialog, IDOK));
  EXPECT_EQ(run.Join(), IDOK);
  // The form is looked up under the shortened name, which shows that the machine stored the same
  // text as the edit displayed.
  EXPECT_TRUE(Form(forty.substr(0, 31)).has_value());
}

}  // namespace
