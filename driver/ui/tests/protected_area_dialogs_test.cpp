// The protected area and resolution dialogs shown modally from the resource library and used as
// a user uses them: clicks, combo entries, the file dialog and message boxes answered.
#include <gtest/gtest.h>
#include <winplat_testing/dialogs.h>
#include <winplat_testing/file_dialogs.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "graphics_dialogs.h"
#include "private_devmode.h"
#include "protected_area.h"
#include "protected_area_dialog_ids.h"
#include "resolution_dialog_ids.h"
#include "sheets.h"
#include "dialog_test_helpers.h"
#include "text_fit.h"
#include "ui_module.h"
#include "unique_handle.h"
#include <wide_string.h>

namespace {

namespace wt = winplat::testing;
using dialog_test::ModalRun;
using dialog_test::SavePicture;
using dialog_test::WriteMachineFile;

// The dialog title is the device name followed by a fixed suffix, so this value goes with the
// "V820" that SetUp puts into publicDm_.
constexpr const WCHAR* kProtectedAreaTitle = TEXT("V820_Protected Area Setting");
// Chinese for "resolution settings", written as escapes so that the match does not depend on the
// encoding of the source.
constexpr const WCHAR* kResolutionTitle = TEXT("\u5206\u8fa8\u7387\u8bbe\u7f6e");
constexpr const WCHAR* kNotSupported = TEXT(
    "The format of bitmap selected is not support. Select a monochrome bitmap and the size is ")
    TEXT("2112 x 1324 pixel.");
constexpr const WCHAR* kInvalidPath = TEXT("File path is invalid. Select again please.");


// A BMP file of width x height at `bits` per pixel; a 1-bit one is black on its left half and
// white on its right half, other depths carry their headers only.
std::vector<BYTE> BmpFile(LONG width, LONG height, WORD bits) {
  // A 1-bit bitmap needs a two-entry colour table; the other depths made here get none.
  const DWORD colours = bits == 1 ? 2 : 0;
  // Rows of a BMP are padded to whole 32-bit units. At 2112 pixels of 1 bit, (2112 + 31) / 32 = 66
  // units, so a row takes 264 bytes; at 1324 pixels it is 42 units, or 168 bytes.
  const DWORD stride = (static_cast<DWORD>(width) * bits + 31) / 32 * 4;
  const DWORD pixelBytes = bits == 1 ? stride * static_cast<DWORD>(height) : 0;
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  // The pixels start behind both headers and the colour table: 14 + 40 + 8 = 62 bytes for a 1-bit
  // file. The other depths end at byte 54, having no pixels.
  file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + colours * 4;
  file.bfSize = file.bfOffBits + pixelBytes;
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof(info);
  info.biWidth = width;
  // A positive height means rows stored bottom up. All rows are alike here, so their order does
  // not matter.
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = bits;
  // The vector starts zero-filled. Pixel bits of 0 select the first palette entry, so the black
  // left half needs no writing.
  std::vector<BYTE> bytes(file.bfSize);
  std::memcpy(bytes.data(), &file, sizeof(file));
  std::memcpy(bytes.data() + sizeof(file), &info, sizeof(info));
  if (bits == 1) {
    BYTE* palette = bytes.data() + sizeof(file) + sizeof(info);
    const RGBQUAD black = {0, 0, 0, 0}, white = {255, 255, 255, 0};
    std::memcpy(palette, &black, 4);
    std::memcpy(palette + 4, &white, 4);
    for (LONG row = 0; row < height; ++row) {
      BYTE* line = bytes.data() + file.bfOffBits + static_cast<size_t>(row) * stride;
      // Half the width in pixels, at eight pixels a byte, is width / 16 bytes: 132 of the 264 for
      // a width of 2112. Setting the rest to ones selects the white entry, and the row padding is
      // filled along with it.
      std::memset(line + width / 16, 0xFF, stride - static_cast<DWORD>(width / 16));
    }
  }
  return bytes;
}

WideString Text(HWND dialog, int id) { return wt::ReadControl(GetDlgItem(dialog, id)).text; }

// Chooses a closed drop-down list's entry with the keyboard: Tab until the list has the focus,
// then Home and Down arrows.
bool ChooseByKeys(HWND dialog, int id, int index) {
  HWND list = GetDlgItem(dialog, id);
  // Keyboard input goes to the foreground window, so the dialog has to be in front before the
  // first key.
  SetForegroundWindow(dialog);
  // The wait after a Tab lets the dialog move the focus before it is read again. After eight Tabs
  // without reaching the list the search gives up, so a list that cannot take the focus does not
  // loop forever.
  for (int tabs = 0; wt::FocusOf(dialog) != list; ++tabs) {
    if (tabs == 8) return false;
    wt::SendKey(VK_TAB);
    wt::WaitIdle(dialog);
  }
  // Home makes the result independent of the entry selected before: from entry 0, `index` Down
  // presses arrive at `index`.
  wt::SendKey(VK_HOME);
  for (int i = 0; i < index; ++i) wt::SendKey(VK_DOWN);
  // The selection is read back, so a lost key gives false here rather than a puzzling mismatch
  // later in the test.
  return wt::WaitIdle(dialog) && wt::ReadControl(list).selection == index;
}

// Fixture for both dialogs: a test machine, the resource library, and a settings context whose
// pointers lead to blocks the fixture owns. Tests edit those blocks directly before a dialog
// starts and compare them after it ends.
class ProtectedAreaDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ResourceLibrary is a global that the dialogs under test use too, so it has to be set before
    // a dialog starts. The machine already exists here, being a member built before SetUp runs.
    ResourceLibrary = LoadLibraryW(TEXT("TLV820RC.dll"));
    ASSERT_NE(ResourceLibrary, nullptr);
    publicDm_.dmSize = sizeof(DEVMODEW);
    lstrcpyW(publicDm_.dmDeviceName, TEXT("V820"));
    publicDm_.dmDuplex = 1;
    // 0x101 is the value that the resolution dialog shows as 600 x 600 dpi in both of its lists.
    for (SideSettings* side : {&privateDm_->FrontSide, &privateDm_->BackSide}) {
      side->ResolutionModes = 0x101;
    }
    context_.PrivateDm = privateDm_.get();
    context_.PublicDm = &publicDm_;
    // Page 2 with UseBack 0 makes the front side the edited one; tests for the other side or page
    // change these values.
    context_.ActivePage = 2;
  }
  // Runs before the members are destroyed, so the library is released while the test machine still
  // exists.
  void TearDown() override { UniqueModule::CloseHeld(ResourceLibrary); }

  SideSettings& Front() { return privateDm_->FrontSide; }
  SideSettings& Back() { return privateDm_->BackSide; }
  PrivateDevmode Snapshot() const { return *privateDm_; }
  // Compares the whole block byte for byte, so a stray write to another field or to the other side
  // fails the test as well.
  bool Unchanged(const PrivateDevmode& before) const {
    return std::memcmp(&before, privateDm_.get(), sizeof(before)) == 0;
  }

  // The colour of the preview at a fraction of the fitted card picture.
  static COLORREF PreviewPixel(HWND dialog, double fx, double fy, int width = 244, int height = 152) {
    HWND preview = GetDlgItem(dialog, IDC_PROTECTED_PREVIEW);
    RECT client = {};
    GetClientRect(preview, &client);
    // The fractions count from the fitted picture, not from the control, whose margin is grey.
    // Width and height must be those of the picture on show: 244 x 152 and 2112 x 1324 differ
    // slightly in proportion, so they fit differently.
    const RECT fitted = FitPreviewPicture(client, width, height);
    HDC dc = GetDC(preview);
    const COLORREF colour =
        GetPixel(dc, fitted.left + static_cast<int>(fx * (fitted.right - fitted.left)),
                 fitted.top + static_cast<int>(fy * (fitted.bottom - fitted.top)));
    ReleaseDC(preview, dc);
    return colour;
  }
  // Gold needs strong red and a blue more than 80 below it, which rules out white and greys. The
  // three tests leave a gap between them: the preview's background, 130 in all channels, is
  // neither gold, white nor dark.
  static bool IsGold(COLORREF c) { return GetRValue(c) > 150 && GetRValue(c) - GetBValue(c) > 80; }
  static bool IsWhite(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200; }
  static bool IsDark(COLORREF c) { return GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80; }

  // Answers the Browse button's file dialog with `path`.
  static void Browse(HWND dialog, const WideString& path) {
    // A failed ASSERT leaves just this helper, not the test, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE. For a refused file a message box is still open on return, and the
    // caller has to answer it.
    wt::Click(GetDlgItem(dialog, IDC_PROTECTED_BROWSE));
    const auto files = wt::WaitForFileDialog();
    ASSERT_TRUE(files.has_value());
    ASSERT_EQ(files->filters.size(), 1u);
    EXPECT_EQ(files->filters[0], (wt::FileFilter{TEXT("bitmap files(*.bmp)"), TEXT("*.bmp")}));
    EXPECT_TRUE(wt::AnswerFileDialog(files->hwnd, path));
    wt::WaitIdle(dialog);
  }

  // Declared first, so the machine is built before the other members and destroyed after them.
  wt::ScopedMachine machine_;
  DEVMODEW publicDm_ = {};
  // make_unique value-initialises the block, so the mask starts switched off, with type 0 and an
  // empty path.
  std::unique_ptr<PrivateDevmode> privateDm_ = std::make_unique<PrivateDevmode>();
  SheetContext context_ = {};
};

