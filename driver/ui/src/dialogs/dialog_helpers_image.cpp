// The layer pages' image routines: an image drawn scaled into a rectangle, and a PNG resource
// of the resource library loaded into an image.
#include <cmath>
#include <cstring>

#include <windows.h>
#include <gdiplus.h>
#include <objidl.h>

#include "card_dialogs.h"
#include "critical_section.h"

namespace {

// Made on first use and deleted when the module is unloaded, so that an unloaded plug-in
// leaves nothing of it behind.
CriticalSection& GdiplusLock() {
  static CriticalSection lock;
  return lock;
}

// Starts GDI+ once per process; its token is kept until the process ends. 1 when running.
int StartGdiplus() {
  static ULONG_PTR token = 0;
  // Read and written only under the lock. A failed start leaves it false, so the next call tries
  // again.
  static bool started = false;
  ScopedLock lock(GdiplusLock());
  if (!started) {
    Gdiplus::GdiplusStartupInput input;
    started = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }
  return started ? 1 : 0;
}

// A bottom-up 32-bit DIB section of the bitmap's pixels, selected into a DC of its own.
void FillImageFromBitmap(LayerImage* image, Gdiplus::GpBitmap* bitmap) {
  using namespace Gdiplus::DllExports;
  UINT width = 0;
  UINT height = 0;
  if (GdipGetImageWidth(bitmap, &width) != Gdiplus::Ok ||
      GdipGetImageHeight(bitmap, &height) != Gdiplus::Ok || width == 0 || height == 0) {
    // This return, like the other failures here, leaves the image as it was.
    return;
  }
  Gdiplus::GpRect rect(0, 0, static_cast<INT>(width), static_cast<INT>(height));
  Gdiplus::BitmapData data = {};
  // Asking for 32bppARGB makes GDI+ convert whatever pixel format the bitmap has, so rows can be
  // copied unchanged into the 32-bit section.
  if (GdipBitmapLockBits(bitmap, &rect, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB,
                         &data) != Gdiplus::Ok) {
    return;
  }
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = static_cast<LONG>(height);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = dib ? CreateCompatibleDC(nullptr) : nullptr;
  if (dib && bits && dc) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (UINT row = 0; row < height; ++row) {
      // Stride is signed and may be negative, hence the signed row offset.
      const BYTE* source = static_cast<const BYTE*>(data.Scan0) +
                           static_cast<ptrdiff_t>(row) * data.Stride;
      // A positive biHeight puts the bottom row first in memory, so rows are mirrored: with height
      // 100, source row 0 goes to row 99. Rows of 4-byte pixels need no padding.
      BYTE* target = static_cast<BYTE*>(bits) + static_cast<size_t>(height - 1 - row) * rowBytes;
      std::memcpy(target, source, rowBytes);
    }
    // The old contents go only once the new bitmap and DC exist. This call also clears every
    // field, so it must come before the assignments.
    FreeLayerImage(image);
    image->Bitmap = dib;
    image->Dc = dc;
    image->OldBitmap = SelectObject(dc, dib);
    image->Width = static_cast<int>(width);
    image->Height = static_cast<int>(height);
    image->BitCount = 32;
    image->Bits = bits;
  } else {
    if (dc) DeleteDC(dc);
    if (dib) DeleteObject(dib);
  }
  // Reached whether or not the section was made, since the locked bits must be released before the
  // caller disposes of the bitmap.
  GdipBitmapUnlockBits(bitmap, &data);
}

}  // namespace

// Clearing the fields at the end makes a second call harmless and leaves the image ready to be
// filled again.
void FreeLayerImage(LayerImage* image) {
  if (!image) return;
  if (image->Dc) {
    // GDI does not delete a bitmap that is still selected into a DC, so the former one goes back
    // first.
    if (image->OldBitmap) SelectObject(image->Dc, image->OldBitmap);
    DeleteDC(image->Dc);
  }
  if (image->Bitmap) DeleteObject(image->Bitmap);
  *image = LayerImage{};
}

