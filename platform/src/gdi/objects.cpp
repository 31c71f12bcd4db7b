// The GDI handle table, bitmap pixels, stock objects, DeleteObject and GetObjectW.
#include "gdi/dc.h"
#include "gdi/dib.h"
#include "gdi/fonts.h"

#include <winplat/kernel.h>

#include <atomic>
#include <cstring>
#include <unordered_map>

namespace winplat::gdi {
namespace {

// Insert ORs this with the counter shifted left by four, so the first handle is 0x00006D0000000010
// and the next ends in 20. The counter's bits stay clear of the tag until it reaches 2^36.
constexpr ULONG_PTR kTag = 0x00006D0000000000ULL;

// The mutex guards both the counter and the map, not the objects themselves. The map holds one
// shared reference for each live handle.
struct Table {
  std::mutex mutex;
  ULONG_PTR next = 1;
  std::unordered_map<ULONG_PTR, std::shared_ptr<Object>> objects;
};

Table& Handles() {
  static Table* table = new Table;  // outlives every static destructor that may delete
  return *table;
}

}  // namespace

HGDIOBJ Insert(std::shared_ptr<Object> object) {
  Table& t = Handles();
  std::lock_guard lock(t.mutex);
  const ULONG_PTR value = kTag | (t.next++ << 4);
  t.objects.emplace(value, std::move(object));
  return reinterpret_cast<HGDIOBJ>(value);
}

// The caller gets a shared reference, so the object outlives a Remove on another thread for as
// long as the caller keeps it.
std::shared_ptr<Object> Lookup(HGDIOBJ handle) {
  Table& t = Handles();
  std::lock_guard lock(t.mutex);
  auto found = t.objects.find(reinterpret_cast<ULONG_PTR>(handle));
  return found == t.objects.end() ? nullptr : found->second;
}

std::shared_ptr<Object> Remove(HGDIOBJ handle) {
  Table& t = Handles();
  std::lock_guard lock(t.mutex);
  auto found = t.objects.find(reinterpret_cast<ULONG_PTR>(handle));
  if (found == t.objects.end()) return nullptr;
  // Moved out before the erase, so that if this was the last reference the destructor runs in the
  // caller, after the table lock is released.
  auto object = std::move(found->second);
  t.objects.erase(found);
  return object;
}

std::shared_ptr<Bitmap> NewBitmap(int width, int height, int bpp) {
  auto b = std::make_shared<Bitmap>();
  b->width = width;
  b->height = height;
  b->bpp = bpp;
  // Rows are rounded up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // words, 12 bytes.
  b->stride = ((width * bpp + 31) / 32) * 4;
  b->storage.assign(static_cast<size_t>(b->stride) * static_cast<size_t>(height), 0);
  if (bpp == 1) {
    b->colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{0xFF, 0xFF, 0xFF, 0}};
  } else if (bpp <= 8) {
    const int n = 1 << bpp;
    for (int i = 0; i < n; ++i) {
      // Spreads the greys evenly from black to white. At 4 bits the step is 255 / 15 = 17, so
      // entry 1 is 0x11 and entry 15 is 0xFF.
      const BYTE v = static_cast<BYTE>(i * 255 / (n - 1));
      b->colors.push_back(RGBQUAD{v, v, v, 0});
    }
  }
  // The default masks in Bitmap are for 32 bits and don't fit a 16-bit pixel, so 5-5-5 is set
  // here. A caller wanting another layout overwrites the masks afterwards, as CopyOf does for
  // icons.
  if (bpp == 16) {
    b->masks[0] = 0x7C00;
    b->masks[1] = 0x03E0;
    b->masks[2] = 0x001F;
  }
  return b;
}

namespace {

// Scales each 8-bit channel to the width of its mask, with masks in the order red, green, blue.
// Red 0x80 under 0x7C00 has shift 10 and maximum 31: (128 * 31 + 127) / 255 = 16, stored as
// 0x4000. Adding 127 rounds to nearest, and 0xFF still reaches the full 31.
uint32_t Pack(uint32_t rgb, const uint32_t masks[3]) {
  uint32_t out = 0;
  const uint32_t channels[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
  for (int i = 0; i < 3; ++i) {
    const uint32_t mask = masks[i];
    // A zero mask has no set bit, so the search for the shift below would find no end.
    if (mask == 0) continue;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const uint32_t bits = mask >> shift;
    out |= ((channels[i] * bits + 127) / 255) << shift;
  }
  return out;
}

}  // namespace

// The leftmost pixel sits in the highest bits of a byte. At 1 bit, x = 10 is byte 1, bit 5; at 4
// bits, even x is the high half. Neither coordinate is checked, so callers must stay inside the
// bitmap.
int Bitmap::Index(int x, int y) {
  const uint8_t* row = RowBits(y);
  switch (bpp) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}

// Pixels below 8 bits share a byte, so the byte is read, changed and written back, leaving the
// neighbours as they were. Concurrent writers need the bitmap's mutex even for different pixels.
void Bitmap::SetIndex(int x, int y, int index) {
  uint8_t* row = RowBits(y);
  switch (bpp) {
    case 1: {
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      if (index & 1) row[x >> 3] |= bit; else row[x >> 3] &= static_cast<uint8_t>(~bit);
      break;
    }
    case 4:
      if (x & 1) row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | (index & 0x0F));
      else row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | ((index & 0x0F) << 4));
      break;
    default: row[x] = static_cast<uint8_t>(index);
  }
}