// ---- The protected area dialog ----

TEST_F(ProtectedAreaDialogsTest, PathControlsShowOnlyForAUserDefinedBlockedArea) {
  ASSERT_NO_FATAL_FAILURE(WriteMachineFile(TEXT("C:\\mask.bmp"), BmpFile(2112, 1324, 1)));
  // The path controls show when the area is blocked and its type is the user bitmap; one of the
  // two is not enough. The Clear button's enabled state follows the path alone, even while the
  // button is hidden, as in the third and fifth rows.
  const struct {
    SHORT on, type;
    const WCHAR* path;
    bool shown, clearEnabled;
  } cases[] = {
      {1, kMaskUserBitmap, TEXT(""), true, false},
      {1, kMaskUserBitmap, TEXT("C:\\mask.bmp"), true, true},
      {0, kMaskUserBitmap, TEXT("C:\\mask.bmp"), false, true},
      {1, kMaskStripe, TEXT(""), false, false},
      {1, kMaskChipTurned, TEXT("C:\\mask.bmp"), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.on) + " " + std::to_string(c.type));
    Front().NonPrintMaskOn = c.on;
    Front().NonPrintMaskType = c.type;
    lstrcpyW(Front().NonPrintMaskPath, c.path);
    // The dialog works on this object through its address, so it is declared before the run and
    // outlives it.
    PageParam param{0, &context_};
    ModalRun run(kProtectedAreaDialogTemplate, ProtectedAreaDialogProc, &param);
    HWND dialog = run.Wait(kProtectedAreaTitle);
    ASSERT_NE(dialog, nullptr);
    const auto list = wt::ReadControl(GetDlgItem(dialog, IDC_PROTECTED_MASK_LIST));
    EXPECT_EQ(list.entries,
              (std::vector<WideString>{TEXT("ISO Magnetic Stripe"), TEXT("ISO 7816 IC Card"),
                                       TEXT("ISO 7816 IC Card 180\u00B0"), TEXT("User Defined")}));
    // The stored mask type doubles as the index in the list. Reordering the entries would
    // therefore change what saved settings mean.
    EXPECT_EQ(list.selection, c.type);
    EXPECT_EQ(
        wt::ReadControl(GetDlgItem(dialog, c.on ? IDC_PROTECTED_BLOCK : IDC_PROTECTED_PRINT_ALL))
            .check,
        static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(Text(dialog, IDC_PROTECTED_PATH), c.path);
    for (int id : {IDC_PROTECTED_PATH, IDC_PROTECTED_BROWSE, IDC_PROTECTED_CLEAR})
      EXPECT_EQ(wt::ReadControl(GetDlgItem(dialog, id)).visible, c.shown) << id;
    EXPECT_EQ(wt::ReadControl(GetDlgItem(dialog, IDC_PROTECTED_CLEAR)).enabled, c.clearEnabled);
    // The user switches to a user-defined blocked area and back.
    wt::Click(GetDlgItem(dialog, IDC_PROTECTED_BLOCK));
    ASSERT_TRUE(
        wt::ChooseComboEntry(GetDlgItem(dialog, IDC_PROTECTED_MASK_LIST), TEXT("User Defined")));
    wt::WaitIdle(dialog);
    EXPECT_TRUE(wt::ReadControl(GetDlgItem(dialog, IDC_PROTECTED_BROWSE)).visible);
    // The list still says "User Defined" here; printing the whole side is enough to hide the path
    // controls.
    wt::Click(GetDlgItem(dialog, IDC_PROTECTED_PRINT_ALL));
    wt::WaitIdle(dialog);
    EXPECT_FALSE(wt::ReadControl(GetDlgItem(dialog, IDC_PROTECTED_BROWSE)).visible);
    wt::Click(GetDlgItem(dialog, IDC_PROTECTED_CANCEL));
    EXPECT_EQ(run.Join(), FALSE);
  }
}

