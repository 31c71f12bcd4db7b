#include "page_conversion.h"

#include <cstring>
#include <memory>
#include <new>

#include "icm_matching.h"
#include "object_map.h"
#include "page_collection.h"

namespace {

constexpr DWORD kFirstRowCallback = 5;  // only 24- and 32-bit bands produce rows
constexpr BYTE kObjectMarks = 0x0F;

// Bits per pixel of a band callback id, 0 for an unknown one.
int BitsOfCallback(DWORD callbackId) {
  constexpr int kBits[] = {1, 4, 8, 16, 24, 32};
  return callbackId >= 1 && callbackId <= 6 ? kBits[callbackId - 1] : 0;
}

std::unique_ptr<BYTE[]> Allocate(size_t bytes) { return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[bytes]); }

const SideSettings& AdjustmentSide(const PrivateDevmode& dm, const DEVMODEW& publicDm,
                                   DWORD pageNumber) {
  return publicDm.dmDuplex == 1 || (pageNumber & 1) != 0 ? dm.FrontSide : dm.BackSide;
}

// The side's brightness, contrast and saturation as the colour library takes them; none when
// they leave every pixel as it is.
struct Adjustment {
  bool active = false;
  signed char brightness = 0, contrast = 0, saturation = 0;
};

Adjustment AdjustmentOf(const SideSettings& side) {
  Adjustment a;
  a.brightness = static_cast<signed char>(side.Brightness & 0xFF);
  a.contrast = static_cast<signed char>(side.Contrast & 0xFF);
  a.saturation = static_cast<signed char>(side.Saturation & 0xFF);
  auto inRange = [](signed char v) { return v >= -100 && v <= 100; };
  a.active = (a.brightness != 0 || a.contrast != 0 || a.saturation != 0) &&
             inRange(a.brightness) && inRange(a.contrast) && inRange(a.saturation);
  return a;
}

void Adjust(PFN_ColorAdjustmentN call, const Adjustment& a, BYTE* bgr) {
  const bool white = bgr[0] == 0xFF && bgr[1] == 0xFF && bgr[2] == 0xFF;
  const bool black = bgr[0] == 0 && bgr[1] == 0 && bgr[2] == 0;
  if (white || black) return;
  BYTE rgb[3] = {bgr[2], bgr[1], bgr[0]};
  call(rgb, 1, a.brightness, a.contrast, a.saturation);
  bgr[0] = rgb[2];
  bgr[1] = rgb[1];
  bgr[2] = rgb[0];
}

// The card image turned a quarter counter-clockwise: turned (i, j) = placed (w - 1 - i, j).
void TurnQuarter(const BYTE* image, DWORD imageRowBytes, const BYTE* map, LONG w, LONG h,
                 int pixelBytes, BYTE* turned, DWORD turnedRowBytes, BYTE* turnedMap) {
  for (LONG i = 0; i < w; ++i) {
    BYTE* out = turned + static_cast<size_t>(i) * turnedRowBytes;
    BYTE* outMap = turnedMap + static_cast<size_t>(i) * h;
    const LONG column = w - 1 - i;
    for (LONG j = 0; j < h; ++j) {
      std::memcpy(out + j * pixelBytes, image + static_cast<size_t>(j) * imageRowBytes + column * pixelBytes,
                  pixelBytes);
      outMap[j] = map[static_cast<size_t>(j) * w + column];
    }
  }
}

// What the pixel pass reads and writes for one page.
struct PixelPass {
  const BYTE* image;  // 24-bit B, G, R rows of `width` pixels
  DWORD imageRowBytes;
  BYTE* map;  // one byte a pixel, `width` a row; the white reset writes into it
  LONG width, height;
  bool mirror;
  BYTE* strip;
  BYTE* stripMap;
};

struct PixelRules {
  SHORT blackLevelB, blackLevelG, blackLevelR;
  bool grey;          // one grey byte a pixel
  bool marksToBlack;  // grey pixels with object marks become 0
  PFN_ColorAdjustmentN adjust;
  Adjustment adjustment;
  const IcmMatching* matching;
};

