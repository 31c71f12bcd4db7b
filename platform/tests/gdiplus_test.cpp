/*
 * Encodes small images to PNG in memory with libpng, feeds them to GDI+ through COM streams and
 * checks size, pixel format, locked pixels and the status for bad input. Samples pass through
 * EncodePng and StreamOf into Decode, while the fixture keeps GDI+ started for the length of a
 * test. The startup test stays outside the fixture because it has to decode before GDI+ is
 * running. The last test needs no GDI+: it exercises the memory stream itself over a block that
 * the test owns.
 */
#include <gdiplus.h>
#include <objbase.h>
#include <windows.h>

#include <png.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// A PNG of `width` x `height` in libpng's `format`, from 8-bit samples.
std::vector<BYTE> EncodePng(UINT width, UINT height, png_uint_32 format,
                            const std::vector<BYTE>& samples) {
  png_image image;
  // libpng requires the opaque pointer to be null on entry, which this clearing provides.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  png_alloc_size_t size = 0;
  // With no buffer libpng just reports the size needed. A row stride of 0 means tightly packed
  // rows.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, nullptr));
  std::vector<BYTE> bytes(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, samples.data(), 0, nullptr));
  // The second call sets size to the bytes really written, so the vector is cut to that.
  bytes.resize(size);
  return bytes;
}

// A stream at its start holding `bytes`, written through the stream itself.
IStream* StreamOf(const std::vector<BYTE>& bytes) {
  IStream* stream = nullptr;
  // TRUE ties the memory block to the stream: the final Release frees both, and the caller holds
  // that reference.
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  if (!bytes.empty()) {
    ULONG written = 0;
    EXPECT_EQ(stream->Write(bytes.data(), ULONG(bytes.size()), &written), S_OK);
    EXPECT_EQ(written, bytes.size());
  }
  // Writing leaves the position at the end, where a reader would find nothing.
  LARGE_INTEGER start{};
  EXPECT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
  return stream;
}

// Startup and shutdown bracket each test, so a bitmap has to be disposed of inside the test body,
// before the destructor runs.
class GdiPlus : public ::testing::Test {
 protected:
  GdiPlus() {
    GdiplusStartupInput input;
    EXPECT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
  }
  ~GdiPlus() override { GdiplusShutdown(token_); }

  // Gives up its stream reference before returning, so callers own just the bitmap, and that only
  // when the status is Ok.
  static GpStatus Decode(const std::vector<BYTE>& png, GpBitmap** bitmap) {
    IStream* stream = StreamOf(png);
    GpStatus status = GdipCreateBitmapFromStream(stream, bitmap);
    stream->Release();
    return status;
  }

 private:
  ULONG_PTR token_ = 0;
};

// Samples are in file order, red first, while argb holds 0xAARRGGBB values. The RGBA samples 1, 2,
// 3, 4 become 0x04010203; the RGB samples 10, 20, 30 gain full alpha and become 0xFF0A141E.
struct DecodeCase {
  const char* what;
  png_uint_32 format;
  std::vector<BYTE> samples;        // 3 x 2 pixels
  PixelFormat fileFormat;
  std::vector<uint32_t> argb;       // what locking gives, rows top down
};

