// The printer core's own drawing functions, and PNG files read into images.
#include "core_objects.h"
#include "gdi/engine_brush.h"
#include "printer_core/document.h"
#include "raster.h"

#include <png.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>
#include <winplat_testing/machine.h>

namespace {

using namespace printer_core;

// Searches the core's function table for a DDI index and gives null when the table has no entry
// for it.
PFN CoreFunction(ULONG index) {
  ULONG count = 0;
  const DRVFN* functions = CoreDrawingFunctions(&count);
  for (ULONG i = 0; i < count; ++i)
    if (functions[i].iFunc == index) return functions[i].pfn;
  return nullptr;
}

template <class Fn>
Fn Core(ULONG index) {
  // The compiler can't check this cast: Fn has to be the function type that belongs to the index.
  // A missing entry comes back as a null pointer, which must not be called.
  return reinterpret_cast<Fn>(CoreFunction(index));
}

// A white 24-bit surface of w x h with rows top first.
class Canvas {
 public:
  // Filling with 0xFF makes all pixels white. The surface points into bits_ and owns nothing, so
  // the canvas has to outlive its use; a copied canvas would still draw into the original's bits.
  // A positive lDelta from pvScan0 puts the top row first.
  Canvas(LONG width, LONG height) : bits_(static_cast<size_t>(Stride(width)) * height, 0xFF) {
    surface_ = {.sizlBitmap = {width, height},
                .cjBits = static_cast<ULONG>(bits_.size()),
                .pvBits = bits_.data(),
                .pvScan0 = bits_.data(),
                .lDelta = Stride(width),
                .iBitmapFormat = BMF_24BPP};
  }
  SURFOBJ* Surface() { return &surface_; }
  ULONG At(LONG x, LONG y) const { return ReadColor(&surface_, x, y); }
  // The rows as text: '#' for the colour, '.' for anything else.
  std::string Rows(ULONG color) const {
    // One line of text per row, each closed by a newline, so a failed comparison prints as a
    // picture.
    std::string text;
    for (LONG y = 0; y < surface_.sizlBitmap.cy; ++y) {
      for (LONG x = 0; x < surface_.sizlBitmap.cx; ++x) text += At(x, y) == color ? '#' : '.';
      text += '\n';
    }
    return text;
  }

