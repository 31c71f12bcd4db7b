// The layer pages' bitmaps and previews: files chosen with Browse or typed, the refusals, CE
// files and Clear, the preview of each coverage and of the protected area, and pictures.
#include "layer_pages_fixture.h"
#include <wide_string.h>

namespace layer_test {
namespace {

// ---- Bitmaps ----

class LayerBitmapsTest : public LayerPagesTest {
 protected:
  // Each refused file breaks one condition only: colour.bmp has the right size but 24 bits per
  // pixel, and turned.bmp is monochrome with width and height exchanged. The base SetUp must come
  // first, since it loads the default settings that the last line changes to bitmap coverage,
  // which enables the path controls when a page opens.
  void SetUp() override {
    LayerPagesTest::SetUp();
    ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\cards"), nullptr));
    ASSERT_NO_FATAL_FAILURE(WriteMachineFile(kGood, HalfBlackBmp(2112, 1324, 1)));
    ASSERT_NO_FATAL_FAILURE(WriteMachineFile(kColour, HalfBlackBmp(2112, 1324, 24)));
    ASSERT_NO_FATAL_FAILURE(WriteMachineFile(kTurned, HalfBlackBmp(1324, 2112, 1)));
    Front(kLayerH).CoverageMode = kCoverageBitmap;
  }
  static constexpr const WCHAR* kGood = TEXT("C:\\cards\\pattern.bmp");
  static constexpr const WCHAR* kColour = TEXT("C:\\cards\\colour.bmp");
  static constexpr const WCHAR* kTurned = TEXT("C:\\cards\\turned.bmp");
  static constexpr const WCHAR* kMissing = TEXT("C:\\cards\\missing.bmp");
  // The tests compare this text character for character, so it has to change together with the
  // message the page shows.
  static constexpr const WCHAR* kFormat = TEXT(
      "The format of bitmap selected is not support. Select a monochrome bitmap and the size is ")
      TEXT("2112 x 1324 pixel.");
  static constexpr const WCHAR* kInvalid = TEXT("File path is invalid. Select again please.");
};

TEST_F(LayerBitmapsTest, BrowseStoresOnlyABitmapThePrinterTakes) {
  PageParam param{0, &context_};
  SheetRun run(&param);
  HWND page = Open(run);
  ASSERT_NE(page, nullptr);
  // The same point is read again after the good file is chosen and must then be white, so the
  // black seen now rules out a preview that never changes.
  EXPECT_EQ(PreviewPixel(page, 0.25), RGB(0, 0, 0)) << "no bitmap yet: the H page shows black";
  // The accepted file comes last: the refused ones expect an empty path edit, which holds only
  // while nothing has been stored in it yet.
  const struct {
    const WCHAR* path;
    const WCHAR* message;  // null: stored
  } cases[] = {
      {kColour, kFormat},
      {kTurned, kFormat},
      {kMissing, kInvalid},
      {kGood, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideString(c.path).size());
    // Posted, not sent: the handler opens a modal file dialog, and SendMessageW would not return
    // until that dialog is answered, which this same thread does below.
    PostMessageW(page, WM_COMMAND, MAKEWPARAM(kBrowseButton, BN_CLICKED), 0);
    const auto dialog = wt::WaitForFileDialog();
    ASSERT_TRUE(dialog.has_value());
    EXPECT_EQ(dialog->filters,
              (std::vector<wt::FileFilter>{{TEXT("bitmap files(*.bmp)"), TEXT("*.bmp")}}));
    EXPECT_TRUE(wt::AnswerFileDialog(dialog->hwnd, c.path));
    if (c.message) {
      const auto box = wt::WaitForMessageBox();
      ASSERT_TRUE(box.has_value());
      EXPECT_EQ(box->text, c.message);
      EXPECT_EQ(box->caption, TEXT("V820"));
      EXPECT_TRUE(wt::AnswerMessageBox(box->hwnd, IDOK));
      // The box is gone but the page may still be finishing its Browse handler, so the edit is
      // read only once the page is idle.
      wt::WaitIdle(page);
      EXPECT_EQ(Text(page, kPathEdit), TEXT(""));
    } else {
      wt::WaitIdle(page);
      EXPECT_EQ(Text(page, kPathEdit), c.path);
    }
  }
  // The preview shows the pattern: white on the left, black on the right.
  EXPECT_EQ(PreviewPixel(page, 0.25), RGB(255, 255, 255));
  EXPECT_EQ(PreviewPixel(page, 0.75), RGB(0, 0, 0));
  SavePicture(sheet_, "watermarks_sheet_h.png");
  Press(wt::SheetButton::Ok);
  EXPECT_EQ(run.Join(), 1);
  EXPECT_EQ(param.Flags, 1);
  // Browse changes only the page; the path reaches the settings with OK, and is read after Join
  // has ended the sheet's thread.
  EXPECT_EQ(WideString(Front(kLayerH).ImagePath), kGood);
}

TEST_F(LayerBitmapsTest, TypedPathThatFailsKeepsTheSheetOpen) {
  const PrivateDevmode before = *privateDm_;
  PageParam param{0, &context_};
  SheetRun run(&param);
  HWND page = Open(run);
  ASSERT_NE(page, nullptr);
  const struct {
    const WCHAR* typed;
    const WCHAR* message;
  } cases[] = {{kColour, kFormat}, {kMissing, kInvalid}};
  for (const auto& c : cases) {
    TypeInto(page, kPathEdit, c.typed);
    // OK is pressed from a second thread so that this one stays free to answer the box the refused
    // path brings up. The join follows the answer, because the press may not return while the box
    // is open.
    std::thread press([this] { wt::PressSheetButton(sheet_, wt::SheetButton::Ok); });
    const auto box = wt::WaitForMessageBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, c.message);
    EXPECT_TRUE(wt::AnswerMessageBox(box->hwnd, IDOK));
    press.join();
    wt::WaitIdle(sheet_);
    EXPECT_TRUE(IsWindowVisible(sheet_)) << "the sheet stays open";
    // A refused OK must store nothing, not even part of the layer, and the sheet must remain
    // usable for the next typed path.
    EXPECT_EQ(std::memcmp(privateDm_.get(), &before, sizeof(before)), 0);
  }
  Press(wt::SheetButton::Cancel);
  EXPECT_EQ(run.Join(), 1);
  EXPECT_EQ(param.Flags, 0);
  EXPECT_EQ(std::memcmp(privateDm_.get(), &before, sizeof(before)), 0);
}

TEST_F(LayerBitmapsTest, CeFileIsTakenAsChosenAndClearEmptiesBothPaths) {
  const struct {
    bool clear;  // else Browse
    const WCHAR* imagePath;
    const WCHAR* cexPath;
  } cases[] = {
      {false, TEXT("C:\\cards\\old.bmp"), TEXT("C:\\cards\\new.cex")},
      {true, TEXT(""), TEXT("")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clear);
    // A reference into the live settings, not a copy: the checks at the end of the pass read
    // through it what OK has stored.
    LayerSettings& h = Front(kLayerH);
    h.CoverageMode = kCoverageCex;
    std::memset(h.ImagePath, 0, sizeof(h.ImagePath));
    std::memset(h.CexPath, 0, sizeof(h.CexPath));
    lstrcpyW(h.ImagePath, TEXT("C:\\cards\\old.bmp"));
    lstrcpyW(h.CexPath, TEXT("C:\\cards\\old.cex"));
    PageParam param{0, &context_};
    SheetRun run(&param);
    HWND page = Open(run);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, kPathEdit), TEXT("C:\\cards\\old.cex"));
    EXPECT_EQ(PreviewPixel(page), RGB(130, 130, 130)) << "a CE file shows the ground only";
    if (c.clear) {
      // Clear opens no dialog, so a real click followed by waiting for the page is enough, unlike
      // Browse, which has to be answered in between.
      wt::Click(GetDlgItem(page, kClearButton));
      wt::WaitIdle(page);
    } else {
      PostMessageW(page, WM_COMMAND, MAKEWPARAM(kBrowseButton, BN_CLICKED), 0);
      const auto dialog = wt::WaitForFileDialog();
      ASSERT_TRUE(dialog.has_value());
      EXPECT_EQ(dialog->filters,
                (std::vector<wt::FileFilter>{{TEXT("CE files(*.cex)"), TEXT("*.cex")}}));
      // No file of this name exists on the machine, and no message box is expected: a CE path is
      // stored unchecked, unlike a bitmap. Browse replaces CexPath alone and keeps old.bmp,
      // whereas Clear empties ImagePath too, although only the CE path is on show.
      EXPECT_TRUE(wt::AnswerFileDialog(dialog->hwnd, TEXT("C:\\cards\\new.cex")));
      wt::WaitIdle(page);
    }
    EXPECT_EQ(Text(page, kPathEdit), c.cexPath);
    Press(wt::SheetButton::Ok);
    EXPECT_EQ(run.Join(), 1);
    EXPECT_EQ(param.Flags, 1);
    EXPECT_EQ(WideString(h.ImagePath), c.imagePath);
    EXPECT_EQ(WideString(h.CexPath), c.cexPath);
    // The coverage list has no entry for this mode and stands at -1, which OK must not store as
    // the mode.
    EXPECT_EQ(h.CoverageMode, kCoverageCex) << "kept, though never offered";
  }
}