bool RunPixels(const PixelPass& pass, const PixelRules& rules) {
  const LONG w = pass.width;
  auto row = Allocate(static_cast<size_t>(w) * 3);
  auto matched = Allocate(static_cast<size_t>(w) * 3);
  if (!row || !matched) return false;
  const bool adjusting = rules.adjust != nullptr && rules.adjustment.active;
  const bool matching = rules.matching != nullptr && rules.matching->IsOpen();
  BYTE* out = pass.strip;
  BYTE* outMap = pass.stripMap;
  for (LONG y = 0; y < pass.height; ++y) {
    const LONG sourceY = pass.mirror ? pass.height - 1 - y : y;
    const BYTE* in = pass.image + static_cast<size_t>(sourceY) * pass.imageRowBytes;
    BYTE* map = pass.map + static_cast<size_t>(sourceY) * w;
    // The row in output order, white reset and adjusted: straight into the strip when nothing
    // else is done to it.
    BYTE* const pixels = rules.grey || matching ? row.get() : out;
    for (LONG x = 0; x < w; ++x) {
      const LONG sourceX = pass.mirror ? w - 1 - x : x;
      const BYTE* p = in + sourceX * 3;
      BYTE& m = map[sourceX];
      if (p[2] > rules.blackLevelR && p[1] > rules.blackLevelG && p[0] > rules.blackLevelB &&
          m != kObjectMarks)
        m = kObjectMapEmpty;
      BYTE* q = pixels + x * 3;
      q[0] = p[0];
      q[1] = p[1];
      q[2] = p[2];
      if (adjusting) Adjust(rules.adjust, rules.adjustment, q);
      outMap[x] = m;
    }
    const BYTE* result = pixels;
    if (matching) {
      BYTE* to = rules.grey ? matched.get() : out;
      rules.matching->TransformRow(pixels, to, static_cast<DWORD>(w));
      result = to;
    }
    if (rules.grey) {
      for (LONG x = 0; x < w; ++x) {
        const BYTE* q = result + x * 3;
        const bool toBlack = rules.marksToBlack && (outMap[x] & kObjectMarks) != 0;
        out[x] = toBlack ? 0 : static_cast<BYTE>((601 * q[1] + 117 * q[0] + 306 * q[2]) >> 10);
      }
      out += w;
    } else {
      out += static_cast<size_t>(w) * 3;
    }
    outMap += w;
  }
  return true;
}

}  // namespace

DWORD DecideMirror(const PrivateDevmode& dm, const DEVMODEW& publicDm, DWORD rotate180) {
  const SHORT useBack = dm.UseBack;
  const bool portrait = publicDm.dmOrientation == DMORIENT_PORTRAIT;
  const bool frontOfCard = publicDm.dmDuplex == 1 ? (useBack == 0 || useBack == 2)
                                                  : (useBack == 0 || useBack == 1);
  const bool turn = rotate180 != 0;
  return (frontOfCard && portrait) ? !turn : turn;
}

void AdjustPixelColor(PDEVOBJ devobj, BYTE* red, BYTE* green, BYTE* blue) {
  const RenderPdev& pdev = *PdevOf(devobj);
  const Adjustment a =
      AdjustmentOf(AdjustmentSide(*PrivateOf(devobj), *devobj->pPublicDM, pdev.PageNumber));
  if (pdev.Libraries.ColorAdjustmentN == nullptr || !a.active) return;
  BYTE bgr[3] = {*blue, *green, *red};
  Adjust(pdev.Libraries.ColorAdjustmentN, a, bgr);
  *blue = bgr[0];
  *green = bgr[1];
  *red = bgr[2];
}

