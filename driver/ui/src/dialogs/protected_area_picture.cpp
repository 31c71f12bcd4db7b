// The side the layer pages and the protected area dialog edit, and the card pictures of the
// protected area: PNG resources of the resource library or the user's bitmap file.
#include <cstdint>
#include <cstring>
#include <vector>

#include "protected_area.h"
#include "ui_module.h"
#include "unique_handle.h"

namespace {

// Larger files are no mask bitmap a user would choose.
constexpr LONGLONG kMaxBitmapFileBytes = 64LL * 1024 * 1024;
// Bounds both sides, which keeps the size arithmetic in LoadBitmapFileImage far inside 64 bits.
constexpr LONG kMaxBitmapSide = 32768;

// Reads the file in one piece. An empty file, one over the limit or a short read gives false; the
// limit also ensures that the size fits the DWORD that ReadFile takes.
bool ReadWholeFile(const WCHAR* path, std::vector<BYTE>* bytes) {
  const UniqueFileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_READONLY, nullptr));
  if (!file) return false;
  LARGE_INTEGER size = {};
  bool ok =
      GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0 && size.QuadPart <= kMaxBitmapFileBytes;
  if (ok) {
    bytes->resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    ok = ReadFile(file.Get(), bytes->data(), static_cast<DWORD>(bytes->size()), &read, nullptr) &&
         read == bytes->size();
  }
  return ok;
}

}  // namespace

SideSettings* ProtectedAreaSide(PrivateDevmode* dm, const SheetContext* context) {
  if (!dm) return nullptr;
  // True for dmDuplex 1, which selects the test of UseBack for 1 or 3 below; without a public
  // record the test for 2 or 3 applies.
  const bool duplex = context && context->PublicDm && context->PublicDm->dmDuplex == 1;
  const SHORT useBack = dm->UseBack;
  const bool swap = duplex ? (useBack == 1 || useBack == 3) : (useBack == 2 || useBack == 3);
  const bool graphics = context && context->ActivePage == 2;
  // With dmDuplex 2 and UseBack 2 `swap` is true, so ActivePage 2 gives the back block and
  // ActivePage 3 the front. With UseBack 0 it is the other way round.
  return swap == graphics ? &dm->BackSide : &dm->FrontSide;
}

RECT FitPreviewPicture(const RECT& item, int width, int height) {
  RECT fitted = item;
  if (width <= 0 || height <= 0) return fitted;
  // A 244 x 152 picture in an item of 252 x 200 at the origin spans 4 to 248 across; h is 152 *
  // 244 / 244 = 152, and top is (200 - 152 + 1) >> 1 = 24, so bottom is 176. A square picture
  // takes the other branch and spans the height.
  if (height < width) {
    const LONG h = static_cast<LONG>(static_cast<LONGLONG>(height) * (item.right - item.left - 8) / width);
    fitted.left = item.left + 4;
    fitted.right = item.right - 4;
    fitted.top = item.top + ((item.bottom - item.top - h + 1) >> 1);
    fitted.bottom = fitted.top + h;
  } else {
    const LONG w = static_cast<LONG>(static_cast<LONGLONG>(width) * (item.bottom - item.top - 8) / height);
    fitted.top = item.top + 4;
    fitted.bottom = item.bottom - 4;
    fitted.left = item.left + ((item.right - item.left - w + 1) >> 1);
    fitted.right = fitted.left + w;
  }
  return fitted;
}

int LoadCardPicture(LayerImage* image, int id) {
  if (!image || !ResourceLibrary) return 0;
  HRSRC resource = FindResourceW(ResourceLibrary, MAKEINTRESOURCEW(id), TEXT("PNG"));
  if (!resource) return 0;
  LoadPngResource(image, ResourceLibrary, resource);
  // The load is judged by the image's DC, which LoadBitmapFileImage likewise sets only for a
  // usable picture.
  return image->Dc ? 1 : 0;
}

