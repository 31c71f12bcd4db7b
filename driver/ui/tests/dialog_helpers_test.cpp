// The dialogs' input helpers on their edge cases: the two number parsers, the length check of
// a real edit control, the layer bitmap test on files of the machine, the file choice answered
// as a user, and the scaled image drawing.
#include <gtest/gtest.h>
#include <winplat_testing/file_dialogs.h>
#include <winplat_testing/machine.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "card_dialogs.h"
#include "card_size_editor_ids.h"
#include "private_devmode.h"
#include "sheet_context.h"
#include "dialog_test_helpers.h"
#include "ui_module.h"
#include "unique_handle.h"
#include <wide_string.h>

namespace {

using dialog_test::WriteMachineFile;

// A result of 1 means that all count characters were digits; anything else gives 0 and leaves the
// value built so far. A digit weighs by its place within count, so the 1 of "1a3" read with count
// 3 is already worth 100 when the parser stops at the letter. The count also bounds the reading:
// "12345" with count 2 gives 12.
TEST(ParseDigits, ReadsDigitsAndStopsAtTheFirstOther) {
  const struct {
    const WCHAR* text;
    int count;
    int result;
    int value;
  } cases[] = {
      {TEXT("123"), 3, 1, 123},
      {TEXT("1a3"), 3, 0, 100},
      {TEXT("007"), 3, 1, 7},
      {TEXT("12345"), 2, 1, 12},
      {TEXT("x"), 1, 0, 0},
      {TEXT("2147483647"), 10, 1, INT_MAX},
      // More digits than fit count as above any maximum, never as a wrapped number.
      {TEXT("2147483648"), 10, 1, INT_MAX},
      {TEXT("99999999999999999999"), 20, 1, INT_MAX},
      {TEXT("10000000000000000000"), 20, 1, INT_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<WCHAR>::length(c.text)));
    // Starts at -1, which no row expects, so a parser that left the value unwritten would fail
    // even where 0 is right.
    int value = -1;
    EXPECT_EQ(ParseDigits(c.text, c.count, &value), c.result);
    EXPECT_EQ(value, c.value);
  }
}

// Missing decimals count as zeros, so "1.5" is 1500, and a point with nothing after it is
// accepted. Decimals past the third do not reach the result. 2147483 is the largest whole number
// whose thousandths still fit an int: 2147483000 lies just below INT_MAX, 2147484000 would not.
TEST(ParseThousandths, ReadsTheNumberInThousandths) {
  const struct {
    const WCHAR* text;
    int value;
  } cases[] = {
      {TEXT("12"), 12000},      {TEXT("1.5"), 1500},      {TEXT("0.125"), 125},  {TEXT("3."), 3000},
      {TEXT("2.1"), 2100},      {TEXT("2.12345"), 2123},  {TEXT(""), 0},
      {TEXT("2147483"), 2147483000},
      {TEXT("99999999999"), INT_MAX},  // saturates instead of wrapping
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<WCHAR>::length(c.text)));
    EXPECT_EQ(ParseThousandths(c.text), c.value);
  }
}

// A dialog of the card size editor's template with a do-nothing procedure: its edits are real
// edit controls.
INT_PTR CALLBACK QuietDialog(HWND, UINT message, WPARAM, LPARAM) {
  // TRUE for WM_INITDIALOG lets the dialog manager set the default focus; FALSE for the rest
  // leaves the messages to its default handling.
  return message == WM_INITDIALOG;
}

// Holds a live, modeless dialog for CheckLengthField to work on. The members are destroyed in
// reverse order, so machine_ is there before SetUp loads the library and outlasts library_.
class LengthFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library_.Reset(LoadLibraryW(TEXT("TLV820RC.dll")));
    ASSERT_TRUE(library_);
    dialog_ = CreateDialogParamW(library_.Get(), MAKEINTRESOURCEW(kCardSizeEditorTemplate), nullptr,
                                 QuietDialog, 0);
    ASSERT_NE(dialog_, nullptr);
    // The context points at the fixture's own record, so a unit written to privateDm_ later is
    // what CheckLengthField finds through it.
    context_.PrivateDm = &privateDm_;
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when there may be no dialog. The
    // window goes before the library that supplied its template.
    if (dialog_) DestroyWindow(dialog_);
    library_.Reset();
  }
  WideString EditText() {
    WCHAR text[64] = {};
    GetDlgItemTextW(dialog_, IDC_CARD_SIZE_WIDTH, text, 64);
    return text;
  }

  winplat::testing::ScopedMachine machine_;
  UniqueModule library_;
  HWND dialog_ = nullptr;
  PrivateDevmode privateDm_ = {};
  SheetContext context_ = {};
};