// Compares squared RGB distances. On the mono table, grey 0x808080 is 49152 from black and 48387
// from white, so it becomes index 1. On a tie the lower index wins, and an empty table yields 0.
int Bitmap::Nearest(uint32_t rgb) const {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  int best = 0;
  long bestDistance = -1;
  for (size_t i = 0; i < colors.size(); ++i) {
    const int dr = colors[i].rgbRed - r, dg = colors[i].rgbGreen - g, db = colors[i].rgbBlue - b;
    const long d = static_cast<long>(dr) * dr + static_cast<long>(dg) * dg + static_cast<long>(db) * db;
    if (bestDistance < 0 || d < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = d;
    }
  }
  return best;
}

uint32_t Bitmap::Get(int x, int y) {
  const uint8_t* row = RowBits(y);
  switch (bpp) {
    case 1:
    case 4:
    case 8: {
      const size_t i = static_cast<size_t>(Index(x, y));
      // A colour table may be shorter than the depth allows; an index past its end reads as black.
      if (i >= colors.size()) return 0;
      return (static_cast<uint32_t>(colors[i].rgbRed) << 16) |
             (static_cast<uint32_t>(colors[i].rgbGreen) << 8) | colors[i].rgbBlue;
    }
    case 16: {
      const uint32_t v = row[x * 2] | (static_cast<uint32_t>(row[x * 2 + 1]) << 8);
      return (ChannelToByte(v, masks[0]) << 16) | (ChannelToByte(v, masks[1]) << 8) |
             ChannelToByte(v, masks[2]);
    }
    case 24: {
      const uint8_t* p = row + x * 3;
      return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
    }
    default: {
      uint32_t v;
      std::memcpy(&v, row + x * 4, 4);
      // With the usual masks the pixel already has the result's layout, and only the top byte,
      // where alpha may lie, is dropped. Other masks go channel by channel.
      if (masks[0] == 0x00FF0000 && masks[1] == 0x0000FF00 && masks[2] == 0xFF) return v & 0xFFFFFF;
      return (ChannelToByte(v, masks[0]) << 16) | (ChannelToByte(v, masks[1]) << 8) |
             ChannelToByte(v, masks[2]);
    }
  }
}

