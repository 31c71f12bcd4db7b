// GDI+'s bitmaps: PNG decoded by libpng into 32-bit ARGB pixels.
#include <gdiplus.h>

#include <png.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

using namespace Gdiplus;

namespace {

// The limits on side and area are separate because two sides of 16384 would pass the first and
// still need 1 GiB of pixels.
constexpr UINT kMaxSide = 16384;
constexpr size_t kMaxPixels = size_t(1) << 25;  // 128 MiB of ARGB
constexpr size_t kMaxStreamBytes = size_t(64) << 20;

// Startups not yet undone by a shutdown; bitmaps can be created only while this is above zero.
std::atomic<int> g_started{0};
std::atomic<ULONG_PTR> g_nextToken{1};

// One decoded image. The pixels are 32-bit ARGB whatever the file held, while `format` remembers
// the file's own kind. The lock fields carry what GdipBitmapLockBits decided over to
// GdipBitmapUnlockBits and mean something only while `locked` is set.
struct DecodedBitmap : GpBitmap {
  UINT width = 0;
  UINT height = 0;
  PixelFormat format = PixelFormat32bppARGB;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top down
  bool locked = false;
  BitmapData lock{};  // what the caller was given
  Rect lockRect;
  UINT lockFlags = 0;
};

// The cast checks nothing: the image must be a DecodedBitmap, as GdipCreateBitmapFromStream makes
// them.
DecodedBitmap* Of(GpImage* image) { return static_cast<DecodedBitmap*>(image); }

// Reads from the stream's current position until a read comes back short. A stream of exactly
// 65536 bytes therefore takes a second read, which returns 0.
GpStatus ReadAll(IStream* stream, std::vector<BYTE>* bytes) {
  BYTE chunk[65536];
  for (;;) {
    ULONG read = 0;
    HRESULT result = stream->Read(chunk, sizeof chunk, &read);
    // S_FALSE is not a failure, so a stream may report its last, short read that way.
    if (FAILED(result)) return Win32Error;
    // Tested before the chunk is appended, so the buffer does not grow beyond the limit.
    if (bytes->size() + read > kMaxStreamBytes) return OutOfMemory;
    bytes->insert(bytes->end(), chunk, chunk + read);
    if (read < sizeof chunk) return Ok;
  }
}

PixelFormat FileFormat(const png_image& image) {
  if (image.format & PNG_FORMAT_FLAG_COLORMAP) {
    // The colour count picks the smallest index that can hold it: 2 colours fit 1 bit, 3 to 16
    // need 4 bits, more need 8.
    if (image.colormap_entries <= 2) return PixelFormat1bppIndexed;
    if (image.colormap_entries <= 16) return PixelFormat4bppIndexed;
    return PixelFormat8bppIndexed;
  }
  return (image.format & PNG_FORMAT_FLAG_ALPHA) ? PixelFormat32bppARGB : PixelFormat24bppRGB;
}

}  // namespace

namespace Gdiplus {

Status WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                             GdiplusStartupOutput* output) {
  if (token == nullptr || input == nullptr) return InvalidParameter;
  if (input->GdiplusVersion < 1 || input->GdiplusVersion > 3) return UnsupportedGdiplusVersion;
  // A caller that suppresses the background thread must supply `output`.
  if (input->SuppressBackgroundThread && output == nullptr) return InvalidParameter;
  if (output != nullptr) *output = GdiplusStartupOutput{};
  ++g_started;
  *token = g_nextToken++;
  return Ok;
}

void WINAPI GdiplusShutdown(ULONG_PTR token) {
  // The token is tested only for being non-zero; a shutdown when nothing is started changes
  // nothing.
  if (token != 0 && g_started > 0) --g_started;
}

namespace DllExports {

// Reads the whole stream, checks the header and its sizes, and only then allocates and decodes.
// The caller owns the bitmap and frees it with GdipDisposeImage; on failures after the argument
// checks `*bitmap` is null.
GpStatus WINAPI GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap) {
  if (g_started == 0) return GdiplusNotInitialized;
  if (stream == nullptr || bitmap == nullptr) return InvalidParameter;
  *bitmap = nullptr;
  std::vector<BYTE> bytes;
  if (GpStatus status = ReadAll(stream, &bytes); status != Ok) return status;
  // The signature separates data that is no PNG, UnknownImageFormat, from a PNG that fails to
  // decode, InvalidParameter. The length is tested first because eight bytes are compared.
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return UnknownImageFormat;

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return InvalidParameter;
  // Only the header has been read so far, so an oversized image is turned away before memory is
  // taken for its pixels.
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide ||
      image.height > kMaxSide || size_t(image.width) * image.height > kMaxPixels) {
    png_image_free(&image);
    return image.width == 0 || image.height == 0 ? InvalidParameter : OutOfMemory;
  }
  // Owned by the pointer until the end, so each early return frees it. Running out of memory
  // becomes a status here and does not leave the function as an exception.
  auto decoded = std::unique_ptr<DecodedBitmap>(new (std::nothrow) DecodedBitmap);
  if (!decoded) {
    png_image_free(&image);
    return OutOfMemory;
  }
  decoded->width = image.width;
  decoded->height = image.height;
  // Must run before `image.format` is overwritten below, or each file would be reported as having
  // alpha.
  decoded->format = FileFormat(image);
  try {
    decoded->pixels.resize(size_t(image.width) * image.height);
  } catch (const std::bad_alloc&) {
    png_image_free(&image);
    return OutOfMemory;
  }
  // BGRA bytes are 0xAARRGGBB words on a little-endian machine.
  image.format = PNG_FORMAT_BGRA;
  // A stride of 0 means rows packed without gaps, which is how `pixels` is sized.
  if (!png_image_finish_read(&image, nullptr, decoded->pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return InvalidParameter;
  }
  *bitmap = decoded.release();
  return Ok;
}