// Lengths are thousandths of a millimetre, whatever unit the edit shows. In inches "2.205" is
// 2.205 x 25.4 = 56.007 mm, so 56007; in pixels at 600 dpi "1323" is 1323 x 25.4 / 600, again
// 56007. Corrections are converted back the same way: the maximum 60000 shows as "2.362" inches,
// and the current 54000 as 1275.6 pixels, rounded to "1276".
TEST_F(LengthFieldTest, TakesCorrectsOrRefusesTheText) {
  const struct {
    // 0 reads the text as inches, 1 as millimetres and 2 as pixels at the given dpi.
    SHORT unit;
    int dpi;
    const WCHAR* text;
    // The length handed back when the text cannot be read; a readable number above the maximum
    // gives the maximum instead.
    LONG current;
    LONG maximum;
    // 1 only when the text is taken as it stands. A correction to the maximum reports 0 as well,
    // so out has to be looked at to tell the two apart.
    int result;
    LONG out;
    const WCHAR* shown;  // the edit's text afterwards
  } cases[] = {
      {1, 600, TEXT("56.0"), 54000, 60000, 1, 56000, TEXT("56.0")},
      {1, 600, TEXT("70"), 54000, 60000, 0, 60000, TEXT("60.0")},
      {1, 600, TEXT("5x"), 54000, 60000, 0, 54000, TEXT("54.0")},
      {1, 600, TEXT(""), 54000, 60000, 0, 54000, TEXT("")},
      {1, 600, TEXT("56.05"), 54000, 60000, 0, 54000, TEXT("54.0")},  // one decimal in mm
      {0, 600, TEXT("2.205"), 54000, 60000, 1, 56007, TEXT("2.205")},
      {0, 600, TEXT("3"), 54000, 60000, 0, 60000, TEXT("2.362")},
      {2, 600, TEXT("1323"), 54000, 60000, 1, 56007, TEXT("1323")},
      {2, 600, TEXT("1.5"), 54000, 60000, 0, 54000, TEXT("1276")},  // no decimals in pixels
      {2, 0, TEXT("1323"), 54000, 60000, 0, 54000, TEXT("0")},      // pixels without a resolution
      // Numbers beyond 32 bits are above the maximum, not wrapped into range.
      {1, 600, TEXT("4294967.3"), 54000, 60000, 0, 60000, TEXT("60.0")},
      {1, 600, TEXT("9999999999"), 54000, 60000, 0, 60000, TEXT("60.0")},
      {2, 1, TEXT("9999999999"), 54000, 60000, 0, 60000, TEXT("2")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<WCHAR>::length(c.text)) +
                 " unit " + std::to_string(c.unit));
    // The unit has to be in place before the check, because the same text means a different length
    // in each unit.
    privateDm_.Unit = c.unit;
    SetDlgItemTextW(dialog_, IDC_CARD_SIZE_WIDTH, c.text);
    LONG out = -1;
    EXPECT_EQ(CheckLengthField(dialog_, IDC_CARD_SIZE_WIDTH, c.dpi, c.current, &out, c.maximum, 0,
                               &context_),
              c.result);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(EditText(), c.shown);
  }
}

// ---- Layer bitmap files ----

// The two headers of a BMP (no pixels: only the headers are read).
std::vector<BYTE> BmpHeaders(LONG width, LONG height, WORD bits) {
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = bits;
  // BITMAPFILEHEADER is packed to 14 bytes, so the info header follows at offset 14 and the buffer
  // is 14 + 40 = 54 bytes, which is also what bfOffBits says.
  std::vector<BYTE> bytes(sizeof(file) + sizeof(info));
  memcpy(bytes.data(), &file, sizeof(file));
  memcpy(bytes.data() + sizeof(file), &info, sizeof(info));
  return bytes;
}

