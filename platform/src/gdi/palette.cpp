// Palettes made with EngCreatePalette, read with GetPaletteEntries.
#include <winddi.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct PaletteTable {
  std::mutex mutex;
  ULONG_PTR next = 1;
  std::map<ULONG_PTR, std::vector<PALETTEENTRY>> palettes;
};

PaletteTable& Palettes() {
  static PaletteTable table;
  return table;
}

ULONG_PTR Key(HPALETTE palette) {
  return reinterpret_cast<ULONG_PTR>(palette);
}

}  // namespace

HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG /*flRed*/,
                          FLONG /*flGreen*/, FLONG /*flBlue*/) {
  std::vector<PALETTEENTRY> entries;
  switch (iMode) {
    case PAL_INDEXED:
      if (cColors > 0 && pulColors == nullptr) return nullptr;
      for (ULONG i = 0; i < cColors; ++i) {
        const ULONG color = pulColors[i];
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
  return table.palettes.erase(Key(palette)) == 1 ? TRUE : FALSE;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries) {
  PaletteTable& table = Palettes();
  std::lock_guard lock(table.mutex);
  auto found = table.palettes.find(Key(palette));
  if (found == table.palettes.end()) return 0;
  const std::vector<PALETTEENTRY>& all = found->second;
  if (entries == nullptr) return static_cast<UINT>(all.size());
  if (start >= all.size()) return 0;
  const UINT copied = std::min<UINT>(count, static_cast<UINT>(all.size()) - start);
  for (UINT i = 0; i < copied; ++i) entries[i] = all[start + i];
  return copied;
}
