// The DDI functions the plug-in hooks: each finds its RenderPdev through the device object and
// calls the core's own function from its UnidrvFunctions slot.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "render_pdev.h"

// The hook table EnableDriver hands to the core, in the order the core gets it.
const DRVFN* HookTable(ULONG* count);
// The slot that keeps the core's function of a DDI index; kUnidrvSlotCount for an index the
// plug-in does not store.
UnidrvSlot SlotOfIndex(ULONG index);

// The core's function in a slot, as its DDI type; null when the core gave none.
template <class Fn>
Fn UnidrvFunction(const RenderPdev& pdev, UnidrvSlot slot) {
  return reinterpret_cast<Fn>(pdev.UnidrvFunctions[slot]);
}

// Drawing hooks (object map).
BOOL HookTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                 RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                 MIX mix);
BOOL HookStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                    POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
BOOL HookFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                  MIX mix, FLONG flOptions);
BOOL HookStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                           BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                           POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions);
BOOL HookLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                RECTL* prclBounds, MIX mix);
BOOL HookBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                ROP4 rop4);
BOOL HookStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                    XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                    RECTL* prclSrc, POINTL* pptlMask, ULONG iMode);
BOOL HookStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                       XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                       RECTL* prclSrc, POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4);
BOOL HookCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                  POINTL* pptlSrc);
BOOL HookTransparentBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                        RECTL* prclDst, RECTL* prclSrc, ULONG iTransColor, ULONG ulReserved);

// Hooks that pass the call on, or answer it themselves.
BOOL HookAlphaBlend(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                    RECTL* prclDest, RECTL* prclSrc, BLENDOBJ* pBlendObj);
LONG HookQueryFontData(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd,
                       PVOID pv, ULONG cjSize);
BOOL HookRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                      XLATEOBJ* pxlo, ULONG iHatch);
ULONG HookGetGlyphMode(DHPDEV dhpdev, FONTOBJ* pfo);
HANDLE HookIcmCreateColorTransform(DHPDEV dhpdev, LPLOGCOLORSPACEW pLogColorSpace,
                                   PVOID pvSourceProfile, ULONG cjSourceProfile,
                                   PVOID pvDestProfile, ULONG cjDestProfile, PVOID pvTargetProfile,
                                   ULONG cjTargetProfile, DWORD dwReserved);
BOOL HookIcmDeleteColorTransform(DHPDEV dhpdev, HANDLE hcmXform);
BOOL HookQueryDeviceSupport(SURFOBJ* pso, XLATEOBJ* pxlo, XFORMOBJ* pxo, ULONG iType, ULONG cjIn,
                            PVOID pvIn, ULONG cjOut, PVOID pvOut);

// Document and page hooks.
BOOL HookStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
BOOL HookEndDoc(SURFOBJ* pso, FLONG fl);
BOOL HookStartPage(SURFOBJ* pso);
BOOL HookSendPage(SURFOBJ* pso);
BOOL HookStartBanding(SURFOBJ* pso, POINTL* pptl);
BOOL HookNextBand(SURFOBJ* pso, POINTL* pptl);

// The device of a hook's surface (or device handle); false when it has no state.
struct HookDevice {
  PDEVOBJ devobj = nullptr;
  RenderPdev* pdev = nullptr;
  explicit operator bool() const { return pdev != nullptr; }
};
inline HookDevice DeviceOf(PDEVOBJ devobj) {
  return {devobj, PdevOf(devobj)};
}
inline HookDevice DeviceOf(SURFOBJ* surface) {
  return DeviceOf(DevobjOf(surface));
}
inline HookDevice DeviceOf(DHPDEV dhpdev) {
  return DeviceOf(reinterpret_cast<PDEVOBJ>(dhpdev));
}
