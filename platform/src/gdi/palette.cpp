// Palettes: the engine's (EngCreatePalette) and GDI's (CreatePalette, SelectPalette).
#include "gdi/dc.h"

#include <winddi.h>
#include <winplat/kernel.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

// What RealizePalette returns for a handle that names no DC. It cannot be mistaken for a count of
// changed entries.
#define GDI_ERROR_UINT 0xFFFFFFFFu

namespace {

// The engine's palettes by key, guarded by `mutex`. Keys start at 1 so that the first handle is
// not null, and `next` only moves forward, so deleting a palette does not put its key back into
// use.
struct PaletteTable {
  std::mutex mutex;
  ULONG_PTR next = 1;
  std::map<ULONG_PTR, std::vector<PALETTEENTRY>> palettes;
};

// Built on first use, and only once even when several threads arrive together.
PaletteTable& Palettes() {
  static PaletteTable table;
  return table;
}

ULONG_PTR PaletteKey(HPALETTE palette) {
  return reinterpret_cast<ULONG_PTR>(palette);
}

}  // namespace

// Stores the colours under a fresh key and returns that key as the handle. Only PAL_INDEXED reads
// `pulColors`; the three direct-colour modes get a palette with no entries.
HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG /*flRed*/,
                          FLONG /*flGreen*/, FLONG /*flBlue*/) {
  std::vector<PALETTEENTRY> entries;
  switch (iMode) {
    case PAL_INDEXED:
      if (cColors > 0 && pulColors == nullptr) return nullptr;
      for (ULONG i = 0; i < cColors; ++i) {
        const ULONG color = pulColors[i];
        // The colour is read as 0x00RRGGBB: 0x00102030 gives red 0x10, green 0x20 and blue 0x30.
        // The top byte is dropped.
        entries.push_back({.peRed = static_cast<BYTE>(color >> 16),
                           .peGreen = static_cast<BYTE>(color >> 8),
                           .peBlue = static_cast<BYTE>(color),
                           .peFlags = 0});
      }
      break;
    case PAL_BITFIELDS:
    case PAL_RGB:
    case PAL_BGR:
      break;
    default:
      return nullptr;
  }
  PaletteTable& table = Palettes();
  std::lock_guard lock(table.mutex);
  const ULONG_PTR key = table.next++;
  table.palettes.emplace(key, std::move(entries));
  return reinterpret_cast<HPALETTE>(key);
}

BOOL EngDeletePalette(HPALETTE palette) {
  PaletteTable& table = Palettes();
  std::lock_guard lock(table.mutex);
  // A second delete of the same handle finds no key and returns FALSE.
  return table.palettes.erase(PaletteKey(palette)) == 1 ? TRUE : FALSE;
}

// Looks for an engine palette first and then for one of GDI's, so both kinds of handle work here.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries) {
  PaletteTable& table = Palettes();
  std::lock_guard lock(table.mutex);
  auto found = table.palettes.find(PaletteKey(palette));
  std::vector<PALETTEENTRY> gdiEntries;
  if (found == table.palettes.end()) {
    auto gdi = winplat::gdi::LookupAs<winplat::gdi::Palette>(palette, winplat::gdi::Kind::Palette);
    if (!gdi) return 0;
    // Copied because `gdi` ends with this block, while `all` refers to the entries until the
    // return.
    gdiEntries = gdi->entries;
  }
  const std::vector<PALETTEENTRY>& all =
      found == table.palettes.end() ? gdiEntries : found->second;
  // Without a buffer the answer is the palette's full size, whatever `start` and `count` say.
  if (entries == nullptr) return static_cast<UINT>(all.size());
  if (start >= all.size()) return 0;
  // With 16 entries, start 10 and count 20 copy 6. The check above keeps the subtraction from
  // wrapping below zero.
  const UINT copied = std::min<UINT>(count, static_cast<UINT>(all.size()) - start);
  for (UINT i = 0; i < copied; ++i) entries[i] = all[start + i];
  return copied;
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (palette == nullptr || palette->palVersion != 0x300) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<winplat::gdi::Palette>();
  // The entries trail the structure, so the caller must have allocated `palNumEntries` of them.
  object->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return static_cast<HPALETTE>(winplat::gdi::Insert(object));
}

HPALETTE SelectPalette(HDC handle, HPALETTE palette, BOOL /*forceBackground*/) {
  auto dc = winplat::gdi::LookupDc(handle);
  if (!dc) return nullptr;
  auto object = winplat::gdi::LookupAs<winplat::gdi::Palette>(palette, winplat::gdi::Kind::Palette);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::lock_guard lock(dc->mutex);
  // The handle is kept to be returned by the next selection, the object beside it; both change
  // under one lock so that they stay a pair.
  HPALETTE previous = static_cast<HPALETTE>(dc->state.palette);
  dc->state.palette = palette;
  dc->state.paletteObj = object;
  return previous;
}

// A true-colour device maps every entry itself: nothing changes in a system palette.
UINT RealizePalette(HDC handle) {
  auto dc = winplat::gdi::LookupDc(handle);
  if (!dc) return GDI_ERROR_UINT;
  return 0;
}