// Every label, button and list item shows whole, with the path controls of a user-defined area.
TEST_F(ProtectedAreaDialogsTest, EveryShownTextAndListItemFitsItsControl) {
  Front().NonPrintMaskOn = 1;
  Front().NonPrintMaskType = kMaskUserBitmap;
  PageParam param{0, &context_};
  ModalRun run(kProtectedAreaDialogTemplate, ProtectedAreaDialogProc, &param);
  HWND dialog = run.Wait(kProtectedAreaTitle);
  ASSERT_NE(dialog, nullptr);
  // Makes sure the path controls are on show before the texts are measured, since they are part of
  // what this test is about.
  ASSERT_TRUE(wt::ReadControl(GetDlgItem(dialog, IDC_PROTECTED_BROWSE)).visible);
  // Faults are added as separate failures, so one run reports them all.
  for (const text_fit::Fault& f : text_fit::FaultsOf(dialog, true))
    ADD_FAILURE() << text_fit::Describe(f);
  SavePicture(dialog, "protected_area_dialog_user_defined.png");
  wt::Click(GetDlgItem(dialog, IDC_PROTECTED_CANCEL));
  EXPECT_EQ(run.Join(), FALSE);
}

// Runs the dialog once per row and compares the whole settings block with a copy in which just the
// expected side's two mask fields are changed. That proves both what is stored and that nothing
// else moves.
TEST_F(ProtectedAreaDialogsTest, OkStoresTheChoiceIntoTheEditedSideCancelStoresNothing) {
  // Page, UseBack and duplex pick the side; the next fields are the user's actions, the last ones
  // the outcome. Flags tells whether OK changed the settings, which is not the same as the result:
  // the fourth row ends with TRUE but Flags 0, because the choice equals what was stored.
  const struct {
    DWORD activePage;
    SHORT useBack;
    SHORT duplex;
    int radio;        // clicked, 0 none
    int type;         // chosen, -1 none
    int end;          // IDC_PROTECTED_OK, IDC_PROTECTED_CANCEL, IDOK (Enter) or IDCANCEL (Escape)
    bool back;        // the block that changes
    SHORT on, maskType;
    BYTE flags;
    INT_PTR result;
  } cases[] = {
      {2, 0, 1, IDC_PROTECTED_BLOCK, 1, IDC_PROTECTED_OK, false, 1, 1, 1, TRUE},
      {2, 0, 1, IDC_PROTECTED_BLOCK, -1, IDC_PROTECTED_OK, false, 1, 0, 1, TRUE},
      {2, 0, 1, 0, 2, IDC_PROTECTED_OK, false, 0, 2, 1, TRUE},   // only the type: still stored
      {2, 0, 1, 0, -1, IDC_PROTECTED_OK, false, 0, 0, 0, TRUE},  // no change
      {2, 0, 1, IDC_PROTECTED_PRINT_ALL, 0, IDC_PROTECTED_OK, false, 0, 0, 0,
       TRUE},  // clicks that change nothing
      {2, 0, 1, IDC_PROTECTED_BLOCK, 1, IDOK, false, 1, 1, 1, TRUE},
      {2, 0, 1, IDC_PROTECTED_BLOCK, 1, IDC_PROTECTED_CANCEL, false, 0, 0, 0, FALSE},
      {2, 0, 1, IDC_PROTECTED_BLOCK, 2, IDCANCEL, false, 0, 0, 0, FALSE},
      {2, 2, 2, IDC_PROTECTED_BLOCK, 1, IDC_PROTECTED_OK, true, 1, 1, 1,
       TRUE},  // swapped sides on "Graphics"
      {3, 0, 2, IDC_PROTECTED_BLOCK, 2, IDC_PROTECTED_OK, true, 1, 2, 1, TRUE},  // "Graphics(Back)"
      {3, 1, 1, IDC_PROTECTED_BLOCK, 1, IDC_PROTECTED_OK, false, 1, 1, 1,
       TRUE},  // swapped on "Graphics(Back)"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.activePage) + " " + std::to_string(c.useBack) + " " +
                 std::to_string(c.radio) + " " + std::to_string(c.type) + " " + std::to_string(c.end));
    *privateDm_ = PrivateDevmode{};
    // The reset above assigns into the same block, so context_.PrivateDm stays valid and no row
    // sees what the row before it stored.
    privateDm_->UseBack = c.useBack;
    publicDm_.dmDuplex = c.duplex;
    context_.ActivePage = c.activePage;
    const PrivateDevmode before = Snapshot();
    // The starting 7 is neither of the expected outcomes, so a 0 or 1 read after the run was
    // written by the dialog, also when it was cancelled.
    PageParam param{7, &context_};
    ModalRun run(kProtectedAreaDialogTemplate, ProtectedAreaDialogProc, &param);
    HWND dialog = run.Wait(kProtectedAreaTitle);
    ASSERT_NE(dialog, nullptr);
    if (c.radio) wt::Click(GetDlgItem(dialog, c.radio));
    if (c.type >= 0) {
      ASSERT_TRUE(wt::ChooseComboEntry(GetDlgItem(dialog, IDC_PROTECTED_MASK_LIST), c.type));
    }
    wt::WaitIdle(dialog);
    // Nothing reaches the settings before OK.
    EXPECT_TRUE(Unchanged(before));
    // The dialog manager turns Escape into IDCANCEL, and Enter into the default button's command
    // or IDOK. These rows therefore go through the keyboard, while the others click the dialog's
    // own buttons.
    if (c.end == IDCANCEL || c.end == IDOK) {
      SetForegroundWindow(dialog);
      wt::SendKey(c.end == IDOK ? VK_RETURN : VK_ESCAPE);
    } else {
      wt::Click(GetDlgItem(dialog, c.end));
    }
    // Join comes before the checks: the dialog has to be finished before its Flags and the
    // settings are read.
    EXPECT_EQ(run.Join(), c.result);
    EXPECT_EQ(param.Flags, c.flags);
    const SideSettings& changed = c.back ? Back() : Front();
    EXPECT_EQ(changed.NonPrintMaskOn, c.on);
    EXPECT_EQ(changed.NonPrintMaskType, c.maskType);
    PrivateDevmode expected = before;
    SideSettings& expectedSide = c.back ? expected.BackSide : expected.FrontSide;
    expectedSide.NonPrintMaskOn = c.on;
    expectedSide.NonPrintMaskType = c.maskType;
    EXPECT_TRUE(Unchanged(expected));
  }
}