void Bitmap::Set(int x, int y, uint32_t rgb) {
  uint8_t* row = RowBits(y);
  switch (bpp) {
    case 1:
    case 4:
    case 8: SetIndex(x, y, Nearest(rgb)); break;
    case 16: {
      const uint32_t v = Pack(rgb, masks);
      row[x * 2] = static_cast<uint8_t>(v);
      row[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
      break;
    }
    case 24: {
      uint8_t* p = row + x * 3;
      p[0] = static_cast<uint8_t>(rgb);
      p[1] = static_cast<uint8_t>(rgb >> 8);
      p[2] = static_cast<uint8_t>(rgb >> 16);
      break;
    }
    default: {
      // With the usual masks the top byte is written as zero, so setting a pixel also clears any
      // alpha it had.
      uint32_t v = (masks[0] == 0x00FF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF)
                       ? (rgb & 0xFFFFFF)
                       : Pack(rgb, masks);
      std::memcpy(row + x * 4, &v, 4);
    }
  }
}

// The first call, whatever index it asks for, makes the whole set; call_once holds back other
// threads until the array is filled. The handles then stay the same for the life of the process.
HGDIOBJ Stock(int index) {
  static std::once_flag once;
  static HGDIOBJ objects[DC_PEN + 1] = {};
  std::call_once(once, [] {
    auto brush = [](COLORREF c, UINT style) {
      auto b = std::make_shared<Brush>();
      b->style = style;
      b->color = c;
      // This flag makes DeleteObject report success yet leave the object in the table, so programs
      // may delete stock handles harmlessly.
      b->stock = true;
      return Insert(b);
    };
    auto pen = [](COLORREF c, UINT style) {
      auto p = std::make_shared<Pen>();
      p->style = style;
      p->color = c;
      p->stock = true;
      return Insert(p);
    };
    objects[WHITE_BRUSH] = brush(RGB(255, 255, 255), BS_SOLID);
    objects[LTGRAY_BRUSH] = brush(RGB(192, 192, 192), BS_SOLID);
    objects[GRAY_BRUSH] = brush(RGB(128, 128, 128), BS_SOLID);
    objects[DKGRAY_BRUSH] = brush(RGB(64, 64, 64), BS_SOLID);
    objects[BLACK_BRUSH] = brush(0, BS_SOLID);
    objects[NULL_BRUSH] = brush(0, BS_NULL);
    objects[WHITE_PEN] = pen(RGB(255, 255, 255), PS_SOLID);
    objects[BLACK_PEN] = pen(0, PS_SOLID);
    objects[NULL_PEN] = pen(0, PS_NULL);
    auto font = [](const char16_t* face, LONG height, BYTE pitch) {
      auto f = std::make_shared<Font>();
      f->log.lfHeight = height;
      f->log.lfWeight = FW_NORMAL;
      f->log.lfPitchAndFamily = pitch;
      // Stops one short of LF_FACESIZE; the zero-initialised log supplies the terminator.
      for (int i = 0; face[i] != 0 && i < LF_FACESIZE - 1; ++i) f->log.lfFaceName[i] = face[i];
      f->stock = true;
      return Insert(f);
    };
    objects[OEM_FIXED_FONT] = font(u"Courier New", -13, FIXED_PITCH);
    // Fonts that look alike share one object, so these indices return equal handles.
    objects[ANSI_FIXED_FONT] = objects[OEM_FIXED_FONT];
    objects[SYSTEM_FIXED_FONT] = objects[OEM_FIXED_FONT];
    objects[ANSI_VAR_FONT] = font(u"MS Shell Dlg", -11, VARIABLE_PITCH);
    objects[DEFAULT_GUI_FONT] = objects[ANSI_VAR_FONT];
    objects[SYSTEM_FONT] = font(u"MS Shell Dlg", -13, VARIABLE_PITCH);
    objects[DEVICE_DEFAULT_FONT] = objects[SYSTEM_FONT];
    auto palette = std::make_shared<Palette>();
    // COLORREF keeps red in the low byte: 0x000080 is dark red, not dark blue, and the loop below
    // splits it into red 0x80, green 0, blue 0.
    const COLORREF base[20] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                               0x808000, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0,
                               0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF,
                               0xFFFF00, 0xFFFFFF};
    for (COLORREF c : base)
      palette->entries.push_back({GetRValue(c), GetGValue(c), GetBValue(c), 0});
    palette->stock = true;
    objects[DEFAULT_PALETTE] = Insert(palette);
    auto dcBrush = std::make_shared<Brush>();
    dcBrush->dcBrush = true;
    dcBrush->stock = true;
    objects[DC_BRUSH] = Insert(dcBrush);
    auto dcPen = std::make_shared<Pen>();
    dcPen->dcPen = true;
    dcPen->stock = true;
    objects[DC_PEN] = Insert(dcPen);
  });
  // The stock numbering skips 9, between NULL_PEN (8) and OEM_FIXED_FONT (10), and that slot is
  // never filled.
  if (index < 0 || index > DC_PEN || index == 9) return nullptr;
  return objects[index];
}

// One bitmap shared by all callers. The static keeps its own reference, so it lives on apart from
// the handle table.
std::shared_ptr<Bitmap> StockBitmap() {
  static std::shared_ptr<Bitmap> bitmap = [] {
    auto b = NewBitmap(1, 1, 1);
    b->stock = true;
    return b;
  }();
  return bitmap;
}

HGDIOBJ StockBitmapHandle() {
  // Inserted once only; inserting on each call would give the same bitmap a new handle every time,
  // and comparing handles would fail.
  static HGDIOBJ handle = Insert(StockBitmap());
  return handle;
}

HFONT DefaultGuiFont() { return static_cast<HFONT>(Stock(DEFAULT_GUI_FONT)); }

}  // namespace winplat::gdi

using namespace winplat::gdi;

HGDIOBJ GetStockObject(int index) { return Stock(index); }