int LoadBitmapFileImage(LayerImage* image, const WCHAR* path) {
  if (!image) return 0;
  // Released first, so that each early return below leaves the image empty.
  FreeLayerImage(image);
  std::vector<BYTE> file;
  if (!path || !path[0] || !ReadWholeFile(path, &file)) return 0;
  BITMAPFILEHEADER fileHeader = {};
  BITMAPINFOHEADER header = {};
  if (file.size() < sizeof(fileHeader) + sizeof(header)) return 0;
  std::memcpy(&fileHeader, file.data(), sizeof(fileHeader));
  std::memcpy(&header, file.data() + sizeof(fileHeader), sizeof(header));
  const WORD bits = header.biBitCount;
  const bool knownDepth = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  // The header may come from any file, so it is checked before a size is derived from it. The
  // lower bound on biHeight also makes the negation below unable to overflow.
  if (fileHeader.bfType != 0x4D42 || header.biSize < sizeof(header) || !knownDepth ||
      header.biCompression != BI_RGB || header.biPlanes != 1 || header.biWidth <= 0 ||
      header.biWidth > kMaxBitmapSide || header.biHeight == 0 ||
      header.biHeight > kMaxBitmapSide || header.biHeight < -kMaxBitmapSide) {
    return 0;
  }
  // A negative height means the rows are stored top down; only its magnitude counts for the size.
  const uint64_t rows = static_cast<uint64_t>(header.biHeight < 0 ? -header.biHeight : header.biHeight);
  // Rows are padded to whole 32-bit units: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 = 8
  // units, so 32 bytes rather than 30.
  const uint64_t stride = (static_cast<uint64_t>(header.biWidth) * bits + 31) / 32 * 4;
  DWORD colours = 0;
  if (bits <= 8) {
    // A biClrUsed of 0 means the full palette, such as 256 entries at 8 bits; a larger count than
    // the depth allows is refused.
    colours = header.biClrUsed ? header.biClrUsed : (1u << bits);
    if (colours > (1u << bits)) return 0;
  }
  const uint64_t paletteAt = sizeof(fileHeader) + static_cast<uint64_t>(header.biSize);
  // Palette and pixels must both lie inside the file, since they are copied from it below without
  // further checks.
  if (paletteAt + colours * sizeof(RGBQUAD) > file.size() ||
      static_cast<uint64_t>(fileHeader.bfOffBits) + stride * rows > file.size()) {
    return 0;
  }

  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD));
  // Only the basic header is passed on, so a longer one is cut to that size. The palette is still
  // read from behind the file's full header, at paletteAt.
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biClrUsed = colours;
  std::memcpy(info.data(), &header, sizeof(header));
  if (colours) {
    std::memcpy(info.data() + sizeof(header), file.data() + paletteAt, colours * sizeof(RGBQUAD));
  }
  void* pixels = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()),
                                 DIB_RGB_COLORS, &pixels, nullptr, 0);
  HDC dc = dib && pixels ? CreateCompatibleDC(nullptr) : nullptr;
  if (!dc) {
    if (dib) DeleteObject(dib);
    return 0;
  }
  // The DIB keeps the file's width, depth and sign of height, so its rows have the same stride and
  // order and can be copied in one block.
  std::memcpy(pixels, file.data() + fileHeader.bfOffBits, static_cast<size_t>(stride * rows));
  image->Bitmap = dib;
  image->Dc = dc;
  // The image now owns the DC and the bitmap; the DC's former bitmap is kept because it has to be
  // selected back before the new one can be deleted.
  image->OldBitmap = SelectObject(dc, dib);
  image->Width = header.biWidth;
  image->Height = static_cast<int>(rows);
  image->BitCount = bits;
  image->Bits = pixels;
  return 1;
}

int PaintProtectedArea(HDC dc, const RECT& item, const SideSettings& side) {
  LayerImage image;
  bool loaded = false;
  if (side.NonPrintMaskOn != 0 && side.NonPrintMaskType == kMaskUserBitmap) {
    WCHAR path[kSettingsPathChars];
    std::memcpy(path, side.NonPrintMaskPath, sizeof(path));
    path[kSettingsPathChars - 1] = 0;
    loaded = LoadBitmapFileImage(&image, path) != 0;
  }
  // Reached for the built-in pictures and for a user bitmap that failed to load; the latter
  // matches no case below and so keeps the blank card.
  if (!loaded) {
    int picture = kCardPictureBlank;
    if (side.NonPrintMaskOn != 0) {
      switch (side.NonPrintMaskType) {
        case kMaskStripe: picture = kCardPictureStripe; break;
        case kMaskChip: picture = kCardPictureChip; break;
        case kMaskChipTurned: picture = kCardPictureChipTurned; break;
        default: break;
      }
    }
    loaded = LoadCardPicture(&image, picture) != 0;
  }
  int painted = 0;
  if (loaded) {
    const RECT fitted = FitPreviewPicture(item, image.Width, image.Height);
    painted = PaintImageScaled(dc, fitted.left, fitted.top, fitted.right - fitted.left,
                               fitted.bottom - fitted.top, &image);
  }
  // Runs on every path, as the image is local and nothing else would release its bitmap and DC.
  FreeLayerImage(&image);
  return painted;
}