// ---- Previews ----

TEST_F(LayerPagesTest, PreviewShowsWhereThePanelCovers) {
  const COLORREF grey = RGB(130, 130, 130);
  // A marker, not a colour to compare with: RGB() leaves the top byte zero, so none of the
  // expected colours can equal it.
  const COLORREF kCardPicture = 0xFFFFFFFF;
  const struct {
    int ribbon;
    int layer;
    SHORT mode;
    COLORREF centre;  // kCardPicture: the blank card's picture
  } cases[] = {
      {kYmckh, 0, 0, RGB(255, 255, 255)},
      {kYmckh, 0, 1, RGB(0, 0, 0)},
      {kYmckh, 0, 2, RGB(0, 0, 0)},  // no bitmap: black on the H page
      {kYmckh, 0, 4, grey},
      {kYmcks, 2, 2, kCardPicture},        // no bitmap: the blank card elsewhere
      {kYmckh, 0, 3, RGB(255, 255, 255)},  // no protected area but on the I page
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ribbon) + " mode " + std::to_string(c.mode));
    privateDm_->Ribbon = static_cast<SHORT>(c.ribbon);
    Front(c.layer).CoverageMode = c.mode;
    PageParam param{0, &context_};
    SheetRun run(&param);
    HWND page = Open(run);
    ASSERT_NE(page, nullptr);
    const COLORREF centre = PreviewPixel(page);
    if (c.centre == kCardPicture) {
      // The exact colour of the card's picture is left open; the centre only has to differ from
      // the three colours the other cases expect.
      for (COLORREF painted : {grey, RGB(0, 0, 0), RGB(255, 255, 255)}) EXPECT_NE(centre, painted);
    } else {
      EXPECT_EQ(centre, c.centre);
    }
    EXPECT_EQ(PreviewPixel(page, 0.5, 0.02), grey) << "the ground above the card";
    Press(wt::SheetButton::Cancel);
    EXPECT_EQ(run.Join(), 1);
  }
}