TEST_F(GdiPlus, DecodedPixelsComeBackAsArgbRows) {
  const DecodeCase cases[] = {
      {"RGBA",
       PNG_FORMAT_RGBA,
       {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,  //
        1, 2, 3, 4, 250, 251, 252, 253, 9, 8, 7, 255},
       PixelFormat32bppARGB,
       {0xFFFF0000, 0x8000FF00, 0x000000FF, 0x04010203, 0xFDFAFBFC, 0xFF090807}},
      {"RGB",
       PNG_FORMAT_RGB,
       {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90},
       PixelFormat24bppRGB,
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0A141E, 0xFF28323C, 0xFF46505A}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(Decode(EncodePng(3, 2, c.format, c.samples), &bitmap), Ok);
    UINT width = 0, height = 0;
    PixelFormat format = 0;
    EXPECT_EQ(GdipGetImageWidth(bitmap, &width), Ok);
    EXPECT_EQ(GdipGetImageHeight(bitmap, &height), Ok);
    EXPECT_EQ(GdipGetImagePixelFormat(bitmap, &format), Ok);
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 2u);
    EXPECT_EQ(format, c.fileFormat);

    Rect all(0, 0, 3, 2);
    BitmapData data{};
    ASSERT_EQ(GdipBitmapLockBits(bitmap, &all, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok);
    EXPECT_EQ(data.Width, 3u);
    EXPECT_EQ(data.Height, 2u);
    EXPECT_EQ(data.PixelFormat, PixelFormat32bppARGB);
    // Three pixels of 4 bytes make 12; a longer, padded row is accepted too, so the loop below
    // steps by Stride.
    ASSERT_GE(data.Stride, 12);
    // A bitmap that is already locked refuses a second lock, even one for reading.
    BitmapData again{};
    EXPECT_EQ(GdipBitmapLockBits(bitmap, &all, ImageLockModeRead, PixelFormat32bppARGB, &again),
              WrongState);
    for (UINT y = 0; y < 2; ++y)
      for (UINT x = 0; x < 3; ++x) {
        uint32_t pixel;
        // On a little-endian machine the bytes B, G, R, A read as one integer give 0xAARRGGBB.
        std::memcpy(&pixel, static_cast<BYTE*>(data.Scan0) + y * data.Stride + x * 4, 4);
        EXPECT_EQ(pixel, c.argb[y * 3 + x]) << x << "," << y;
      }
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);

    // A part of it into a buffer of the caller's.
    uint32_t part[2] = {};
    // Column 1 of row 1, two pixels wide: indexes 1 * 3 + 1 = 4 and 5 of argb.
    Rect right(1, 1, 2, 1);
    BitmapData mine{};
    // With ImageLockModeUserInputBuf the caller sets Stride and Scan0 before the lock; here a row
    // is 8 bytes.
    mine.Stride = sizeof part;
    mine.Scan0 = part;
    ASSERT_EQ(GdipBitmapLockBits(bitmap, &right, ImageLockModeRead | ImageLockModeUserInputBuf,
                                 PixelFormat32bppARGB, &mine),
              Ok);
    EXPECT_EQ(part[0], c.argb[4]);
    EXPECT_EQ(part[1], c.argb[5]);
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap, &mine), Ok);
    // Columns 2 and 3 are asked of a bitmap 3 wide. The previous lock has been released, so the
    // refusal is due to the rectangle.
    Rect outside(2, 1, 2, 1);
    EXPECT_EQ(GdipBitmapLockBits(bitmap, &outside, ImageLockModeRead, PixelFormat32bppARGB, &data),
              InvalidParameter);
    EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
  }
}

TEST_F(GdiPlus, BadStreamsFailWithAStatus) {
  std::vector<BYTE> good = EncodePng(3, 2, PNG_FORMAT_RGB, std::vector<BYTE>(18, 7));
  std::vector<BYTE> truncated(good.begin(), good.begin() + good.size() / 2);
  std::vector<BYTE> corrupt = good;
  // The closing IEND chunk takes 12 bytes and the check sum of the image data the 4 before it, so
  // 20 from the end hits the last four data bytes.
  corrupt[good.size() - 20] ^= 0xFF;  // inside the image data
  std::vector<BYTE> wide = EncodePng(16385, 1, PNG_FORMAT_GRAY, std::vector<BYTE>(16385));
  std::vector<BYTE> edge = EncodePng(16384, 1, PNG_FORMAT_GRAY, std::vector<BYTE>(16384));
  // 16384 x 2049 is 33,570,816 pixels. The width alone passes, as the "widest" case shows, so the
  // refusal comes from the size as a whole.
  std::vector<BYTE> many = EncodePng(16384, 2049, PNG_FORMAT_GRAY, std::vector<BYTE>(16384 * 2049));
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    GpStatus status;
  } cases[] = {
      {"empty", {}, UnknownImageFormat},
      {"not a PNG", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, UnknownImageFormat},
      {"truncated", truncated, InvalidParameter},
      {"corrupt data", corrupt, InvalidParameter},
      {"too wide", wide, OutOfMemory},
      {"widest", edge, Ok},
      {"too many pixels", many, OutOfMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from a non-null value shows that a failed decode sets the pointer to null instead
    // of leaving it alone.
    GpBitmap* bitmap = reinterpret_cast<GpBitmap*>(1);
    EXPECT_EQ(Decode(c.bytes, &bitmap), c.status);
    if (c.status == Ok) EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
    else EXPECT_EQ(bitmap, nullptr);
  }
}

