// The blit hooks: the core draws, then the dark pixels of the rectangle are marked by the
// kind of the source. Brush blits find their pixels by a probe colour.
#include "hooks.h"
#include "probe_drawing.h"

#include <memory>
#include <new>

namespace {

// These are the ternary raster operation bytes that GDI also places in its own codes; SRCAND,
// 0x008800C6, carries 0x88.
constexpr BYTE kRopBlackness = 0x00;
constexpr BYTE kRopSourceAnd = 0x88;
constexpr BYTE kRopSourceInvert = 0x66;
constexpr BYTE kRopSourceCopy = 0xCC;

// Takes bits 8 to 15 of the rop4, so 0x8888 gives 0x88. The low byte is not looked at.
BYTE Rop3(ULONG rop4) {
  return static_cast<BYTE>(rop4 >> 8);
}

bool IsOneBit(const SURFOBJ* source) {
  return source != nullptr && source->iBitmapFormat == BMF_1BPP;
}

// A null source counts as a colour image, because IsOneBit is false for it.
ObjectKind ImageKind(const SURFOBJ* source) {
  return IsOneBit(source) ? kObjectMonoImage : kObjectColorImage;
}

bool HasArea(const SURFOBJ* surface) {
  return surface->sizlBitmap.cx > 0 && surface->sizlBitmap.cy > 0;
}

// The colours of a rectangle (already cut to the surface) before a call draws into it.
class PixelsBefore {
 public:
  // Takes its snapshot in the constructor, so it must be built before the draw. Failed allocation
  // leaves colors_ null; callers must test Ok() before calling At().
  PixelsBefore(const BandMarker& marker, const RECTL& rect)
      : rect_(rect), width_(rect.right - rect.left) {
    // Widened before multiplying, so that a large rectangle does not overflow 32-bit arithmetic.
    const size_t area = static_cast<size_t>(width_) * (rect.bottom - rect.top);
    colors_.reset(new (std::nothrow) ULONG[area]);
    if (colors_)
      ForEachPixel(rect, [&](LONG x, LONG y) { colors_[Index(x, y)] = marker.ColorAt(x, y); });
  }
  bool Ok() const { return colors_ != nullptr; }
  ULONG At(LONG x, LONG y) const { return colors_[Index(x, y)]; }

 private:
  // Row-major position relative to the rectangle's corner: with a width of 3, the pixel one right
  // of and one below the corner has index 4. Coordinates outside the rectangle are not checked.
  size_t Index(LONG x, LONG y) const {
    return static_cast<size_t>(y - rect_.top) * width_ + (x - rect_.left);
  }
  RECTL rect_;
  LONG width_;
  std::unique_ptr<ULONG[]> colors_;
};

// Reads the surface as it is now, so it belongs after the draw. It marks by final colour alone,
// including pixels that were dark beforehand, and cuts the rectangle itself, so callers may pass
// raw clip bounds.
void MarkDarkPixels(const BandMarker& marker, const RECTL& rect, ObjectKind kind,
                    bool onlyEmpty = false) {
  ForEachPixel(marker.CutToSurface(rect), [&](LONG x, LONG y) {
    if (marker.IsDark(marker.ColorAt(x, y))) marker.Mark(x, y, kind, onlyEmpty);
  });
}

// The device colour a 1-bit source pixel brings to the blit.
ULONG SourceColor(const SURFOBJ* source, const XLATEOBJ* xlate, LONG x, LONG y) {
  // A position outside the source counts as white instead of reading beyond the bitmap.
  if (x < 0 || y < 0 || x >= source->sizlBitmap.cx || y >= source->sizlBitmap.cy) return kWhite;
  // lDelta is signed and negative for bottom-up bitmaps, so the row offset is computed in a
  // signed, pointer-sized type.
  const BYTE* row =
      static_cast<const BYTE*>(source->pvScan0) + static_cast<LONG_PTR>(y) * source->lDelta;
  // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 shifted right by 5.
  const ULONG index = (row[x / 8] >> (7 - x % 8)) & 1;
  // A colour table decides what the bit means, so bit 1 may well be black. Without a usable entry,
  // 1 is white and 0 is black.
  if ((xlate->flXlate & XO_TABLE) != 0 && xlate->pulXlate != nullptr && index < xlate->cEntries)
    return xlate->pulXlate[index] & kWhite;
  return index != 0 ? kWhite : 0;
}

}  // namespace