// One dialog stays open through a series of files: four refused ones, one cut short, and a good
// one that is cleared and chosen again. The settings must stay as they were until the final OK.
TEST_F(ProtectedAreaDialogsTest, BrowseRefusesBadBitmapsAndStoresAGoodOne) {
  Front().NonPrintMaskOn = 1;
  Front().NonPrintMaskType = kMaskUserBitmap;
  // Each of the two unsupported files breaks one rule: this one has the right size but 24 bits per
  // pixel, the next one has 1 bit but its sides exchanged.
  ASSERT_NO_FATAL_FAILURE(WriteMachineFile(TEXT("C:\\colour.bmp"), BmpFile(2112, 1324, 24)));
  ASSERT_NO_FATAL_FAILURE(WriteMachineFile(TEXT("C:\\turned.bmp"), BmpFile(1324, 2112, 1)));
  ASSERT_NO_FATAL_FAILURE(WriteMachineFile(TEXT("C:\\mask.bmp"), BmpFile(2112, 1324, 1)));
  // A path of 260 characters does not fit the setting.
  WideString deep = TEXT("C:\\");
  // The folders are made one level at a time, as CreateDirectoryW does not create missing parents.
  // Each level adds 8 characters, so 20 levels after "C:\" make 163.
  for (int i = 0; i < 20; ++i) {
    deep += TEXT("folder") + WideString(1, static_cast<WCHAR>(TEXT('a') + i)) + TEXT("\\");
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
  }
  // Fills the name up to exactly 260 characters: 163 for the folders, 260 - 163 - 4 = 93 for the
  // name and 4 for the extension. The file itself is a valid bitmap, so its length is the one
  // reason to refuse it.
  const WideString tooLong = deep + WideString(260 - deep.size() - 4, TEXT('n')) + TEXT(".bmp");
  ASSERT_NO_FATAL_FAILURE(WriteMachineFile(tooLong, BmpFile(2112, 1324, 1)));

  const PrivateDevmode before = Snapshot();
  PageParam param{0, &context_};
  ModalRun run(kProtectedAreaDialogTemplate, ProtectedAreaDialogProc, &param);
  HWND dialog = run.Wait(kProtectedAreaTitle);
  ASSERT_NE(dialog, nullptr);
  const struct {
    WideString path;
    const WCHAR* message;
  } refused[] = {
      {TEXT("C:\\colour.bmp"), kNotSupported},
      {TEXT("C:\\turned.bmp"), kNotSupported},
      {TEXT("C:\\missing.bmp"), kInvalidPath},
      {tooLong, kInvalidPath},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.path.size());
    ASSERT_NO_FATAL_FAILURE(Browse(dialog, r.path));
    // The box has to be answered before the next file is tried, as it holds the dialog until then.
    const auto box = wt::WaitForMessageBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, r.message);
    EXPECT_EQ(box->caption, TEXT("V820"));
    EXPECT_EQ(box->owner, dialog);
    EXPECT_TRUE(wt::AnswerMessageBox(box->hwnd, IDOK));
    wt::WaitIdle(dialog);
    // A refused file leaves the path empty and Clear disabled, so the next row starts from the
    // same state.
    EXPECT_EQ(Text(dialog, IDC_PROTECTED_PATH), TEXT(""));
    EXPECT_FALSE(wt::ReadControl(GetDlgItem(dialog, IDC_PROTECTED_CLEAR)).enabled);
  }
  // Without a bitmap the preview shows the blank card.
  EXPECT_TRUE(IsWhite(PreviewPixel(dialog, 0.25, 0.5)));
  // So it does for a bitmap whose headers pass but whose pixels are cut short.
  std::vector<BYTE> cut = BmpFile(2112, 1324, 1);
  // Half of 62 + 264 * 1324 = 349598 bytes is 174799: headers and palette stay whole, and the
  // sizes they state no longer match the file.
  cut.resize(cut.size() / 2);
  ASSERT_NO_FATAL_FAILURE(WriteMachineFile(TEXT("C:\\cut.bmp"), cut));
  ASSERT_NO_FATAL_FAILURE(Browse(dialog, TEXT("C:\\cut.bmp")));
  EXPECT_TRUE(wt::OpenMessageBoxes().empty());
  // The file is accepted without a message, since choosing a file does not test that all its
  // pixels are there.
  EXPECT_EQ(Text(dialog, IDC_PROTECTED_PATH), TEXT("C:\\cut.bmp"));
  EXPECT_TRUE(IsWhite(PreviewPixel(dialog, 0.25, 0.5)));

  ASSERT_NO_FATAL_FAILURE(Browse(dialog, TEXT("C:\\mask.bmp")));
  EXPECT_TRUE(wt::OpenMessageBoxes().empty());
  EXPECT_EQ(Text(dialog, IDC_PROTECTED_PATH), TEXT("C:\\mask.bmp"));
  EXPECT_TRUE(wt::ReadControl(GetDlgItem(dialog, IDC_PROTECTED_CLEAR)).enabled);
  // The preview shows the bitmap: black on the left, white on the right.
  EXPECT_TRUE(IsDark(PreviewPixel(dialog, 0.25, 0.5, 2112, 1324)));
  // The points lie a quarter of the width to either side of the black and white boundary, so
  // rounding in the scaling cannot move them across it.
  EXPECT_TRUE(IsWhite(PreviewPixel(dialog, 0.75, 0.5, 2112, 1324)));

  wt::Click(GetDlgItem(dialog, IDC_PROTECTED_CLEAR));
  wt::WaitIdle(dialog);
  EXPECT_EQ(Text(dialog, IDC_PROTECTED_PATH), TEXT(""));
  EXPECT_FALSE(wt::ReadControl(GetDlgItem(dialog, IDC_PROTECTED_CLEAR)).enabled);
  EXPECT_TRUE(IsWhite(PreviewPixel(dialog, 0.25, 0.5)));

  ASSERT_NO_FATAL_FAILURE(Browse(dialog, TEXT("C:\\mask.bmp")));
  // Checked right before OK: browsing and clearing work on the dialog's own state and not on the
  // settings.
  EXPECT_TRUE(Unchanged(before));
  wt::Click(GetDlgItem(dialog, IDC_PROTECTED_OK));
  EXPECT_EQ(run.Join(), TRUE);
  EXPECT_EQ(param.Flags, 1);
  EXPECT_EQ(WideString(Front().NonPrintMaskPath), TEXT("C:\\mask.bmp"));
  EXPECT_EQ(Back().NonPrintMaskPath[0], 0);
}

