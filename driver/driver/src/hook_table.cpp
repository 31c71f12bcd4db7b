// The hook table and the slots that keep the core's own functions.
#include "hooks.h"

#include <iterator>

namespace {

// Ties a DDI index to the slot for the core's function and to the hook that replaces it.
struct HookEntry {
  ULONG index;
  UnidrvSlot slot;
  PFN hook;  // null: stored for the plug-in's own use, not hooked
};

template <class Fn>
PFN AsPfn(Fn function) {
  // The cast drops the signature, so the compiler no longer checks that a hook fits its index. A
  // wrong pairing in kEntries would show only when the core calls it.
  return reinterpret_cast<PFN>(function);
}

// The order matters: HookTable takes the first kHookCount entries, so entries with a hook come
// first and those without one stay at the end. A new hook goes before the null entry, and
// kHookCount grows with it.
const HookEntry kEntries[] = {
    {INDEX_DrvAlphaBlend, kSlotAlphaBlend, AsPfn(HookAlphaBlend)},
    {INDEX_DrvBitBlt, kSlotBitBlt, AsPfn(HookBitBlt)},
    {INDEX_DrvCopyBits, kSlotCopyBits, AsPfn(HookCopyBits)},
    {INDEX_DrvFillPath, kSlotFillPath, AsPfn(HookFillPath)},
    {INDEX_DrvGetGlyphMode, kSlotGetGlyphMode, AsPfn(HookGetGlyphMode)},
    {INDEX_DrvLineTo, kSlotLineTo, AsPfn(HookLineTo)},
    {INDEX_DrvQueryFontData, kSlotQueryFontData, AsPfn(HookQueryFontData)},
    {INDEX_DrvRealizeBrush, kSlotRealizeBrush, AsPfn(HookRealizeBrush)},
    {INDEX_DrvStretchBlt, kSlotStretchBlt, AsPfn(HookStretchBlt)},
    {INDEX_DrvStretchBltROP, kSlotStretchBltROP, AsPfn(HookStretchBltROP)},
    {INDEX_DrvStrokeAndFillPath, kSlotStrokeAndFillPath, AsPfn(HookStrokeAndFillPath)},
    {INDEX_DrvStrokePath, kSlotStrokePath, AsPfn(HookStrokePath)},
    {INDEX_DrvTextOut, kSlotTextOut, AsPfn(HookTextOut)},
    {INDEX_DrvTransparentBlt, kSlotTransparentBlt, AsPfn(HookTransparentBlt)},
    {INDEX_DrvStartDoc, kSlotStartDoc, AsPfn(HookStartDoc)},
    {INDEX_DrvEndDoc, kSlotEndDoc, AsPfn(HookEndDoc)},
    {INDEX_DrvStartPage, kSlotStartPage, AsPfn(HookStartPage)},
    {INDEX_DrvSendPage, kSlotSendPage, AsPfn(HookSendPage)},
    {INDEX_DrvStartBanding, kSlotStartBanding, AsPfn(HookStartBanding)},
    {INDEX_DrvNextBand, kSlotNextBand, AsPfn(HookNextBand)},
    {INDEX_DrvIcmCreateColorTransform, kSlotIcmCreateColorTransform,
     AsPfn(HookIcmCreateColorTransform)},
    {INDEX_DrvIcmDeleteColorTransform, kSlotIcmDeleteColorTransform,
     AsPfn(HookIcmDeleteColorTransform)},
    {INDEX_DrvQueryDeviceSupport, kSlotQueryDeviceSupport, AsPfn(HookQueryDeviceSupport)},
    {INDEX_DrvIcmCheckBitmapBits, kSlotIcmCheckBitmapBits, nullptr},
};

constexpr ULONG kHookCount = 23;
// Compares the counts only: a slot added without an entry stops the build, but an entry listed
// twice in place of another does not.
static_assert(std::size(kEntries) == kUnidrvSlotCount);

struct Table {
  DRVFN functions[kHookCount];
  Table() {
    for (ULONG i = 0; i < kHookCount; ++i) functions[i] = {kEntries[i].index, kEntries[i].hook};
  }
};

}  // namespace

const DRVFN* HookTable(ULONG* count) {
  // Built on the first call and kept until the module unloads, so the returned pointer stays valid
  // for the core.
  static const Table table;
  *count = kHookCount;
  return table.functions;
}

UnidrvSlot SlotOfIndex(ULONG index) {
  // Searches all the entries, the one without a hook included, so that its core function finds a
  // slot too.
  for (const HookEntry& entry : kEntries)
    if (entry.index == index) return entry.slot;
  return kUnidrvSlotCount;
}