TEST_F(LayerPagesTest, ProtectAreaModeDisablesThePathAndShowsTheArea) {
  privateDm_->Ribbon = static_cast<SHORT>(kYmcki);
  Front(kLayerI).CoverageMode = kCoverageProtectArea;
  // The preview of each protected area, read from the control.
  auto preview = [&](SHORT on, SHORT type, bool picture) {
    // The area comes from the front block, the side the page edits with ActivePage 2. It must be
    // set before the sheet opens, since nothing changes it afterwards.
    privateDm_->FrontSide.NonPrintMaskOn = on;
    privateDm_->FrontSide.NonPrintMaskType = type;
    PageParam param{0, &context_};
    SheetRun run(&param);
    HWND page = Open(run);
    std::vector<COLORREF> pixels;
    // A lambda that returns a value cannot use ASSERT, so a sheet that did not show is reported as
    // an empty list.
    if (!page) return pixels;
    for (int id : {kPathLabel, kPathEdit, kBrowseButton}) EXPECT_FALSE(Enabled(page, id));
    // Samples a grid of 19 by 19 points, 361 in all, from 5% to 95% of the width and height, so
    // the test need not know where an area lies.
    for (int y = 1; y < 20; ++y)
      for (int x = 1; x < 20; ++x) pixels.push_back(PreviewPixel(page, x / 20.0, y / 20.0));
    if (picture) SavePicture(sheet_, "watermarks_sheet_i_protect_area.png");
    Press(wt::SheetButton::Cancel);
    run.Join();
    return pixels;
  };
  // Type 1 with the area switched off: it differs from the next call only in the switch, and that
  // call differs from the third only in the type. Each unequal pair is thus down to a known
  // setting.
  const std::vector<COLORREF> blank = preview(0, 1, false);
  const std::vector<COLORREF> chip = preview(1, 1, true);
  const std::vector<COLORREF> stripe = preview(1, 0, false);
  ASSERT_FALSE(blank.empty());
  EXPECT_NE(blank, chip);
  EXPECT_NE(blank, stripe);
  EXPECT_NE(chip, stripe);
}

}  // namespace
}  // namespace layer_test
