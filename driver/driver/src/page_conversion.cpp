/*
 * Turns one collected page into the format library's page. ConvertPage brings the image to card
 * size, starts the library page, turns image and object map together when the card is wider than
 * high, lets the pixel pass fill a strip and its map, and hands both over. Later steps rely on the
 * page record being open, since Rotate180 and PageNumber are set when it opens. Once the inputs
 * are accepted, exits other than a refused ZStartPage go through endPage, which also empties the
 * object map for the next page. The work buffers belong to the document and are overwritten by
 * each page that uses them.
 */
#include "page_conversion.h"

#include <cstring>

#include "object_map.h"
#include "page_collection.h"
#include "pixel_pass.h"
#include "ribbon_table.h"

namespace {

constexpr DWORD kFirstRowCallback = 5;  // only 24- and 32-bit bands produce rows

// Bits per pixel of a band callback id, 0 for an unknown one.
int BitsOfCallback(DWORD callbackId) {
  // Ids count from 1, so id 5 reads kBits[4], which is 24.
  constexpr int kBits[] = {1, 4, 8, 16, 24, 32};
  return callbackId >= 1 && callbackId <= 6 ? kBits[callbackId - 1] : 0;
}

// Single-sided jobs and odd pages take the front block, even pages of a two-sided job the back.
// This choice ignores UseBack and always yields a block, so it can differ from the side the job
// header carries.
const SideSettings& AdjustmentSide(const PrivateDevmode& dm, const DEVMODEW& publicDm,
                                   DWORD pageNumber) {
  return publicDm.dmDuplex == 1 || (pageNumber & 1) != 0 ? dm.FrontSide : dm.BackSide;
}

// The card image turned a quarter counter-clockwise: turned (i, j) = placed (w - 1 - i, j).
void TurnQuarter(const BYTE* image, DWORD imageRowBytes, const BYTE* map, LONG w, LONG h,
                 int pixelBytes, BYTE* turned, DWORD turnedRowBytes, BYTE* turnedMap) {
  // The result has w rows of h pixels, the first being the rightmost column: with w = 4, placed
  // (3, 0) goes to turned (0, 0) and placed (0, 0) to row 3. The map moves by the same rule so
  // that each mark stays with its pixel; its rows are unpadded, while the image rows follow their
  // own strides.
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

}  // namespace

DWORD DecideMirror(const PrivateDevmode& dm, const DEVMODEW& publicDm, DWORD rotate180) {
  const SHORT useBack = dm.UseBack;
  const bool portrait = publicDm.dmOrientation == DMORIENT_PORTRAIT;
  // UseBack 0 counts as the front in both cases, but the other front value is 2 for a single-sided
  // job and 1 for a two-sided one. A portrait front inverts the decision: with rotate180 0 it
  // gives 1, where a landscape page gives 0.
  const bool frontOfCard = publicDm.dmDuplex == 1 ? (useBack == 0 || useBack == 2)
                                                  : (useBack == 0 || useBack == 1);
  const bool turn = rotate180 != 0;
  return (frontOfCard && portrait) ? !turn : turn;
}

void AdjustPixelColor(PDEVOBJ devobj, BYTE* red, BYTE* green, BYTE* blue) {
  const RenderPdev& pdev = *PdevOf(devobj);
  const ColorAdjustment a =
      AdjustmentOf(AdjustmentSide(*PrivateOf(devobj), *devobj->pPublicDM, pdev.PageNumber));
  if (pdev.Libraries.ColorAdjustmentN == nullptr || !a.active) return;
  // The library call works on pixels in the B, G, R order of a 24-bit band, so a lone colour is
  // packed that way and unpacked afterwards.
  BYTE bgr[3] = {*blue, *green, *red};
  AdjustPixels(pdev.Libraries.ColorAdjustmentN, a, bgr, 1);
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
  // The source stride is derived from the collected bytes, so it includes whatever padding the
  // bands had; no rows gives 0 instead of a division by zero.
  const DWORD sourceRowBytes = rows > 0 ? size / static_cast<DWORD>(rows) : 0;
  // Rows are padded to 4 bytes, as in a DIB: 1013 pixels of 24 bits take 3039 bytes and get 3040.
  const DWORD cardRowBytes =
      static_cast<DWORD>(((static_cast<int64_t>(pdev.BandHeader.biBitCount) * w + 31) / 32) * 4);
  const size_t cardSize = static_cast<size_t>(h) * cardRowBytes + 1;
  BOOL result = TRUE;

  // The page's buffers are the document's scratch, reused from page to page.
  PageScratch& scratch = pdev.Scratch;
  // `result` is captured by reference, so a value set just before the call is the one returned.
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
    // Allocate leaves old contents in the room, so bytes that the placing does not write would
    // otherwise come from an earlier page.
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

  // A card of 1013 x 638 becomes a page of 638 x 1013; the library is given the turned measures.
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
  // Only the low 16 bits of the answer count. This exit bypasses endPage, so ZEndPage is not
  // called for a page that was refused, and kPageOpen stays set.
  if (static_cast<WORD>(libraries.ZStartPage(&settings)) == 0) return FALSE;
  // Pages of lower depth are started and ended without a strip, and the result is still TRUE.
  if (pdev.CallbackId < kFirstRowCallback) return endPage();

  const int pixelBytes = bits / 8;
  const BYTE* image = placed;
  DWORD imageRowBytes = cardRowBytes;
  BYTE* map = pdev.ObjectMap.Data();
  if (turn) {
    // Turned rows are packed to whole bytes, not to 4, so the stride handed to the pixel pass
    // changes along with the image.
    const DWORD turnedRowBytes = static_cast<DWORD>((static_cast<int64_t>(h) * bits + 7) / 8);
    // TurnQuarter reads w x h map bytes, hence the size check. From here on, an early end leaves
    // the page without a strip but keeps the result TRUE.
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
  // Grey strips hold one byte per pixel, others three: 638 x 1013 needs 646294 or 1938882 bytes,
  // plus the last one.
  const bool grey = side.Monochrome == 1 && side.BlackSettingsOn == 1;
  // The pixel pass writes every byte of both but the last, which is never handed over.
  const DWORD stripBytes = static_cast<DWORD>(pageHeight) * pageWidth * (grey ? 1 : 3) + 1;
  const DWORD stripMapBytes = static_cast<DWORD>(pageWidth) * pageHeight + 1;
  if (!scratch.Strip.Allocate(stripBytes) || !scratch.StripMap.Allocate(stripMapBytes))
    return endPage();
  scratch.Strip.Data()[stripBytes - 1] = 0;
  scratch.StripMap.Data()[stripMapBytes - 1] = kObjectMapEmpty;

  // The document's transform, made for its first matched page.
  const bool matching = publicDm.dmICMMethod == DMICMMETHOD_DRIVER &&
                        (scratch.Matching.IsOpen() || scratch.Matching.Open());
  const bool evenPage = (pdev.PageNumber & 1) == 0;
  // The black levels come from the header's side block and the colour adjustment from
  // AdjustmentSide, so the two may come from different blocks. Marks are turned to black only on
  // even pages, with RibbonMode 1 and a ribbon whose row has the split-back flag.
  const PixelRules rules = {
      .blackLevelB = side.BlackLevelB,
      .blackLevelG = side.BlackLevelG,
      .blackLevelR = side.BlackLevelR,
      .grey = grey,
      .marksToBlack = evenPage && dm.RibbonMode == 1 &&
                      ribbon::RowOf(dm.Ribbon).Has(ribbon::kSplitBackAllBlack),
      .adjust = libraries.ColorAdjustmentN,
      .adjustment = AdjustmentOf(AdjustmentSide(dm, publicDm, pdev.PageNumber)),
      .matching = matching ? &scratch.Matching : nullptr,
  };
  const PixelPass pass = {.image = image,
                          .imageRowBytes = imageRowBytes,
                          .map = map,
                          .width = pageWidth,
                          .height = pageHeight,
                          .mirror = mirror != 0,
                          .strip = scratch.Strip.Data(),
                          .stripMap = scratch.StripMap.Data()};
  // The whole page goes out as a single strip from row 0. When the pass fails nothing is handed
  // over, yet the page is still ended.
  if (RunPixelPass(pass, rules))
    libraries.ZOutputStrip(scratch.Strip.Data(), 0, static_cast<UINT32>(pageHeight),
                           scratch.StripMap.Data(), nullptr);
  return endPage();
}