BOOL ConvertPage(PDEVOBJ devobj, const BYTE* page, DWORD size, const JobHeader& header,
                 int lastPage) {
  RenderPdev& pdev = *PdevOf(devobj);
  const DocumentLibraries& libraries = pdev.Libraries;
  if (libraries.ZStartPage == nullptr || libraries.ZEndPage == nullptr) return FALSE;
  const PrivateDevmode& dm = *PrivateOf(devobj);
  const DEVMODEW& publicDm = *devobj->pPublicDM;
  const CardRect card = CardSizeOf(devobj);
  const int bits = BitsOfCallback(pdev.CallbackId);
  if (bits == 0) return FALSE;

  const LONG w = card.Width;
  const LONG h = card.Height;
  const LONG rows = pdev.BandRows();
  const DWORD sourceRowBytes = rows > 0 ? size / static_cast<DWORD>(rows) : 0;
  const DWORD cardRowBytes =
      static_cast<DWORD>(((static_cast<int64_t>(pdev.BandHeader.biBitCount) * w + 31) / 32) * 4);
  const size_t cardSize = static_cast<size_t>(h) * cardRowBytes + 1;
  BOOL result = TRUE;

  // The page's buffers are the document's scratch, reused from page to page.
  PageScratch& scratch = pdev.Scratch;
  IcmMatching matching;
  auto endPage = [&] {
    pdev.ObjectMap.Fill(kObjectMapEmpty);
    libraries.ZEndPage(lastPage);
    ClosePageRecord(devobj);
    return result;
  };

  // A page that fills the card row for row is its own placed image.
  const bool fillsCard = (bits == 24 || bits == 8) && pdev.BandHeader.biWidth == w && rows == h &&
                         sourceRowBytes == cardRowBytes &&
                         size >= static_cast<uint64_t>(h) * cardRowBytes;
  const BYTE* placed = page;
  if (!fillsCard) {
    DWORD written = 0;
    const bool allocated =
        cardSize <= UINT32_MAX && scratch.Placed.Allocate(static_cast<DWORD>(cardSize));
    if (allocated) scratch.Placed.Fill(0xFF);
    if (!allocated || !CropToPrintableArea(pdev.BandHeader.biWidth, rows, w, h, bits,
                                           sourceRowBytes, cardRowBytes, page, size,
                                           scratch.Placed.Data(), static_cast<DWORD>(cardSize),
                                           &written)) {
      result = FALSE;
      return endPage();
    }
    placed = scratch.Placed.Data();
  }

  const bool turn = w > h;
  const LONG pageWidth = turn ? h : w;
  const LONG pageHeight = turn ? w : h;
  const DWORD mirror = DecideMirror(dm, publicDm, pdev.Rotate180);
  PageSettings settings = {};
  settings.ImageWidth = static_cast<WORD>(pageWidth);
  settings.ImageHeight = static_cast<WORD>(pageHeight);
  settings.Orientation = static_cast<BYTE>(publicDm.dmOrientation & 0xFF);
  settings.PlaneIndex = static_cast<BYTE>(
      pdev.CallbackId == 1 || header.Side.Monochrome == 1 ? 0 : dm.ColorMode - 1);
  settings.Side = header.Side;
  settings.Copies = static_cast<WORD>(publicDm.dmCopies);
  settings.LineWidth = settings.ImageWidth;
  settings.LineCount = settings.ImageHeight;
  settings.Mirror = mirror;
  settings.SourceStride = settings.ImageWidth;
  if (static_cast<WORD>(libraries.ZStartPage(&settings)) == 0) return FALSE;
  if (pdev.CallbackId < kFirstRowCallback) return endPage();

  const int pixelBytes = bits / 8;
  const BYTE* image = placed;
  DWORD imageRowBytes = cardRowBytes;
  BYTE* map = pdev.ObjectMap.Data();
  if (turn) {
    const DWORD turnedRowBytes = static_cast<DWORD>((static_cast<int64_t>(h) * bits + 7) / 8);
    if (!scratch.Turned.Allocate(static_cast<DWORD>(w) * turnedRowBytes + 1) ||
        !scratch.TurnedMap.Allocate(static_cast<DWORD>(h) * w + 1) ||
        pdev.ObjectMap.Size() < static_cast<DWORD>(w * h))
      return endPage();
    TurnQuarter(placed, cardRowBytes, map, w, h, pixelBytes, scratch.Turned.Data(),
                turnedRowBytes, scratch.TurnedMap.Data());
    image = scratch.Turned.Data();
    imageRowBytes = turnedRowBytes;
    map = scratch.TurnedMap.Data();
  } else if (pdev.ObjectMap.Size() < static_cast<DWORD>(w * h)) {
    return endPage();
  }

  const SideSettings& side = header.Side;
  const bool grey = side.Monochrome == 1 && side.BlackSettingsOn == 1;
  // The pixel pass writes every byte of both but the last, which is never handed over.
  const DWORD stripBytes = static_cast<DWORD>(pageHeight) * pageWidth * (grey ? 1 : 3) + 1;
  const DWORD stripMapBytes = static_cast<DWORD>(pageWidth) * pageHeight + 1;
  if (!scratch.Strip.Allocate(stripBytes) || !scratch.StripMap.Allocate(stripMapBytes))
    return endPage();
  scratch.Strip.Data()[stripBytes - 1] = 0;
  scratch.StripMap.Data()[stripMapBytes - 1] = kObjectMapEmpty;

  if (publicDm.dmICMMethod == DMICMMETHOD_DRIVER) matching.Open();
  const bool evenPage = (pdev.PageNumber & 1) == 0;
  const PixelRules rules = {
      .blackLevelB = side.BlackLevelB,
      .blackLevelG = side.BlackLevelG,
      .blackLevelR = side.BlackLevelR,
      .grey = grey,
      .marksToBlack = evenPage && (dm.Ribbon == 0 || dm.Ribbon == 1) && dm.RibbonMode == 1,
      .adjust = libraries.ColorAdjustmentN,
      .adjustment = AdjustmentOf(AdjustmentSide(dm, publicDm, pdev.PageNumber)),
      .matching = &matching,
  };
  const PixelPass pass = {.image = image,
                          .imageRowBytes = imageRowBytes,
                          .map = map,
                          .width = pageWidth,
                          .height = pageHeight,
                          .mirror = mirror != 0,
                          .strip = scratch.Strip.Data(),
                          .stripMap = scratch.StripMap.Data()};
  if (RunPixels(pass, rules))
    libraries.ZOutputStrip(scratch.Strip.Data(), 0, static_cast<UINT32>(pageHeight),
                           scratch.StripMap.Data(), nullptr);
  matching.Close();
  return endPage();
}