// OK tests the user bitmap again rather than relying on the test made when it was chosen. A
// failure keeps the dialog open without a message.
TEST_F(ProtectedAreaDialogsTest, OkStaysOpenWhileTheUserBitmapFailsTheTest) {
  ASSERT_NO_FATAL_FAILURE(WriteMachineFile(TEXT("C:\\mask.bmp"), BmpFile(2112, 1324, 1)));
  const PrivateDevmode before = Snapshot();
  PageParam param{0, &context_};
  ModalRun run(kProtectedAreaDialogTemplate, ProtectedAreaDialogProc, &param);
  HWND dialog = run.Wait(kProtectedAreaTitle);
  ASSERT_NE(dialog, nullptr);
  wt::Click(GetDlgItem(dialog, IDC_PROTECTED_BLOCK));
  ASSERT_TRUE(
      wt::ChooseComboEntry(GetDlgItem(dialog, IDC_PROTECTED_MASK_LIST), TEXT("User Defined")));
  wt::WaitIdle(dialog);
  // No bitmap chosen yet.
  wt::Click(GetDlgItem(dialog, IDC_PROTECTED_OK));
  // The click must be handled before visibility is read; otherwise a dialog that is just about to
  // close would still count as open.
  ASSERT_TRUE(wt::WaitIdle(dialog));
  EXPECT_TRUE(IsWindowVisible(dialog));
  // A bitmap that is gone by the time of OK.
  ASSERT_NO_FATAL_FAILURE(Browse(dialog, TEXT("C:\\mask.bmp")));
  // Deleted after Browse has accepted it, because a missing file would already be refused there.
  ASSERT_TRUE(DeleteFileW(TEXT("C:\\mask.bmp")));
  wt::Click(GetDlgItem(dialog, IDC_PROTECTED_OK));
  ASSERT_TRUE(wt::WaitIdle(dialog));
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_TRUE(wt::OpenMessageBoxes().empty());
  EXPECT_TRUE(Unchanged(before));
  // A failing bitmap is no obstacle once printing covers the whole side.
  wt::Click(GetDlgItem(dialog, IDC_PROTECTED_PRINT_ALL));
  wt::Click(GetDlgItem(dialog, IDC_PROTECTED_OK));
  EXPECT_EQ(run.Join(), TRUE);
  EXPECT_EQ(param.Flags, 1);
  EXPECT_EQ(Front().NonPrintMaskOn, 0);
  // Type and path are stored although the mask is off, so the user's choice is still there when
  // the area is blocked again.
  EXPECT_EQ(Front().NonPrintMaskType, kMaskUserBitmap);
  EXPECT_EQ(WideString(Front().NonPrintMaskPath), TEXT("C:\\mask.bmp"));
}

