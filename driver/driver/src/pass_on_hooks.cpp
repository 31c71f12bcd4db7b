// Hooks that pass the call on unchanged, or answer it themselves.
#include "hooks.h"

// The device is found from the destination surface, and Unidrv's result is returned as it comes.
// FALSE stands both for a surface without a device and for a slot without a Unidrv function.
BOOL HookAlphaBlend(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                    RECTL* prclDest, RECTL* prclSrc, BLENDOBJ* pBlendObj) {
  const HookDevice device = DeviceOf(psoDest);
  if (!device) return FALSE;
  auto unidrv = UnidrvFunction<PFN_DrvAlphaBlend>(*device.pdev, kSlotAlphaBlend);
  return unidrv != nullptr ? unidrv(psoDest, psoSrc, pco, pxlo, prclDest, prclSrc, pBlendObj)
                           : FALSE;
}

LONG HookQueryFontData(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd,
                       PVOID pv, ULONG cjSize) {
  // Failure is -1 here, not 0 as in the hooks that return BOOL, because the result is a size and
  // callers test it against FD_ERROR.
  constexpr LONG kFontDataError = -1;
  const HookDevice device = DeviceOf(dhpdev);
  if (!device) return kFontDataError;
  auto unidrv = UnidrvFunction<PFN_DrvQueryFontData>(*device.pdev, kSlotQueryFontData);
  return unidrv != nullptr ? unidrv(dhpdev, pfo, iMode, hg, pgd, pv, cjSize) : kFontDataError;
}

BOOL HookRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                      XLATEOBJ* pxlo, ULONG iHatch) {
  // The target surface identifies the device; the pattern and mask are only input for the brush,
  // and the mask may be null.
  const HookDevice device = DeviceOf(psoTarget);
  if (!device) return FALSE;
  auto unidrv = UnidrvFunction<PFN_DrvRealizeBrush>(*device.pdev, kSlotRealizeBrush);
  return unidrv != nullptr ? unidrv(pbo, psoTarget, psoPattern, psoMask, pxlo, iHatch) : FALSE;
}

// Glyphs come as bitmaps, so text reaches DrvTextOut.
ULONG HookGetGlyphMode(DHPDEV /*dhpdev*/, FONTOBJ* /*pfo*/) {
  // The answer is the same for every font and does not depend on the device, so Unidrv is not
  // asked.
  return FO_GLYPHBITS;
}

HANDLE HookIcmCreateColorTransform(DHPDEV dhpdev, LPLOGCOLORSPACEW pLogColorSpace,
                                   PVOID pvSourceProfile, ULONG cjSourceProfile,
                                   PVOID pvDestProfile, ULONG cjDestProfile, PVOID pvTargetProfile,
                                   ULONG cjTargetProfile, DWORD dwReserved) {
  const HookDevice device = DeviceOf(dhpdev);
  if (!device) return nullptr;
  auto unidrv =
      UnidrvFunction<PFN_DrvIcmCreateColorTransform>(*device.pdev, kSlotIcmCreateColorTransform);
  // Null tells the caller that no transform was made, the same answer as for a missing device.
  if (unidrv == nullptr) return nullptr;
  return unidrv(dhpdev, pLogColorSpace, pvSourceProfile, cjSourceProfile, pvDestProfile,
                cjDestProfile, pvTargetProfile, cjTargetProfile, dwReserved);
}

// The handle goes back to Unidrv, which also made it when it came from
// HookIcmCreateColorTransform; nothing is recorded here between the two calls.
BOOL HookIcmDeleteColorTransform(DHPDEV dhpdev, HANDLE hcmXform) {
  const HookDevice device = DeviceOf(dhpdev);
  if (!device) return FALSE;
  auto unidrv =
      UnidrvFunction<PFN_DrvIcmDeleteColorTransform>(*device.pdev, kSlotIcmDeleteColorTransform);
  return unidrv != nullptr ? unidrv(dhpdev, hcmXform) : FALSE;
}

// The device matches colours itself: the translation object says so before the core answers.
BOOL HookQueryDeviceSupport(SURFOBJ* pso, XLATEOBJ* pxlo, XFORMOBJ* pxo, ULONG iType, ULONG cjIn,
                            PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  const HookDevice device = DeviceOf(pso);
  if (!device) return FALSE;
  // This must precede the call below, which gets the same object. The assignment replaces the
  // flags the object had rather than adding to them.
  if (pxlo != nullptr) pxlo->flXlate = XO_DEVICE_ICM;
  auto unidrv = UnidrvFunction<PFN_DrvQueryDeviceSupport>(*device.pdev, kSlotQueryDeviceSupport);
  return unidrv != nullptr ? unidrv(pso, pxlo, pxo, iType, cjIn, pvIn, cjOut, pvOut) : FALSE;
}