DWORD GetObjectType(HGDIOBJ handle) {
  auto object = Lookup(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (object->kind) {
    case Kind::Pen: return OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    // A DC with a surface draws to that surface; one without counts as a memory DC.
    case Kind::Dc: return static_cast<Dc&>(*object).surface ? OBJ_DC : OBJ_MEMDC;
    case Kind::Palette: return OBJ_PAL;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Region: return OBJ_REGION;
    // Icons share the table but have no OBJ_ value. This 0 leaves the last error untouched, unlike
    // the one for an unknown handle.
    case Kind::Icon: return 0;
  }
  return 0;
}

// DCs and icons live in the same table but have their own release calls, so they are refused here.
// Removing drops just the table's reference: the handle dies at once, while the object stays until
// its last holder, such as a brush's pattern, lets go.
BOOL DeleteObject(HGDIOBJ handle) {
  auto object = Lookup(handle);
  if (!object || object->kind == Kind::Dc || object->kind == Kind::Icon) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (object->stock) return TRUE;
  Remove(handle);
  return TRUE;
}

int GetObjectW(HGDIOBJ handle, int size, LPVOID buffer) {
  auto object = Lookup(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // A null buffer asks for the size needed. Otherwise at most `size` bytes are copied and that
  // count returned, so a short buffer gets a truncated structure and a size of zero or less gets
  // 0.
  auto give = [&](const void* data, int bytes) {
    if (buffer == nullptr) return bytes;
    const int n = std::min(size, bytes);
    if (n <= 0) return 0;
    std::memcpy(buffer, data, static_cast<size_t>(n));
    return n;
  };
  switch (object->kind) {
    case Kind::Bitmap: {
      auto& b = static_cast<Bitmap&>(*object);
      DIBSECTION ds{};
      ds.dsBm.bmWidth = b.width;
      ds.dsBm.bmHeight = b.height;
      ds.dsBm.bmPlanes = 1;
      ds.dsBm.bmBitsPixel = static_cast<WORD>(b.bpp);
      // Plain bitmaps report rows rounded to 16 bits although storage uses 32: 10 mono pixels
      // report 2 bytes while the stride is 4. A DIB section reports its true stride, since its
      // caller addresses the bits directly.
      ds.dsBm.bmWidthBytes = b.dibSection ? b.stride : ((b.width * b.bpp + 15) / 16) * 2;
      if (!b.dibSection) return give(&ds.dsBm, sizeof(BITMAP));
      // Points into the live storage, so it is valid only while the bitmap exists and relies on
      // the vector never being resized.
      ds.dsBm.bmBits = b.storage.data();
      ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
      ds.dsBmih.biWidth = b.width;
      // The sign carries the row order: positive for bottom row first, negative for top row first.
      ds.dsBmih.biHeight = b.bottomUp ? b.height : -b.height;
      ds.dsBmih.biPlanes = 1;
      ds.dsBmih.biBitCount = static_cast<WORD>(b.bpp);
      // The red mask alone decides: 0x7C00 (5-5-5) and 0xFF0000 (8-8-8) count as BI_RGB, while a
      // 5-6-5 bitmap with 0xF800 reports BI_BITFIELDS.
      ds.dsBmih.biCompression = (b.bpp == 16 || b.bpp == 32) &&
                                        !(b.masks[0] == 0xFF0000 || b.masks[0] == 0x7C00)
                                    ? BI_BITFIELDS
                                    : BI_RGB;
      ds.dsBmih.biSizeImage = static_cast<DWORD>(b.storage.size());
      ds.dsBmih.biClrUsed = static_cast<DWORD>(b.colors.size());
      for (int i = 0; i < 3; ++i) ds.dsBitfields[i] = b.bpp == 16 || b.bpp == 32 ? b.masks[i] : 0;
      // A buffer too small for the DIBSECTION gets just the leading BITMAP, which serves callers
      // that pass sizeof(BITMAP).
      if (buffer != nullptr && size < static_cast<int>(sizeof(DIBSECTION)))
        return give(&ds.dsBm, sizeof(BITMAP));
      return give(&ds, sizeof(DIBSECTION));
    }
    case Kind::Brush: {
      auto& b = static_cast<Brush&>(*object);
      LOGBRUSH lb{b.style, b.color, static_cast<ULONG_PTR>(b.hatch)};
      return give(&lb, sizeof lb);
    }
    case Kind::Pen: {
      auto& p = static_cast<Pen&>(*object);
      // LOGPEN keeps the width in the x of a POINT; y is unused and set to 0.
      LOGPEN lp{p.style, POINT{p.width, 0}, p.color};
      return give(&lp, sizeof lp);
    }
    case Kind::Font: return give(&static_cast<Font&>(*object).log, sizeof(LOGFONTW));
    case Kind::Palette: {
      // For a palette the result is the number of entries as a WORD, 20 for the default one, not
      // the colours.
      const WORD n = static_cast<WORD>(static_cast<Palette&>(*object).entries.size());
      return give(&n, sizeof n);
    }
    default: SetLastError(ERROR_INVALID_HANDLE); return 0;
  }
}