TEST(GdiPlusStartup, DecodingNeedsStartup) {
  IStream* stream = StreamOf(EncodePng(1, 1, PNG_FORMAT_GRAY, {0}));
  GpBitmap* bitmap = nullptr;
  EXPECT_EQ(GdipCreateBitmapFromStream(stream, &bitmap), GdiplusNotInitialized);
  ULONG_PTR token = 0;
  GdiplusStartupInput input;
  // A refused version starts nothing, so the one shutdown below pairs with the one startup that
  // succeeds.
  input.GdiplusVersion = 4;
  EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), UnsupportedGdiplusVersion);
  input.GdiplusVersion = 1;
  ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
  EXPECT_EQ(GdipCreateBitmapFromStream(stream, &bitmap), Ok);
  EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
  GdiplusShutdown(token);
  stream->Release();
}

TEST(HGlobalStream, SeekStatSetSizeAndReadAgree) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
  std::memcpy(GlobalLock(block), "abcd", 4);
  GlobalUnlock(block);
  IStream* stream = nullptr;
  // FALSE leaves the block with the test, which can inspect it after the stream is gone and has to
  // free it.
  ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), S_OK);
  // Gives the new position, or -1 when the seek is refused; no real position is negative.
  auto seek = [&](LONGLONG move, DWORD origin) {
    LARGE_INTEGER at;
    at.QuadPart = move;
    ULARGE_INTEGER now{};
    HRESULT result = stream->Seek(at, origin, &now);
    return result == S_OK ? LONGLONG(now.QuadPart) : -1;
  };
  auto size = [&] {
    STATSTG stat{};
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.type, DWORD(STGTY_STREAM));
    return stat.cbSize.QuadPart;
  };
  EXPECT_EQ(size(), 4u);  // the block's size
  EXPECT_EQ(seek(-1, STREAM_SEEK_END), 3);
  ULONG done = 0;
  // Three bytes at position 3 overwrite "d" and leave "abcXYZ", 6 bytes long.
  EXPECT_EQ(stream->Write("XYZ", 3, &done), S_OK);  // grows past the end
  EXPECT_EQ(size(), 6u);
  EXPECT_EQ(seek(-2, STREAM_SEEK_CUR), 4);
  EXPECT_EQ(seek(-7, STREAM_SEEK_CUR), -1);  // before the start
  // No seek origin has the value 9.
  EXPECT_EQ(seek(0, 9), -1);
  EXPECT_EQ(seek(1, STREAM_SEEK_SET), 1);
  char buffer[8] = {};
  // From position 1 five bytes remain of the eight asked for, hence S_FALSE with done at 5.
  EXPECT_EQ(stream->Read(buffer, sizeof buffer, &done), S_FALSE);  // short of what was asked
  EXPECT_EQ(std::string(buffer, done), "bcXYZ");
  ULARGE_INTEGER smaller;
  smaller.QuadPart = 2;
  EXPECT_EQ(stream->SetSize(smaller), S_OK);
  EXPECT_EQ(size(), 2u);
  EXPECT_EQ(seek(0, STREAM_SEEK_SET), 0);
  EXPECT_EQ(stream->Read(buffer, sizeof buffer, &done), S_FALSE);
  // The buffer still holds bytes of the earlier read, so done bounds the text.
  EXPECT_EQ(std::string(buffer, done), "ab");
  EXPECT_EQ(stream->Release(), 0u);
  // The block outlives the stream and keeps what was written, beyond the stream's end too.
  ASSERT_GE(GlobalSize(block), 6u);
  // Growing may have moved the block, so its address is taken afresh.
  EXPECT_EQ(std::memcmp(GlobalLock(block), "abcXYZ", 6), 0);
  GlobalUnlock(block);
  EXPECT_EQ(GlobalFree(block), nullptr);
}

}  // namespace