 private:
  // Rows are padded to a multiple of 4 bytes: a width of 2 needs 6 bytes and takes 8, a width of 3
  // needs 9 and takes 12.
  static LONG Stride(LONG width) { return ((width * 3 + 3) / 4) * 4; }
  std::vector<BYTE> bits_;
  SURFOBJ surface_;
};

TEST(CoreRaster, RasterOperationsOnEachBit) {
  struct Case {
    BYTE rop3;
    ULONG expected;
  };
  // Within a byte, the bits of 0xF0, 0xCC and 0xAA run through all eight combinations of pattern,
  // source and destination. The result byte therefore equals the operation code itself: 0x88 gives
  // 0xCC & 0xAA = 0x88, and 0x5A gives 0xF0 ^ 0xAA = 0x5A.
  const ULONG p = 0xF0F0F0, s = 0xCCCCCC, d = 0xAAAAAA;
  const Case cases[] = {
      {0xCC, s},     {0xF0, p}, {0x00, 0},     {0xFF, 0xFFFFFF}, {0x88, s & d},
      {0x66, s ^ d}, {0xAA, d}, {0x5A, p ^ d}, {0xEE, (s | d)},  {0x33, ~s & 0xFFFFFF}};
  for (const Case& c : cases) EXPECT_EQ(ApplyRop3(c.rop3, p, s, d), c.expected) << int(c.rop3);
}

TEST(CoreRaster, PathsFillByTheirRuleAndLinesLeaveTheirLastPoint) {
  Canvas canvas(8, 6);
  // Colour 0 is black, which the calls to Rows(0) below look for.
  winplat::EngineBrush black(0);
  CorePath path;
  // An outer square with an inner one: the even-odd rule leaves the inner one empty.
  auto square = [](LONG l, LONG t, LONG r, LONG b) {
    return std::vector<POINTFIX>{
        {ToFix(l), ToFix(t)}, {ToFix(r), ToFix(t)}, {ToFix(r), ToFix(b)}, {ToFix(l), ToFix(b)}};
  };
  // Right and bottom edges are exclusive: the outer square covers columns 1 to 5 and rows 1 to 4,
  // the inner one columns 2 and 3 of rows 2 and 3. A pixel in the inner square lies inside two
  // outlines, an even number, and stays white.
  path.polygons = {square(1, 1, 6, 5), square(2, 2, 4, 4)};
  // The bounds reach past the outer square, so clipping takes nothing away from the expected
  // picture.
  CLIPOBJ clip = {.rclBounds = {0, 0, 7, 6}, .iDComplexity = DC_RECT};
  ASSERT_TRUE(Core<PFN_DrvFillPath>(INDEX_DrvFillPath)(
      canvas.Surface(), &path.object, &clip, black.Object(), nullptr, 0x0D0D, FP_ALTERNATEMODE));
  EXPECT_EQ(canvas.Rows(0),
            "........\n"
            ".#####..\n"
            ".#..##..\n"
            ".#..##..\n"
            ".#####..\n"
            "........\n");

  Canvas lines(6, 3);
  // From (0, 0) to (5, 0) columns 0 to 4 are painted; the end point stays white so that joined
  // lines don't paint a shared point twice.
  ASSERT_TRUE(Core<PFN_DrvLineTo>(INDEX_DrvLineTo)(lines.Surface(), nullptr, black.Object(), 0, 0,
                                                   5, 0, nullptr, 0x0D0D));
  // The diagonal paints (0, 1) and (1, 2). Its end point (2, 3) is left out, and would lie below
  // this canvas of three rows anyway.
  ASSERT_TRUE(Core<PFN_DrvLineTo>(INDEX_DrvLineTo)(lines.Surface(), nullptr, black.Object(), 0, 1,
                                                   2, 3, nullptr, 0x0D0D));
  EXPECT_EQ(lines.Rows(0),
            "#####.\n"
            "#.....\n"
            ".#....\n");
}

TEST(CoreRaster, BlitsStretchTranslateAndSkipTheTransparentIndex) {
  // A 2 x 2 one-bit source: index 0 on the diagonal.
  BYTE bits[8] = {0x40, 0, 0, 0, 0x80, 0, 0, 0};
  // The highest bit is the leftmost pixel: 0x40 gives row 0 the indexes 0, 1 and 0x80 gives row 1
  // the indexes 1, 0. lDelta is 4, so the second row starts at the fifth byte.
  SURFOBJ source = {.sizlBitmap = {2, 2},
                    .pvBits = bits,
                    .pvScan0 = bits,
                    .lDelta = 4,
                    .iBitmapFormat = BMF_1BPP};
  // Index 0 becomes 0x0000FF and index 1 becomes 0x00FF00. The source has no colours of its own,
  // so its pixels depend on this table.
  ULONG table[2] = {0x0000FF, 0x00FF00};
  XLATEOBJ xlate = {.flXlate = XO_TABLE, .cEntries = 2, .pulXlate = table};
  RECTL from = {0, 0, 2, 2};

  Canvas stretched(4, 4);
  // Doubling both sides turns each source pixel into a block of 2 x 2.
  RECTL to = {0, 0, 4, 4};
  ASSERT_TRUE(Core<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt)(stretched.Surface(), &source, nullptr,
                                                           nullptr, &xlate, nullptr, nullptr, &to,
                                                           &from, nullptr, 3));
  EXPECT_EQ(stretched.Rows(0x0000FF),
            "##..\n"
            "##..\n"
            "..##\n"
            "..##\n");
  // Column 3 of row 0 comes from source pixel (1, 0), which has index 1.
  EXPECT_EQ(stretched.At(3, 0), 0x00FF00u);

  Canvas transparent(2, 2);
  // The transparent colour 1 is compared with the source index, before translation: pixels of
  // index 1 are skipped and keep the canvas white. The same rectangle serves for both sides, so
  // nothing is stretched.
  ASSERT_TRUE(Core<PFN_DrvTransparentBlt>(INDEX_DrvTransparentBlt)(
      transparent.Surface(), &source, nullptr, &xlate, &from, &from, 1, 0));
  EXPECT_EQ(transparent.Rows(0x0000FF), "#.\n.#\n");
  EXPECT_EQ(transparent.At(1, 0), 0xFFFFFFu);
}