BOOL HookBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                ROP4 rop4) {
  const HookDevice device = DeviceOf(psoTrg);
  if (!device) return FALSE;
  auto unidrv = UnidrvFunction<PFN_DrvBitBlt>(*device.pdev, kSlotBitBlt);
  if (unidrv == nullptr) return FALSE;
  // The brush is a parameter so that DrawWithProbe can be handed the blit and choose the brush for
  // it; all other arguments stay as the caller gave them.
  auto draw = [&](BRUSHOBJ* brush) {
    return unidrv(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, brush, pptlBrush,
                  rop4);
  };
  const BandMarker marker(device.devobj, psoTrg);

  if (pbo != nullptr) {
    // The clip bounds take precedence over the target rectangle. With neither, the blit is still
    // drawn but nothing is marked.
    const RECTL* rect = pco != nullptr ? &pco->rclBounds : prclTrg;
    if (!marker.GateOpen() || IsWhiteBrush(pbo) || rect == nullptr || !marker.CanMark())
      return draw(pbo);
    return DrawWithProbe(marker, *rect, kFigureProbeBase, pbo, kObjectFigure, draw);
  }

  if (prclTrg == nullptr) return draw(nullptr);
  // Cut once and used for both the snapshot and the later loop, which keeps every At() lookup
  // inside the snapshot.
  const RECTL target = marker.CutToSurface(*prclTrg);
  const bool sourceAnd =
      marker.CanMark() && Rop3(rop4) == kRopSourceAnd && IsOneBit(psoSrc) && pxlo != nullptr;
  std::optional<PixelsBefore> before;
  if (sourceAnd) {
    before.emplace(marker, target);
    // Gives up before anything is drawn, so the surface is still untouched when FALSE is returned.
    if (!before->Ok()) return FALSE;
  }
  if (!draw(nullptr)) return draw(nullptr);
  if (!marker.CanMark()) return TRUE;

  if (Rop3(rop4) == kRopBlackness) MarkDarkPixels(marker, target, kObjectFigure);
  if (sourceAnd) {
    const POINTL origin = pptlSrc != nullptr ? *pptlSrc : POINTL{0, 0};
    // Marked where the source's black made a pixel dark that was not black before.
    ForEachPixel(target, [&](LONG x, LONG y) {
      // Offsets are taken from the uncut prclTrg, not from target. If prclTrg starts at x = -3 and
      // the source origin is 0, surface column 0 must read source column 3.
      const ULONG color =
          SourceColor(psoSrc, pxlo, origin.x + x - prclTrg->left, origin.y + y - prclTrg->top);
      // A pixel already black owes nothing to this source and keeps its record. The last test
      // reads the result, so a light pixel that the clip shielded from the draw is not marked.
      if (marker.IsBlackColor(color) && before->At(x, y) != 0 &&
          marker.IsDark(marker.ColorAt(x, y)))
        marker.Mark(x, y, kObjectColorImage);
    });
  }
  return TRUE;
}

BOOL HookStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                    XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                    RECTL* prclSrc, POINTL* pptlMask, ULONG iMode) {
  const HookDevice device = DeviceOf(psoDest);
  if (!device) return FALSE;
  auto unidrv = UnidrvFunction<PFN_DrvStretchBlt>(*device.pdev, kSlotStretchBlt);
  if (unidrv == nullptr) return FALSE;
  // Drawing comes first because the marks are derived from the finished pixels; a failed draw
  // returns without marking.
  if (!unidrv(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask,
              iMode))
    return FALSE;
  const BandMarker marker(device.devobj, psoDest);
  const RECTL* rect = pco != nullptr ? &pco->rclBounds : prclDest;
  if (marker.GateOpen() && marker.CanMark() && HasArea(psoDest) && rect != nullptr)
    MarkDarkPixels(marker, *rect, ImageKind(psoSrc));
  return TRUE;
}