// A negative width or height means the image's own size, zero draws nothing and returns 0. A
// return of 1 also covers a rectangle outside the clip box and a section that could not be made.
int PaintImageScaled(HDC dc, int x, int y, int width, int height, const LayerImage* image) {
  if (width == 0 || height == 0) return 0;
  if (!image || !image->Dc || image->Width <= 0 || image->Height <= 0) return 0;
  if (width < 0) width = image->Width;
  if (height < 0) height = image->Height;
  const int saved = SaveDC(dc);
  if (!saved) return 0;

  RECT clip = {};
  GetClipBox(dc, &clip);
  // Only the visible part is built. With x = 10, width = 100 and a clip box from 30 to 80, left is
  // 30 and columns is 50.
  const int left = x > clip.left ? x : clip.left;
  const int top = y > clip.top ? y : clip.top;
  const int right = x + width < clip.right ? x + width : clip.right;
  const int bottom = y + height < clip.bottom ? y + height : clip.bottom;
  const int columns = right - left;
  const int rows = bottom - top;
  if (columns <= 0 || rows <= 0) {
    RestoreDC(dc, saved);
    return 1;
  }

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = columns;
  info.bmiHeader.biHeight = rows;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib || !bits) {
    if (dib) DeleteObject(dib);
    RestoreDC(dc, saved);
    return 1;
  }
  // Start from what the DC shows there.
  if (HDC copy = CreateCompatibleDC(dc)) {
    HGDIOBJ old = SelectObject(copy, dib);
    BitBlt(copy, 0, 0, columns, rows, dc, left, top, SRCCOPY);
    SelectObject(copy, old);
    DeleteDC(copy);
  }

  // DIB rows end on a 4-byte boundary: 5 columns take 15 bytes, rounded up to 16.
  const size_t stride = (static_cast<size_t>(columns) * 3 + 3) & ~static_cast<size_t>(3);
  // The scale comes from the full target size and not the clipped one, so a partial repaint picks
  // the same source pixels as a full one.
  const float scaleX = static_cast<float>(image->Width) / static_cast<float>(width);
  const float imageHeight = static_cast<float>(image->Height);
  const float scaleY = imageHeight / static_cast<float>(height);
  for (int r = 0; r < rows; ++r) {
    const int k = top + r - y;
    // Nearest pixel, measured from the bottom edge: an image 100 high drawn 50 high has scaleY 2,
    // so k = 10 gives 100 - 2 * 40 = 20. The limits below catch float rounding at the edges.
    int sourceY = static_cast<int>(std::floor(imageHeight - scaleY * static_cast<float>(height - k)));
    if (sourceY < 0) sourceY = 0;
    if (sourceY >= image->Height) sourceY = image->Height - 1;
    // GetPixel counts rows from the top while the section stores them from the bottom, so row 0 is
    // written last in memory.
    BYTE* line = static_cast<BYTE*>(bits) + static_cast<size_t>(rows - 1 - r) * stride;
    for (int c = 0; c < columns; ++c) {
      const int i = left + c - x;
      int sourceX = static_cast<int>(std::floor(scaleX * static_cast<float>(i)));
      if (sourceX < 0) sourceX = 0;
      if (sourceX >= image->Width) sourceX = image->Width - 1;
      // A COLORREF has no alpha, so the image's transparency is not blended.
      const COLORREF colour = GetPixel(image->Dc, sourceX, sourceY);
      line[c * 3 + 0] = GetBValue(colour);
      line[c * 3 + 1] = GetGValue(colour);
      line[c * 3 + 2] = GetRValue(colour);
    }
  }
  SetDIBitsToDevice(dc, left, top, static_cast<DWORD>(columns), static_cast<DWORD>(rows), 0, 0, 0,
                    static_cast<UINT>(rows), bits, &info, DIB_RGB_COLORS);
  DeleteObject(dib);
  RestoreDC(dc, saved);
  return 1;
}

// Returns 0 only when no stream can be created. A missing or undecodable resource still returns 1
// and leaves the image unchanged, so callers that need the picture must look at the image itself.
int LoadPngResource(LayerImage* image, HMODULE module, HRSRC resource) {
  HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = resource ? SizeofResource(module, resource) : 0;
  IStream* stream = nullptr;
  // TRUE lets the stream free its own memory on the final Release.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) || !stream) return 0;
  ULARGE_INTEGER streamSize = {};
  streamSize.QuadPart = size;
  stream->SetSize(streamSize);
  if (bytes && size) stream->Write(bytes, size, nullptr);
  LARGE_INTEGER start = {};
  // Writing moved the position to the end; decoding has to start at the first byte.
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  if (image && StartGdiplus()) {
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (Gdiplus::DllExports::GdipCreateBitmapFromStream(stream, &bitmap) == Gdiplus::Ok &&
        bitmap) {
      FillImageFromBitmap(image, bitmap);
      // GDI+ may read from the stream for as long as the bitmap lives, so the bitmap goes before
      // the stream is released.
      Gdiplus::DllExports::GdipDisposeImage(bitmap);
    }
  }
  stream->Release();
  return 1;
}