// The first row passes and the next three each change one property of it: the bit depth, the sides
// swapped, or the sign of the height. The last file has 30 bytes, fewer than the 54 of the two
// headers.
TEST(IsLayerBitmapFile, AcceptsOnlyOneBitBottomUp2112By1324) {
  winplat::testing::ScopedMachine machine;
  const struct {
    const WCHAR* name;
    std::vector<BYTE> bytes;
    int result;
  } cases[] = {
      {TEXT("C:\\layer.bmp"), BmpHeaders(2112, 1324, 1), 1},
      {TEXT("C:\\colour.bmp"), BmpHeaders(2112, 1324, 24), 0},
      {TEXT("C:\\turned.bmp"), BmpHeaders(1324, 2112, 1), 0},
      {TEXT("C:\\topdown.bmp"), BmpHeaders(2112, -1324, 1), 0},
      {TEXT("C:\\short.bmp"), std::vector<BYTE>(30, 0), 0},
  };
  for (const auto& c : cases) {
    // A fatal failure inside the helper returns from the helper alone; the wrapper ends the test
    // too, so the check below does not run on a file that was not written.
    ASSERT_NO_FATAL_FAILURE(WriteMachineFile(c.name, c.bytes));
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<WCHAR>::length(c.name)));
    EXPECT_EQ(IsLayerBitmapFile(c.name), c.result);
  }
  // A path without a file and an empty path give the same 0 as a file of the wrong kind, so the
  // result does not tell them apart.
  EXPECT_EQ(IsLayerBitmapFile(TEXT("C:\\missing.bmp")), 0);
  EXPECT_EQ(IsLayerBitmapFile(TEXT("")), 0);
}

// ---- The file choice ----

TEST(ChooseImageFile, HandsBackTheWholePathOrRefusesOneThatDoesNotFit) {
  winplat::testing::ScopedMachine machine;
  // A folder deep enough for a path of 259 characters and one of 260.
  WideString folder = TEXT("C:\\");
  // Each step adds 8 characters, so the folder ends at 3 + 20 x 8 = 163. CreateDirectoryW makes
  // one level at a time, hence a call for every prefix.
  for (int i = 0; i < 20; ++i) {
    folder += TEXT("folder") + WideString(1, static_cast<WCHAR>(TEXT('a') + i)) + TEXT("\\");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
  }
  // The total leaves out the terminating zero. For 259 the name gets 259 - 163 - 4 = 92 letters
  // before the extension, for 260 it gets 93. A total below the folder's length plus 4 would wrap
  // the unsigned subtraction.
  const auto nameOfLength = [&](size_t total) {
    return folder + WideString(total - folder.size() - 4, TEXT('n')) + TEXT(".bmp");
  };
  const struct {
    WideString path;  // empty: cancelled
    int result;
  } cases[] = {
      {TEXT("C:\\card.bmp"), 1},
      {nameOfLength(259), 1},
      {nameOfLength(260), kImagePathTooLong},
      {TEXT(""), 0},
  };
  for (const auto& c : cases) {
    if (!c.path.empty()) {
      ASSERT_NO_FATAL_FAILURE(WriteMachineFile(c.path, BmpHeaders(2112, 1324, 1)));
    }
    SCOPED_TRACE(c.path.size());
    WCHAR path[kImagePathChars];
    // A non-empty start value makes the clearing visible: when the path is too long, path[0] must
    // have been set to 0 by the call itself.
    path[0] = TEXT('x');
    path[1] = 0;
    int result = -2;
    // The call blocks until its dialog is closed, so it runs on a second thread while this one
    // plays the user. The filter is a list of name and pattern pairs; the literal's own terminator
    // supplies the second zero that ends the list.
    std::thread chooser(
        [&] { result = ChooseImageFile(nullptr, path, TEXT("bitmap files(*.bmp)\0*.bmp\0")); });
    const auto dialog = winplat::testing::WaitForFileDialog();
    ASSERT_TRUE(dialog.has_value());
    // Masked, so these bits must all be set while other flags are free to differ.
    EXPECT_EQ(dialog->flags & 0x00040806u, 0x00040806u);
    EXPECT_EQ(dialog->filterIndex, 0);
    if (c.path.empty()) {
      EXPECT_TRUE(winplat::testing::CancelFileDialog(dialog->hwnd));
    } else {
      EXPECT_TRUE(winplat::testing::AnswerFileDialog(dialog->hwnd, c.path));
    }
    // Result and path are written by the other thread without a lock; the join is what makes
    // reading them here valid.
    chooser.join();
    EXPECT_EQ(result, c.result);
    if (result == 1) {
      EXPECT_EQ(WideString(path), c.path);
    }
    if (result == kImagePathTooLong) {
      EXPECT_EQ(path[0], 0);
    }
  }
}