BOOL HookStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                       XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                       RECTL* prclSrc, POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4) {
  const HookDevice device = DeviceOf(psoDest);
  if (!device) return FALSE;
  auto unidrv = UnidrvFunction<PFN_DrvStretchBltROP>(*device.pdev, kSlotStretchBltROP);
  if (unidrv == nullptr) return FALSE;
  auto draw = [&] {
    return unidrv(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask,
                  iMode, pbo, rop4);
  };
  const BandMarker marker(device.devobj, psoDest);
  const RECTL* rect = pco != nullptr ? &pco->rclBounds : prclDest;
  const BYTE rop3 = Rop3(rop4);
  // One-bit sources and raster operations other than copy and invert are drawn without being
  // marked.
  if (!marker.GateOpen() || !marker.CanMark() || !HasArea(psoDest) || rect == nullptr ||
      IsOneBit(psoSrc) || (rop3 != kRopSourceCopy && rop3 != kRopSourceInvert))
    return draw();

  const RECTL cut = marker.CutToSurface(*rect);
  // A copy replaces what was there, so the result alone decides and no snapshot is taken.
  if (rop3 == kRopSourceCopy) {
    if (!draw()) return FALSE;
    MarkDarkPixels(marker, cut, kObjectColorImage);
    return TRUE;
  }
  // An inverting blit marks only pixels it drew onto white paper.
  const PixelsBefore before(marker, cut);
  // As in HookBitBlt, a missing snapshot refuses the call before drawing.
  if (!before.Ok()) return FALSE;
  if (!draw()) return FALSE;
  ForEachPixel(cut, [&](LONG x, LONG y) {
    // White source inverted onto white paper turns black and is marked. Where the paper already
    // had a colour, a dark result is skipped, since inverting may merely have altered an earlier
    // object.
    if (before.At(x, y) == kWhite && marker.IsDark(marker.ColorAt(x, y)))
      marker.Mark(x, y, kObjectColorImage, true);
  });
  return TRUE;
}

BOOL HookCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                  POINTL* pptlSrc) {
  const HookDevice device = DeviceOf(psoDest);
  if (!device) return FALSE;
  auto unidrv = UnidrvFunction<PFN_DrvCopyBits>(*device.pdev, kSlotCopyBits);
  if (unidrv == nullptr) return FALSE;
  if (!unidrv(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc)) return FALSE;
  const BandMarker marker(device.devobj, psoDest);
  // Without a clip object the copy is drawn but not marked; there is no fallback to prclDest as in
  // the stretch hooks.
  if (pco != nullptr && marker.CanMark()) MarkDarkPixels(marker, pco->rclBounds, ImageKind(psoSrc));
  return TRUE;
}

BOOL HookTransparentBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                        RECTL* prclDst, RECTL* prclSrc, ULONG iTransColor, ULONG ulReserved) {
  const HookDevice device = DeviceOf(psoDst);
  if (!device) return FALSE;
  auto unidrv = UnidrvFunction<PFN_DrvTransparentBlt>(*device.pdev, kSlotTransparentBlt);
  if (unidrv == nullptr) return FALSE;
  if (!unidrv(psoDst, psoSrc, pco, pxlo, prclDst, prclSrc, iTransColor, ulReserved)) return FALSE;
  // Pixels under a transparent blit keep what other objects recorded there.
  const BandMarker marker(device.devobj, psoDst);
  // The surface is scanned by colour, so dark pixels showing through the transparent parts are met
  // too; the final true keeps this image from claiming those already recorded.
  if (pco != nullptr && marker.CanMark())
    MarkDarkPixels(marker, pco->rclBounds, ImageKind(psoSrc), true);
  return TRUE;
}