TEST_F(ProtectedAreaDialogsTest, PreviewShowsTheChosenArea) {
  Front().NonPrintMaskOn = 1;
  Front().NonPrintMaskType = kMaskStripe;
  PageParam param{0, &context_};
  ModalRun run(kProtectedAreaDialogTemplate, ProtectedAreaDialogProc, &param);
  HWND dialog = run.Wait(kProtectedAreaTitle);
  ASSERT_NE(dialog, nullptr);
  // Points on the stripe, on the chip and on the turned chip.
  const struct Point {
    // Fractions of the card picture, as PreviewPixel takes them. The turned chip's point is the
    // chip's point after half a turn: 1 - 0.13 = 0.87 and 1 - 0.46 = 0.54.
    double x, y;
  } stripe{0.5, 0.19}, chip{0.13, 0.46}, turned{0.87, 0.54};
  // Tests all three spots for every choice, so a mask left over from the previous choice fails
  // too. The fourth point, low in the middle, lies outside all the areas and must stay white.
  const auto expect = [&](bool onStripe, bool onChip, bool onTurned) {
    EXPECT_EQ(IsDark(PreviewPixel(dialog, stripe.x, stripe.y)), onStripe);
    EXPECT_EQ(IsGold(PreviewPixel(dialog, chip.x, chip.y)), onChip);
    EXPECT_EQ(IsGold(PreviewPixel(dialog, turned.x, turned.y)), onTurned);
    EXPECT_TRUE(IsWhite(PreviewPixel(dialog, 0.5, 0.8)));
  };
  {
    SCOPED_TRACE("stripe");
    expect(true, false, false);
  }
  ASSERT_TRUE(
      wt::ChooseComboEntry(GetDlgItem(dialog, IDC_PROTECTED_MASK_LIST), TEXT("ISO 7816 IC Card")));
  wt::WaitIdle(dialog);
  {
    SCOPED_TRACE("chip");
    expect(false, true, false);
  }
  // The grey preview background around the card.
  HWND preview = GetDlgItem(dialog, IDC_PROTECTED_PREVIEW);
  HDC dc = GetDC(preview);
  // Two pixels in from the corner is still outside the fitted card.
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(130, 130, 130));
  ReleaseDC(preview, dc);
  SavePicture(dialog, "protected_area_dialog.png");
  // Entry 2 is the chip turned by 180 degrees.
  ASSERT_TRUE(wt::ChooseComboEntry(GetDlgItem(dialog, IDC_PROTECTED_MASK_LIST), 2));
  wt::WaitIdle(dialog);
  {
    SCOPED_TRACE("turned chip");
    expect(false, false, true);
  }
  wt::Click(GetDlgItem(dialog, IDC_PROTECTED_PRINT_ALL));
  wt::WaitIdle(dialog);
  {
    SCOPED_TRACE("entire side");
    // The list still has the turned chip selected, yet no area may be drawn when the whole side
    // prints.
    expect(false, false, false);
  }
  wt::Click(GetDlgItem(dialog, IDC_PROTECTED_CANCEL));
  EXPECT_EQ(run.Join(), FALSE);
}

TEST_F(ProtectedAreaDialogsTest, WithoutSettingsTheDialogStoresNothing) {
  // Both settings pointers are null in this context.
  SheetContext empty = {};
  PageParam param{5, &empty};
  ModalRun run(kProtectedAreaDialogTemplate, ProtectedAreaDialogProc, &param);
  // Without public settings there is no device name, which leaves the bare suffix as the title.
  HWND dialog = run.Wait(TEXT("_Protected Area Setting"));
  ASSERT_NE(dialog, nullptr);
  wt::Click(GetDlgItem(dialog, IDC_PROTECTED_BLOCK));
  wt::Click(GetDlgItem(dialog, IDC_PROTECTED_OK));
  // OK still closes the dialog with TRUE; the starting 5 turned to 0 is what says that nothing was
  // stored.
  EXPECT_EQ(run.Join(), TRUE);
  EXPECT_EQ(param.Flags, 0);
}