// ---- Images ----

// A bottom-up 32-bit image of width x height, each pixel colour(x, y).
LayerImage MakeImage(int width, int height, COLORREF (*colour)(int, int)) {
  LayerImage image;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  image.Bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &image.Bits, nullptr, 0);
  image.Dc = CreateCompatibleDC(nullptr);
  // The bitmap that was selected before is kept, because GDI does not delete a bitmap that is
  // still selected into a DC.
  image.OldBitmap = SelectObject(image.Dc, image.Bitmap);
  image.Width = width;
  image.Height = height;
  image.BitCount = 32;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) SetPixel(image.Dc, x, y, colour(x, y));
  return image;
}

// Left half red, right half blue; the top row green.
COLORREF Quarters(int x, int y) {
  // The row is tested first so that green covers both halves. The 4 is half of the width 8 that
  // the fixture asks for.
  if (y == 0) return RGB(0, 255, 0);
  return x < 4 ? RGB(255, 0, 0) : RGB(0, 0, 255);
}

// Gives each test a white 40 x 40 target and an 8 x 4 image, so any pixel that is not white was
// drawn by the call under test.
class PaintImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 40;
    info.bmiHeader.biHeight = 40;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    target_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, target_);
    RECT all = {0, 0, 40, 40};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc_, &all, white);
    DeleteObject(white);
    image_ = MakeImage(8, 4, Quarters);
  }
  void TearDown() override {
    FreeLayerImage(&image_);
    // The old bitmap goes back in first: the target can be deleted only once it is no longer
    // selected.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(target_);
  }
  winplat::testing::ScopedMachine machine_;
  HBITMAP target_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
  LayerImage image_;
};

TEST_F(PaintImageTest, ScalesTheImageIntoTheRectangle) {
  ASSERT_EQ(PaintImageScaled(dc_, 4, 4, 16, 8, &image_), 1);
  // Twice as wide and high: the green top row covers two rows, the halves eight columns each.
  EXPECT_EQ(GetPixel(dc_, 4, 4), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc_, 19, 5), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc_, 4, 6), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 11, 11), RGB(255, 0, 0));
  // Column 12 is offset 8 in the rectangle and comes from source column 4, the first blue one;
  // column 11 above is offset 7, source column 3, the last red one. Exact colours on both sides
  // mean that nothing is blended at the edge.
  EXPECT_EQ(GetPixel(dc_, 12, 6), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc_, 19, 11), RGB(0, 0, 255));
  // Nothing outside the rectangle.
  EXPECT_EQ(GetPixel(dc_, 3, 4), RGB(255, 255, 255));
  // The right and bottom edges are exclusive: 4 + 16 = 20 and 4 + 8 = 12 are the first column and
  // row left white.
  EXPECT_EQ(GetPixel(dc_, 20, 6), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc_, 8, 12), RGB(255, 255, 255));
}