TEST(CoreRaster, CopiesTakeTheSourceOneForOneAndLeaveWhatLiesOffIt) {
  // A 3 x 2 source of 24 bits whose every pixel is its own colour.
  Canvas source(3, 2);
  // The second byte tells the row and the lowest one the column, both counted from 1: source pixel
  // (2, 0) is 0x103 and (2, 1) is 0x203.
  for (LONG y = 0; y < 2; ++y)
    for (LONG x = 0; x < 3; ++x) WriteColor(source.Surface(), x, y, 0x100 * (y + 1) + x + 1);
  // From source column 1 onto columns 1..4 of rows 1..3: source columns 3 and 4 and row 2 lie
  // off the source; the clip leaves out column 1.
  Canvas canvas(6, 4);
  RECTL to = {1, 1, 5, 4};
  // The corner (1, 1) of the target takes source pixel (1, 0), so target (x, y) takes source (x, y
  // - 1). Target (2, 1) gets 0x103 and (2, 2) gets 0x203; target column 3 would need source column
  // 3, which doesn't exist, and stays white.
  POINTL from = {1, 0};
  CLIPOBJ clip = {.rclBounds = {2, 0, 6, 4}, .iDComplexity = DC_RECT};
  ASSERT_TRUE(Core<PFN_DrvCopyBits>(INDEX_DrvCopyBits)(canvas.Surface(), source.Surface(), &clip,
                                                       nullptr, &to, &from));
  const ULONG white = 0xFFFFFF;
  const ULONG expected[4][6] = {{white, white, white, white, white, white},
                                {white, white, 0x103, white, white, white},
                                {white, white, 0x203, white, white, white},
                                {white, white, white, white, white, white}};
  for (LONG y = 0; y < 4; ++y)
    for (LONG x = 0; x < 6; ++x) EXPECT_EQ(canvas.At(x, y), expected[y][x]) << x << ", " << y;
}

TEST(CoreRaster, TextIsGlyphBoxesInsideTheClip) {
  Canvas canvas(10, 4);
  CoreString text;
  // Each glyph is drawn as a filled box 2 wide and 3 high with its top left corner at ptl.
  text.glyph = {2, 3};
  text.glyphs = {{.ptl = {0, 0}}, {.ptl = {4, 1}}, {.ptl = {8, 1}}};
  text.object.cGlyphs = 3;
  // pgp points into the vector and cGlyphs repeats its length, so the vector must not change size
  // after this.
  text.object.pgp = text.glyphs.data();
  winplat::EngineBrush black(0);
  // The third box covers columns 8 and 9; the clip ends before 9, so one column of it remains.
  CLIPOBJ clip = {.rclBounds = {0, 0, 9, 4}, .iDComplexity = DC_RECT};
  FONTOBJ font = {};
  ASSERT_TRUE(Core<PFN_DrvTextOut>(INDEX_DrvTextOut)(canvas.Surface(), &text.object, &font, &clip,
                                                     nullptr, nullptr, black.Object(), nullptr,
                                                     nullptr, 0x0D0D));
  EXPECT_EQ(canvas.Rows(0),
            "##........\n"
            "##..##..#.\n"
            "##..##..#.\n"
            "....##..#.\n");
}

void WritePng(const std::filesystem::path& file, png_uint_32 width, png_uint_32 height,
              png_uint_32 format, const std::vector<BYTE>& pixels) {
  png_image png = {};
  png.version = PNG_IMAGE_VERSION;
  png.width = width;
  png.height = height;
  png.format = format;
  // A failed assertion here returns from this helper alone; the calling test runs on.
  ASSERT_TRUE(png_image_write_to_file(&png, file.c_str(), 0, pixels.data(), 0, nullptr));
}

TEST(PngImage, ReadsColourAndAlphaOverWhite) {
  winplat::testing::ScopedMachine machine;
  const std::filesystem::path rgb = machine.Root() / "rgb.png";
  WritePng(rgb, 2, 1, PNG_FORMAT_RGB, {0x10, 0x20, 0x30, 0xFF, 0x00, 0x00});
  std::string error;
  const std::optional<Image> image = ReadPng(rgb, &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->height, 1);
  // Image keeps its samples in the reverse of the file's order, so 0x30, the blue one, comes
  // first.
  EXPECT_EQ(image->bits[0], 0x30);  // B, G, R
  EXPECT_EQ(image->bits[1], 0x20);
  EXPECT_EQ(image->bits[2], 0x10);
  // The second pixel takes bytes 3 to 5, and its red is the last of them.
  EXPECT_EQ(image->bits[5], 0xFF);

  const std::filesystem::path clear = machine.Root() / "clear.png";
  WritePng(clear, 1, 1, PNG_FORMAT_RGBA, {0x00, 0x00, 0x00, 0x00});
  const std::optional<Image> white = ReadPng(clear, &error);
  ASSERT_TRUE(white) << error;
  // With an alpha of 0 none of the black shows, and the white background is all that remains.
  EXPECT_EQ(white->bits[0], 0xFF);

  const std::filesystem::path text = machine.Root() / "not.png";
  // The temporary stream is destroyed at the end of the statement, which writes out and closes the
  // file before ReadPng opens it.
  std::ofstream(text) << "not a picture";
  EXPECT_FALSE(ReadPng(text, &error));
  EXPECT_NE(error.find(text.string()), std::string::npos) << error;
}