TEST_F(ProtectedAreaDialogsTest, AFullLengthDeviceNameEndsAtItsField) {
  // Fills all CCHDEVICENAME characters and so leaves no terminator, which DEVMODEW allows for a
  // name of full length.
  for (WCHAR& c : publicDm_.dmDeviceName) c = TEXT('P');
  publicDm_.dmSpecVersion = TEXT('X');  // right behind the name, no terminator between
  // The expected text ends at the field's length. Code that read on to a terminator would add the
  // X from dmSpecVersion, and neither the title nor the box caption would match.
  const WideString name(CCHDEVICENAME, TEXT('P'));
  PageParam param{0, &context_};
  ModalRun run(kProtectedAreaDialogTemplate, ProtectedAreaDialogProc, &param);
  HWND dialog = run.Wait(name + TEXT("_Protected Area Setting"));
  ASSERT_NE(dialog, nullptr);
  // Browse is on show for a blocked, user-defined area, so both choices come first.
  wt::Click(GetDlgItem(dialog, IDC_PROTECTED_BLOCK));
  ASSERT_TRUE(
      wt::ChooseComboEntry(GetDlgItem(dialog, IDC_PROTECTED_MASK_LIST), TEXT("User Defined")));
  ASSERT_NO_FATAL_FAILURE(Browse(dialog, TEXT("C:\\missing.bmp")));
  const auto box = wt::WaitForMessageBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, name);
  EXPECT_TRUE(wt::AnswerMessageBox(box->hwnd, IDOK));
  wt::Click(GetDlgItem(dialog, IDC_PROTECTED_CANCEL));
  EXPECT_EQ(run.Join(), FALSE);
}

// ---- The edited sides ----

TEST(ProtectedAreaSides, LayerRuleAndResolutionRuleDifferWhereTheyShould) {
  // side: 0 front, 1 back, -1 none.
  const struct {
    DWORD activePage;
    SHORT useBack, duplex;
    // On page 2 the layer rule takes bit 0 of UseBack with duplex 1 and bit 1 with duplex 2; a set
    // bit means the back. The other pages listed give the opposite side. The resolution rule on
    // page 2 takes the back for any nonzero UseBack with duplex 1, but just for 2 with duplex 2.
    // Page 3 reverses it, and other pages have no side. With page 2, UseBack 2 and duplex 1, the
    // layer is the front and the resolution the back.
    int layerSide, resolutionSide;
  } cases[] = {
      {2, 0, 2, 0, 0}, {2, 0, 1, 0, 0}, {2, 1, 2, 0, 0}, {2, 1, 1, 1, 1},
      {2, 2, 2, 1, 1}, {2, 2, 1, 0, 1}, {2, 3, 2, 1, 0}, {2, 3, 1, 1, 1},
      {3, 0, 2, 1, 1}, {3, 0, 1, 1, 1}, {3, 1, 2, 1, 1}, {3, 1, 1, 0, 0},
      {3, 2, 2, 0, 0}, {3, 2, 1, 1, 0}, {3, 3, 2, 0, 1}, {3, 3, 1, 0, 0},
      {1, 0, 2, 1, -1}, {4, 2, 2, 0, -1}, {0, 0, 1, 1, -1},
  };
  auto dm = std::make_unique<PrivateDevmode>();
  // Different values on the two sides show which one was read.
  dm->FrontSide.ResolutionModes = 0x101;
  dm->BackSide.ResolutionModes = 0x202;
  DEVMODEW publicDm = {};
  SheetContext context = {};
  context.PrivateDm = dm.get();
  context.PublicDm = &publicDm;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.activePage) + " " + std::to_string(c.useBack) + " " +
                 std::to_string(c.duplex));
    dm->UseBack = c.useBack;
    publicDm.dmDuplex = c.duplex;
    context.ActivePage = c.activePage;
    // Compares addresses: the result must be the side inside the block, not a copy of it.
    EXPECT_EQ(ProtectedAreaSide(dm.get(), &context), c.layerSide ? &dm->BackSide : &dm->FrontSide);
    SideSettings side = {};
    // A marker that no side holds. Where no side is edited it must be replaced by 0, which shows
    // that the call clears the output rather than leaving it alone.
    side.ResolutionModes = 0xDEAD;
    ASSERT_EQ(GetEditedSideSettings(&context, &side), S_OK);
    EXPECT_EQ(side.ResolutionModes, c.resolutionSide < 0 ? 0u : c.resolutionSide ? 0x202u : 0x101u);
    side.ResolutionModes = 0x301;
    // A page without an edited side is reported with S_FALSE, not an error, and both sides keep
    // their values.
    EXPECT_EQ(SetEditedSideSettings(&context, side), c.resolutionSide < 0 ? S_FALSE : S_OK);
    EXPECT_EQ(dm->FrontSide.ResolutionModes, c.resolutionSide == 0 ? 0x301u : 0x101u);
    EXPECT_EQ(dm->BackSide.ResolutionModes, c.resolutionSide == 1 ? 0x301u : 0x202u);
    // Puts both sides back, as the next row again tells them apart by these values.
    dm->FrontSide.ResolutionModes = 0x101;
    dm->BackSide.ResolutionModes = 0x202;
  }
  SheetContext noSettings = {};
  SideSettings side = {};
  // Missing settings are an error, unlike a page that has no edited side.
  EXPECT_EQ(GetEditedSideSettings(&noSettings, &side), E_FAIL);
  EXPECT_EQ(SetEditedSideSettings(&noSettings, side), E_FAIL);
}