TEST_F(PaintImageTest, NegativeSidesMeanTheImageOwnAndZeroDrawsNothing) {
  // At its own 8 x 4 size the image covers columns 2 to 9 and rows 2 to 5, so column 10 and row 6
  // stay white.
  ASSERT_EQ(PaintImageScaled(dc_, 2, 2, -1, -1, &image_), 1);
  EXPECT_EQ(GetPixel(dc_, 2, 2), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc_, 5, 3), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 9, 5), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc_, 10, 3), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc_, 2, 6), RGB(255, 255, 255));

  // One side of zero is enough for the result 0, whatever the other side is.
  EXPECT_EQ(PaintImageScaled(dc_, 20, 20, 0, 8, &image_), 0);
  EXPECT_EQ(PaintImageScaled(dc_, 20, 20, 8, 0, &image_), 0);
  EXPECT_EQ(GetPixel(dc_, 20, 20), RGB(255, 255, 255));
}

TEST_F(PaintImageTest, ClipsToTheTarget) {
  // Half of the rectangle lies past the target's right and bottom edges.
  ASSERT_EQ(PaintImageScaled(dc_, 32, 36, 16, 8, &image_), 1);
  EXPECT_EQ(GetPixel(dc_, 32, 36), RGB(0, 255, 0));
  // Offset 7 of 16 columns is source column 3, still red. Had the image been squeezed into the 8
  // visible columns, this pixel would be blue: clipping must not change the scale.
  EXPECT_EQ(GetPixel(dc_, 39, 39), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 31, 39), RGB(255, 255, 255));
}

TEST(LoadPngResource, FillsTheImageFromAPngOfTheLibrary) {
  winplat::testing::ScopedMachine machine;
  const UniqueModule library(LoadLibraryW(TEXT("TLV820RC.dll")));
  ASSERT_TRUE(library);
  // The library's 256 x 256 icon images are stored as PNG.
  HRSRC png = nullptr;
  // Takes the first icon image that starts with the PNG signature; the images have ids of their
  // own, and some may be in another format or missing.
  for (int id = 1; id < 64 && !png; ++id) {
    HRSRC icon = FindResourceW(library.Get(), MAKEINTRESOURCEW(id), RT_ICON);
    // Eight bytes is the length of the PNG signature, so the four bytes compared below are certain
    // to exist.
    if (!icon || SizeofResource(library.Get(), icon) < 8) continue;
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(library.Get(), icon)));
    if (bytes && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G') png = icon;
  }
  ASSERT_NE(png, nullptr);
  LayerImage image;
  EXPECT_EQ(LoadPngResource(&image, library.Get(), png), 1);
  EXPECT_NE(image.Bitmap, nullptr);
  EXPECT_NE(image.Dc, nullptr);
  EXPECT_EQ(image.Width, 256);
  EXPECT_EQ(image.Height, 256);
  EXPECT_EQ(image.BitCount, 32);
  // Drawn scaled, it leaves the white target changed.
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 64;
  info.bmiHeader.biHeight = 64;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, target);
  // A row is 64 x 3 = 192 bytes, a multiple of 4, so the section has no row padding and this fills
  // exactly all of it with white.
  memset(bits, 0xFF, 64 * 64 * 3);
  EXPECT_EQ(PaintImageScaled(dc, 0, 0, 64, 64, &image), 1);
  // Each comparison adds 0 or 1, so this counts the pixels out of 4096 that are no longer white.
  int changed = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) changed += GetPixel(dc, x, y) != RGB(255, 255, 255);
  EXPECT_GT(changed, 100);
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
  FreeLayerImage(&image);
  EXPECT_EQ(image.Bitmap, nullptr);
}

TEST(LoadPngResource, LeavesTheImageEmptyForAResourceThatIsNoPng) {
  winplat::testing::ScopedMachine machine;
  const UniqueModule library(LoadLibraryW(TEXT("TLV820RC.dll")));
  ASSERT_TRUE(library);
  HRSRC banner = FindResourceW(library.Get(), MAKEINTRESOURCEW(IDB_VERSION_BANNER), RT_BITMAP);
  ASSERT_NE(banner, nullptr);
  LayerImage image;
  // The call returns 1 here too. Whether an image was loaded shows in Bitmap, not in the return
  // value.
  EXPECT_EQ(LoadPngResource(&image, library.Get(), banner), 1);
  EXPECT_EQ(image.Bitmap, nullptr);
  EXPECT_EQ(image.Width, 0);
}

}  // namespace