// The check sum that PNG chunks carry, worked out bit by bit: it starts with all bits set and is
// inverted at the end.
uint32_t Crc32(const char* bytes, size_t count) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < count; ++i) {
    // Without the cast a char above 0x7F could be negative and would spread its sign over the
    // upper bits.
    crc ^= static_cast<uint8_t>(bytes[i]);
    // Subtracting the lowest bit from 0 gives a mask of all ones or all zeros, so the polynomial
    // is applied just when that bit is set.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A valid PNG's bytes: a 2 x 2 RGB image.
std::string PngBytes(const std::filesystem::path& scratch) {
  // Four pixels of three samples make the 12 values.
  WritePng(scratch, 2, 2, PNG_FORMAT_RGB, std::vector<uint8_t>(12, 0x80));
  std::ifstream in(scratch, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A valid PNG whose header is made to claim the size (its check sum made to match): a small
// file may claim more than any memory holds.
std::string ClaimingSize(std::string bytes, png_uint_32 width, png_uint_32 height) {
  // IHDR follows the 8-byte signature and its length and type: width, height big-endian.
  for (int i = 0; i < 4; ++i) {
    // 20000 is 0x4E20 and is stored as 00 00 4E 20. The text is the function's own copy, so the
    // caller's PNG stays as it was.
    bytes[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    bytes[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  // A chunk's check sum covers its type and data but not its length: 4 + 13 = 17 bytes from offset
  // 12. It is stored right behind them, at offset 29.
  const uint32_t crc = Crc32(bytes.data() + 12, 17);
  for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return bytes;
}

// Each refusal says, after the file's name, what is wrong with it as a user reads it.
TEST(PngImage, RefusalsNameTheFileAndWhatIsWrong) {
  winplat::testing::ScopedMachine machine;
  const std::string png = PngBytes(machine.Root() / "scratch.png");
  std::string damaged = png;
  // Offset 30 is the second of the four check sum bytes; width and height stay valid, so the
  // refusal has to come from the check sum.
  damaged[30] ^= 0x01;  // the header's check sum
  // Each text in says is what has to follow the file's name, and may be just the start of the
  // message. Dropping the last 12 bytes for "no-end.png" removes exactly the closing IEND chunk.
  const struct {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"text.png", "hello\n", " is not a PNG image"},
      {"empty.png", "", " is empty"},
      {"signature.png", png.substr(0, 6), " is cut off (truncated)"},
      {"half.png", png.substr(0, png.size() / 2), " is cut off (truncated)"},
      {"no-end.png", png.substr(0, png.size() - 12), " is cut off (truncated)"},
      {"damaged.png", damaged, " is a damaged PNG image: IHDR: CRC error"},
      {"million.png", ClaimingSize(png, 1000000, 1000000), " is 1000000 x 1000000 pixels"},
      {"huge.png", ClaimingSize(png, 20000, 20000),
       " is 20000 x 20000 pixels; images up to 8192 x 8192 are printed"},
      {"wide.png", ClaimingSize(png, 100000, 1), " is 100000 x 1 pixels; images up to"},
      {"edge.png", ClaimingSize(png, kMaxImageSide + 1, 10), " is 8193 x 10 pixels"},
      {"tall.png", ClaimingSize(png, 1, kMaxImageSide + 1), " is 1 x 8193 pixels"},
      {"zero.png", ClaimingSize(png, 0, 1), " is a damaged PNG image: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = machine.Root() / c.name;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    std::string error;
    EXPECT_FALSE(ReadPng(file, &error));
    // rfind with position 0 looks at the start alone, so this asks whether the message begins with
    // the expected text.
    EXPECT_EQ(error.rfind(file.string() + c.says, 0), 0u) << error;
  }
  const std::filesystem::path folder = machine.Root() / "folder.png";
  std::filesystem::create_directory(folder);
  std::string error;
  EXPECT_FALSE(ReadPng(folder, &error));
  EXPECT_EQ(error, folder.string() + " is a folder");
  EXPECT_FALSE(ReadPng(machine.Root() / "missing.png", &error));
  EXPECT_EQ(error, (machine.Root() / "missing.png").string() +
                       " cannot be read: No such file or directory");
  // The largest size passes the header's check.
  const std::filesystem::path largest = machine.Root() / "largest.png";
  // The file still holds the data of a 2 x 2 image, so reading fails, but not with the message
  // about size.
  std::ofstream(largest, std::ios::binary) << ClaimingSize(png, kMaxImageSide, 1);
  EXPECT_FALSE(ReadPng(largest, &error));
  EXPECT_EQ(error.find("pixels; images up to"), std::string::npos) << error;
}

}  // namespace