GpStatus WINAPI GdipGetImageWidth(GpImage* image, UINT* width) {
  if (image == nullptr || width == nullptr) return InvalidParameter;
  *width = Of(image)->width;
  return Ok;
}

GpStatus WINAPI GdipGetImageHeight(GpImage* image, UINT* height) {
  if (image == nullptr || height == nullptr) return InvalidParameter;
  *height = Of(image)->height;
  return Ok;
}

GpStatus WINAPI GdipGetImagePixelFormat(GpImage* image, PixelFormat* format) {
  if (image == nullptr || format == nullptr) return InvalidParameter;
  *format = Of(image)->format;
  return Ok;
}

// Gives access to a rectangle, or to the whole image when `rect` is null. Without
// ImageLockModeUserInputBuf the caller works directly on the bitmap's pixels; with it, rows are
// copied to the caller's buffer now and back at unlock, as the flags ask.
GpStatus WINAPI GdipBitmapLockBits(GpBitmap* bitmap, const GpRect* rect, UINT flags,
                                   PixelFormat format, BitmapData* lockedData) {
  if (bitmap == nullptr || lockedData == nullptr) return InvalidParameter;
  DecodedBitmap* b = Of(bitmap);
  Rect area = rect ? *rect : Rect(0, 0, INT(b->width), INT(b->height));
  // Negative values are ruled out first, so the casts are exact and the sum of two such INTs
  // cannot overflow a UINT.
  if (area.X < 0 || area.Y < 0 || area.Width <= 0 || area.Height <= 0 ||
      UINT(area.X) + UINT(area.Width) > b->width || UINT(area.Y) + UINT(area.Height) > b->height ||
      (flags & (ImageLockModeRead | ImageLockModeWrite)) == 0)
    return InvalidParameter;
  if (format != PixelFormat32bppARGB) return NotImplemented;
  if (b->locked) return WrongState;
  const INT ownStride = INT(b->width * 4);
  // In an image 100 wide, the area at X 2, Y 3 starts at pixel 302.
  uint32_t* first = b->pixels.data() + size_t(area.Y) * b->width + area.X;
  if (flags & ImageLockModeUserInputBuf) {
    // A row of the area must fit the caller's stride.
    if (lockedData->Scan0 == nullptr || lockedData->Stride < area.Width * 4) return InvalidParameter;
    if (flags & ImageLockModeRead)
      for (INT row = 0; row < area.Height; ++row)
        std::memcpy(static_cast<BYTE*>(lockedData->Scan0) + ptrdiff_t(row) * lockedData->Stride,
                    first + size_t(row) * b->width, size_t(area.Width) * 4);
  } else {
    lockedData->Scan0 = first;
    // The step is a full image row even for a narrow area: 400 bytes when the image is 100 wide.
    lockedData->Stride = ownStride;
  }
  lockedData->Width = UINT(area.Width);
  lockedData->Height = UINT(area.Height);
  lockedData->PixelFormat = format;
  lockedData->Reserved = 0;
  b->locked = true;
  // Unlocking works from this copy, so later changes to the caller's structure have no effect on
  // it.
  b->lock = *lockedData;
  b->lockRect = area;
  b->lockFlags = flags;
  return Ok;
}

GpStatus WINAPI GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* lockedData) {
  if (bitmap == nullptr || lockedData == nullptr) return InvalidParameter;
  DecodedBitmap* b = Of(bitmap);
  if (!b->locked) return WrongState;
  // Only a user buffer locked for writing has anything to copy back; otherwise writes went
  // straight into the pixels.
  if ((b->lockFlags & ImageLockModeUserInputBuf) && (b->lockFlags & ImageLockModeWrite)) {
    uint32_t* first = b->pixels.data() + size_t(b->lockRect.Y) * b->width + b->lockRect.X;
    for (INT row = 0; row < b->lockRect.Height; ++row)
      std::memcpy(first + size_t(row) * b->width,
                  static_cast<const BYTE*>(b->lock.Scan0) + ptrdiff_t(row) * b->lock.Stride,
                  size_t(b->lockRect.Width) * 4);
  }
  b->locked = false;
  return Ok;
}

GpStatus WINAPI GdipDisposeImage(GpImage* image) {
  if (image == nullptr) return InvalidParameter;
  // The pixels go with the object, so a Scan0 obtained without a user buffer is dead after this.
  delete Of(image);
  return Ok;
}

}  // namespace DllExports
}  // namespace Gdiplus
