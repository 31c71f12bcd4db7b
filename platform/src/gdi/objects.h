// GDI objects and their handle table. Internal to winplat.
#pragma once

#include <winplat/errors.h>
#include <winplat/gdi.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace winplat::gdi {

struct Surface;
struct FontFace;

enum class Kind { Pen, Brush, Dc, Palette, Font, Bitmap, Region, Icon };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  const Kind kind;
  bool stock = false;  // never deleted
};

// A bitmap of 1, 4, 8, 16, 24 or 32 bits a pixel, rows `stride` bytes, stored top row first
// or (DIB sections of positive height) bottom row first.
struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  int width = 0;
  int height = 0;
  int bpp = 32;
  int stride = 0;
  bool bottomUp = false;
  bool dibSection = false;
  uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};  // 16 and 32 bits
  std::vector<RGBQUAD> colors;    // 1, 4 and 8 bits
  std::vector<uint8_t> storage;   // the bits; a DIB section's never move
  std::mutex mutex;               // held while a call draws into it
  HDC selectedIn = nullptr;       // the memory DC it is selected into

  uint8_t* RowBits(int y) {
    const int row = bottomUp ? height - 1 - y : y;
    return storage.data() + static_cast<size_t>(row) * static_cast<size_t>(stride);
  }
  uint32_t Get(int x, int y);             // 0x00RRGGBB
  void Set(int x, int y, uint32_t rgb);   // nearest table entry for indexed depths
  int Index(int x, int y);                // indexed depths: the raw index
  void SetIndex(int x, int y, int index);
  int Nearest(uint32_t rgb) const;
};

struct Brush : Object {
  Brush() : Object(Kind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  std::shared_ptr<Bitmap> pattern;
  bool dcBrush = false;  // DC_BRUSH: the DC's brush colour
};

struct Pen : Object {
  Pen() : Object(Kind::Pen) {}
  UINT style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
  bool dcPen = false;
};

struct Palette : Object {
  Palette() : Object(Kind::Palette) {}
  std::vector<PALETTEENTRY> entries;
};

// A region: disjoint rectangles.
struct Region : Object {
  Region() : Object(Kind::Region) {}
  std::vector<RECT> rects;
};

struct Font : Object {
  Font() : Object(Kind::Font) {}
  LOGFONTW log{};
  std::shared_ptr<FontFace> face;  // resolved on first use
  std::mutex mutex;
};

struct Icon : Object {
  Icon() : Object(Kind::Icon) {}
  bool isIcon = true;
  DWORD hotX = 0;
  DWORD hotY = 0;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;      // premultiplied-free 0xAARRGGBB, top-down
  std::vector<uint8_t> andMask;    // 1: keep the screen, one byte a pixel
  std::vector<uint32_t> xorColor;  // colour XORed where the mask keeps
  bool hasAlpha = false;
  std::shared_ptr<Bitmap> maskBitmap;   // as given, for GetIconInfo
  std::shared_ptr<Bitmap> colorBitmap;
};

// Handles: values tagged so that a GDI handle is never a kernel handle, never reused.
HGDIOBJ Insert(std::shared_ptr<Object> object);
std::shared_ptr<Object> Lookup(HGDIOBJ handle);
template <class T>
std::shared_ptr<T> LookupAs(HGDIOBJ handle, Kind kind) {
  auto object = Lookup(handle);
  if (!object || object->kind != kind) return nullptr;
  return std::static_pointer_cast<T>(object);
}
std::shared_ptr<Object> Remove(HGDIOBJ handle);

// A new bitmap of the depth with zeroed bits (and a grey-scale or mono colour table).
std::shared_ptr<Bitmap> NewBitmap(int width, int height, int bpp);

// The stock objects (made on first use).
HGDIOBJ Stock(int index);
std::shared_ptr<Bitmap> StockBitmap();  // the 1 x 1 mono bitmap of a fresh memory DC
HGDIOBJ StockBitmapHandle();

inline uint32_t RgbOf(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF ColorOf(uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

}  // namespace winplat::gdi
