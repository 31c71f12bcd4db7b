// Creation and carrying of the per-device state.
#include "render_pdev.h"

#include "hooks.h"

#include <new>

CardRect CardSizeOf(PDEVOBJ devobj) {
  CardRect card = {};
  GetCardSizeInDots(PrivateOf(devobj), devobj->pPublicDM->dmPaperSize,
                    devobj->pPublicDM->dmOrientation, &card);
  return card;
}

// The caller owns the result, which is null when memory runs out. Besides filling the new state it
// writes the default palette and the ICM capability into devInfo.
RenderPdev* CreateRenderPdev(PDEVOBJ devobj, PCWSTR printerName, const GDIINFO* gdiInfo,
                             DEVINFO* devInfo, const DRVENABLEDATA* unidrv) {
  auto* pdev = new (std::nothrow) RenderPdev;
  if (pdev == nullptr) return nullptr;
  // Functions for which SlotOfIndex gives kUnidrvSlotCount have no slot here and are passed over.
  // Without a Unidrv table the loop does not run.
  for (ULONG i = 0; unidrv != nullptr && i < unidrv->c; ++i) {
    const UnidrvSlot slot = SlotOfIndex(unidrv->pdrvfn[i].iFunc);
    if (slot != kUnidrvSlotCount) pdev->UnidrvFunctions[slot] = unidrv->pdrvfn[i].pfn;
  }
  // The count of lstrcpynW includes the terminating null, hence the + 1; a longer name is cut.
  if (printerName != nullptr) lstrcpynW(pdev->PrinterName, printerName, kPrinterNameChars + 1);

  if (gdiInfo->cBitsPixel == 24) {
    pdev->DefaultPalette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    devInfo->hpalDefault = pdev->DefaultPalette;
  }
  devInfo->flGraphicsCaps |= GCAPS_ICM;

  // The printable surface is centred on the card.
  const CardRect card = CardSizeOf(devobj);
  // A card of 1036 dots and a surface of 1016 give an offset of 10. A surface larger than the card
  // gives a negative one.
  pdev->PrintableLeft = (card.Width - gdiInfo->szlPhysSize.cx) / 2;
  pdev->PrintableTop = (card.Height - gdiInfo->szlPhysSize.cy) / 2;
  return pdev;
}

// The Unidrv functions and the scratch buffers are not carried over.
bool CarryRenderPdev(const RenderPdev& from, RenderPdev& to) {
  // The new device keeps its own palette handle: it belongs to the new surface.
  const HPALETTE ownPalette = to.DefaultPalette;
  to.Flags = from.Flags;
  to.BandHeader = from.BandHeader;
  to.DefaultPalette = ownPalette;
  to.HeaderRecorded = from.HeaderRecorded;
  to.CallbackId = from.CallbackId;
  to.JobId = from.JobId;
  std::copy(std::begin(from.DocumentName), std::end(from.DocumentName), to.DocumentName);
  to.GeometryRecords = from.GeometryRecords;
  std::copy(std::begin(from.PrinterName), std::end(from.PrinterName), to.PrinterName);
  to.SheetCount = from.SheetCount;
  to.PageNumber = from.PageNumber;
  to.TotalPages = from.TotalPages;
  to.Rotate180 = from.Rotate180;
  to.PrintableLeft = from.PrintableLeft;
  to.PrintableTop = from.PrintableTop;
  // Copies the plain handles, so both devices now name the same loaded libraries and only one of
  // them may free them.
  to.Libraries = from.Libraries;
  return to.PageBuffer.CopyFrom(from.PageBuffer) && to.ObjectMap.CopyFrom(from.ObjectMap) &&
         to.Palette.CopyFrom(from.Palette);
}

void PageScratch::Free() {
  Placed.Free();
  Turned.Free();
  TurnedMap.Free();
  Strip.Free();
  StripMap.Free();
  // This is the block SharpenCollectedPage keeps from page to page; the next page to be sharpened
  // starts without one.
  Sharpened.Reset();
  Matching.Close();
}

// Forgets the collected page only: page number, flags, libraries and object map stay as they are
// for the rest of the document.
void ClearPageCollection(RenderPdev& pdev) {
  pdev.PageBuffer.Fill(0xFF);
  pdev.PageBuffer.Clear();
  pdev.Palette.Free();
  pdev.HeaderRecorded = 0;
  pdev.CallbackId = 0;
  pdev.BandHeader = {};
}