// ---- The resolution dialog ----

TEST_F(ProtectedAreaDialogsTest, ResolutionDialogShowsAndStoresBothChoices) {
  // Bits 0 and 1 hold the K choice, bits 8 and 9 the YMC choice. A list shows entry 0 if its lower
  // bit is set, otherwise entry 1, and OK rewrites the pair. In 0xA5A5FCF1 the YMC byte 0xFC has
  // bit 0 clear, so entry 1 shows and is stored as 0xFE, while 0xF1 already says entry 0 and
  // stays. A value of 0 is stored as 0x202 even when the user touches nothing.
  const struct {
    DWORD modes;
    int ymcShown, kShown;
    int ymcChoice, kChoice;  // -1 unchanged
    int end;
    DWORD stored;
    BYTE flags;
  } cases[] = {
      {0x101, 0, 0, 1, -1, IDOK, 0x201, 1},
      {0x101, 0, 0, -1, 1, IDOK, 0x102, 1},
      {0x202, 1, 1, 0, 0, IDOK, 0x101, 1},
      {0x0, 1, 1, -1, -1, IDOK, 0x202, 1},
      {0xA5A5FCF1, 1, 0, -1, -1, IDOK, 0xA5A5FEF1, 1},  // other bits kept
      {0x101, 0, 0, 1, 1, IDCANCEL, 0x101, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.modes) + " " + std::to_string(c.end));
    Front().ResolutionModes = c.modes;
    const PrivateDevmode before = Snapshot();
    PageParam param{0, &context_};
    ModalRun run(kResolutionDialogTemplate, ResolutionDialogProc, &param);
    HWND dialog = run.Wait(kResolutionTitle);
    ASSERT_NE(dialog, nullptr);
    const std::vector<WideString> entries = {TEXT("600 x 600 dpi"), TEXT("600 x 1200 dpi")};
    EXPECT_EQ(wt::ReadControl(GetDlgItem(dialog, IDC_RESOLUTION_YMC_LIST)).entries, entries);
    EXPECT_EQ(wt::ReadControl(GetDlgItem(dialog, IDC_RESOLUTION_K_LIST)).entries, entries);
    EXPECT_EQ(wt::ReadControl(GetDlgItem(dialog, IDC_RESOLUTION_YMC_LIST)).selection, c.ymcShown);
    EXPECT_EQ(wt::ReadControl(GetDlgItem(dialog, IDC_RESOLUTION_K_LIST)).selection, c.kShown);
    EXPECT_EQ(Text(dialog, IDC_RESOLUTION_YMC_LABEL), TEXT("YMC:"));
    EXPECT_EQ(Text(dialog, IDC_RESOLUTION_K_LABEL), TEXT("K:"));
    // The Chinese button texts for "OK" and "Cancel".
    EXPECT_EQ(Text(dialog, IDOK), TEXT("\u786e\u5b9a"));
    EXPECT_EQ(Text(dialog, IDCANCEL), TEXT("\u53d6\u6d88"));
    // True for the first row alone, so the picture is taken once and before any choice is made.
    if (c.modes == 0x101 && c.kChoice < 0) SavePicture(dialog, "resolution_dialog.png");
    // Two lists: chosen with the keyboard (the test API's combo click finds the first list).
    if (c.ymcChoice >= 0) {
      EXPECT_TRUE(ChooseByKeys(dialog, IDC_RESOLUTION_YMC_LIST, c.ymcChoice));
    }
    if (c.kChoice >= 0) {
      EXPECT_TRUE(ChooseByKeys(dialog, IDC_RESOLUTION_K_LIST, c.kChoice));
    }
    wt::Click(GetDlgItem(dialog, c.end));
    EXPECT_EQ(run.Join(), c.end == IDOK ? TRUE : FALSE);
    EXPECT_EQ(param.Flags, c.flags);
    PrivateDevmode expected = before;
    expected.FrontSide.ResolutionModes = c.stored;
    EXPECT_TRUE(Unchanged(expected));
  }
}

TEST_F(ProtectedAreaDialogsTest, ResolutionDialogOnAnotherPageStoresNothing) {
  context_.ActivePage = 4;
  // This value would show as entry 0 in both lists, so the entry 1 expected below also proves that
  // the front side was not read.
  Front().ResolutionModes = 0x101;
  const PrivateDevmode before = Snapshot();
  PageParam param{0, &context_};
  ModalRun run(kResolutionDialogTemplate, ResolutionDialogProc, &param);
  HWND dialog = run.Wait(kResolutionTitle);
  ASSERT_NE(dialog, nullptr);
  // A zero-filled block: neither 600 x 600 bit is set.
  EXPECT_EQ(wt::ReadControl(GetDlgItem(dialog, IDC_RESOLUTION_YMC_LIST)).selection, 1);
  EXPECT_EQ(wt::ReadControl(GetDlgItem(dialog, IDC_RESOLUTION_K_LIST)).selection, 1);
  wt::Click(GetDlgItem(dialog, IDOK));
  // OK ends with TRUE although the page has no side to store to; Flags stays 0 to say so.
  EXPECT_EQ(run.Join(), TRUE);
  EXPECT_EQ(param.Flags, 0);
  EXPECT_TRUE(Unchanged(before));
}

}  // namespace
