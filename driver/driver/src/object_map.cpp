/*
 * Lets the drawing hooks read a 24-bit surface and record what they drew in the page's object map.
 * A BandMarker takes the side block, the card size and the band's first card row once, at
 * construction, so it fits only the band being drawn at that time. Mark goes through MapByte,
 * which shifts surface coordinates to card coordinates, and the side's black flags decide the high
 * nibble it stores. The surface is read without further checks, so CanMark has to be true before
 * any pixel is touched.
 */
#include "object_map.h"

#include "job_header.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

// Takes one kind at a time: a combination of bits matches no case and yields 0.
SHORT BlackFlag(const SideSettings& side, ObjectKind kind) {
  switch (kind) {
    case kObjectText:
      return side.BlackObjectText;
    case kObjectMonoImage:
      return side.BlackObjectMonoImage;
    case kObjectFigure:
      return side.BlackObjectFigure;
    case kObjectColorImage:
      return side.BlackObjectColorImage;
  }
  return 0;
}

}  // namespace

// The side block the page's job header hands over, so that a page is marked by the settings
// it is separated with; a page whose header carries no block is marked by none.
const SideSettings& DrawingSide(PDEVOBJ devobj) {
  // Static, because callers keep a reference to it; its zero BlackSettingsOn keeps GateOpen false.
  static const SideSettings kNoSide{};
  const PrivateDevmode& dm = *PrivateOf(devobj);
  const DEVMODEW& publicDm = *devobj->pPublicDM;
  const SideChoice choice =
      ChooseJobSide(dm, publicDm, DocDuplexOf(dm, publicDm), PdevOf(devobj)->PageNumber);
  return choice.side != nullptr ? *choice.side : kNoSide;
}

BandMarker::BandMarker(PDEVOBJ devobj, SURFOBJ* surface)
    : surface_(surface),
      pdev_(PdevOf(devobj)),
      side_(&DrawingSide(devobj)),
      card_(CardSizeOf(devobj)),
      bandTop_(pdev_->PrintableTop + pdev_->BandRows()),
      canMark_(surface != nullptr && surface->iBitmapFormat == BMF_24BPP &&
               surface->pvBits != nullptr) {}

bool BandMarker::GateOpen() const {
  return side_->BlackSettingsOn != 0 && side_->Monochrome != 1;
}

RECTL BandMarker::CutToSurface(const RECTL& rect) const {
  // On a surface 600 wide, left 700 and right 800 cut to 700 and 600; right is then raised to 700,
  // so the width is 0 and never negative.
  RECTL cut = {std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0),
               std::min<LONG>(rect.right, surface_->sizlBitmap.cx),
               std::min<LONG>(rect.bottom, surface_->sizlBitmap.cy)};
  if (cut.right < cut.left) cut.right = cut.left;
  if (cut.bottom < cut.top) cut.bottom = cut.top;
  return cut;
}

// The row offset is signed because lDelta is negative for a bottom-up surface, where pvScan0 still
// points at the top row.
BYTE* BandMarker::Pixel(LONG x, LONG y) const {
  return static_cast<BYTE*>(surface_->pvScan0) + static_cast<LONG_PTR>(y) * surface_->lDelta +
         static_cast<LONG_PTR>(x) * 3;
}

ULONG BandMarker::ColorAt(LONG x, LONG y) const {
  const BYTE* p = Pixel(x, y);
  return p[0] | (static_cast<ULONG>(p[1]) << 8) | (static_cast<ULONG>(p[2]) << 16);
}

void BandMarker::SetColor(LONG x, LONG y, ULONG color) const {
  BYTE* p = Pixel(x, y);
  p[0] = static_cast<BYTE>(color);
  p[1] = static_cast<BYTE>(color >> 8);
  p[2] = static_cast<BYTE>(color >> 16);
}

bool BandMarker::IsDark(ULONG color) const {
  const LONG blue = color & 0xFF;
  const LONG green = (color >> 8) & 0xFF;
  const LONG red = (color >> 16) & 0xFF;
  return red <= side_->BlackLevelR && green <= side_->BlackLevelG && blue <= side_->BlackLevelB;
}

// The map has one byte per card pixel with no row padding: on a card 1000 wide, row 2, column 5 is
// byte 2005. The size check covers a map that is smaller than the card.
BYTE* BandMarker::MapByte(LONG x, LONG y) const {
  const LONG column = x + pdev_->PrintableLeft;
  const LONG row = y + bandTop_;
  if (column < 0 || column >= card_.Width || row < 0 || row >= card_.Height) return nullptr;
  const ULONG_PTR index = static_cast<ULONG_PTR>(row) * card_.Width + column;
  return index < pdev_->ObjectMap.Size() ? pdev_->ObjectMap.Data() + index : nullptr;
}

void BandMarker::Mark(LONG x, LONG y, ObjectKind kind, bool onlyEmpty) const {
  BYTE* cell = MapByte(x, y);
  if (cell == nullptr || (onlyEmpty && *cell != kObjectMapEmpty)) return;
  // The high nibble is set anew, then the kind's own bit is cleared when its flag is 1: text on an
  // empty cell gives 0xF1, then 0xE1.
  BYTE value = static_cast<BYTE>(*cell | kObjectMapEmpty | kind);
  if (BlackFlag(*side_, kind) == 1) value = static_cast<BYTE>(value & ~(kind << 4));
  *cell = value;
}

std::optional<ULONG> BandMarker::ProbeColor(const RECTL& rect, ULONG base,
                                            std::optional<ULONG> extra) const {
  const RECTL cut = CutToSurface(rect);
  const size_t area = static_cast<size_t>(cut.right - cut.left) * (cut.bottom - cut.top);
  // One element more than the area, for `extra`.
  std::unique_ptr<ULONG[]> values(new (std::nothrow) ULONG[area + 1]);
  if (!values) return std::nullopt;
  size_t count = 0;
  ForEachPixel(cut, [&](LONG x, LONG y) { values[count++] = ColorAt(x, y); });
  if (extra) values[count++] = *extra;
  std::sort(values.get(), values.get() + count);
  // In ascending order one pass is enough: values below the probe, repeats included, are passed
  // over, and an equal one moves it up. Base 5 with 3, 5, 5, 6, 9 gives 7.
  ULONG probe = base;
  for (size_t i = 0; i < count && values[i] <= probe; ++i)
    if (values[i] == probe) ++probe;
  return probe;
}
