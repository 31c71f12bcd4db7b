// The rendering plug-in's per-device state (RenderPdev): the printer core's own drawing
// functions, the page being collected with its object map, the document's page records and
// the libraries bound for the document.
//
// One RenderPdev per EnablePDEV; every call for it comes in order on the device's rendering
// thread, so it has no lock.
#pragma once

#include <windows.h>
#include <prcomoem.h>
#include <winddi.h>

#include <vector>

#include "card_size.h"
#include "format_library.h"
#include "icm_matching.h"
#include "local_block.h"
#include "private_devmode.h"
#include "unique_handle.h"

// RenderPdev::Flags.
inline constexpr DWORD kPageOpen = 0x0001;
inline constexpr DWORD kDocumentStarted = 0x0040;
inline constexpr DWORD kFirstPageHandedOver = 0x8000;

// The core's functions a hook passes the call on to, one slot per DDI function stored.
enum UnidrvSlot : int {
  kSlotRealizeBrush,
  kSlotStrokePath,
  kSlotFillPath,
  kSlotStrokeAndFillPath,
  kSlotBitBlt,
  kSlotCopyBits,
  kSlotStretchBlt,
  kSlotTextOut,
  kSlotQueryFontData,
  kSlotLineTo,
  kSlotSendPage,
  kSlotStartPage,
  kSlotEndDoc,
  kSlotStartDoc,
  kSlotGetGlyphMode,
  kSlotStartBanding,
  kSlotNextBand,
  kSlotIcmCreateColorTransform,
  kSlotIcmDeleteColorTransform,
  kSlotIcmCheckBitmapBits,
  kSlotStretchBltROP,
  kSlotAlphaBlend,
  kSlotTransparentBlt,
  kSlotQueryDeviceSupport,
  kUnidrvSlotCount
};

// One record per page, and one stored at the start of the document so that page n's record
// has index n.
struct PageGeometry {
  SHORT Orientation;  // public dmOrientation when the page started
  SHORT PaperSize;    // public dmPaperSize when the page started
  DWORD Rotate180;    // 1: the page is turned by 180 degrees on its side of the card
};

// The colour library's entry points; only ColorAdjustmentN is called (pixel buffer R, G, B).
typedef void (*PFN_ColorAdjustmentN)(BYTE* rgb, int count, signed char brightness,
                                     signed char contrast, signed char saturation);

// The libraries bound for one document; their handles and entry points are shared by a
// ResetPDEV and freed only at the end of the document.
struct DocumentLibraries {
  HMODULE FormatLibrary = nullptr;
  PFN_ZStartDoc ZStartDoc = nullptr;
  PFN_ZStartPage ZStartPage = nullptr;
  PFN_ZOutputStrip ZOutputStrip = nullptr;
  PFN_ZAbortJob ZAbortJob = nullptr;
  PFN_ZEndPage ZEndPage = nullptr;
  PFN_ZEndDoc ZEndDoc = nullptr;
  PFN_ZGetLastError ZGetLastError = nullptr;
  PFN_ZStartJob ZStartJob = nullptr;
  PFN_ZEndJob ZEndJob = nullptr;
  PFN_UnsharpMaskImg UnsharpMaskImg = nullptr;
  HMODULE ColorLibrary = nullptr;
  FARPROC GrayAdjustmentN = nullptr;
  FARPROC GrayAdjustmentTRC = nullptr;
  PFN_ColorAdjustmentN ColorAdjustmentN = nullptr;
  FARPROC StartRGBProfile = nullptr;
  FARPROC ApplyRGBProfile = nullptr;
  FARPROC EndRGBProfile = nullptr;
  // The format library holds a started job and document of this device.
  bool FormatJobOpen = false;
};

// The buffers of a page's hand-over, kept from page to page of a document and released at its
// end: on these machines a fresh multi-megabyte block per page costs more than the page's work.
struct PageScratch {
  LocalBlock Placed;     // the page placed on the card
  LocalBlock Turned;     // the placed page turned upright, for a card wider than high
  LocalBlock TurnedMap;  // the object map turned with it
  LocalBlock Strip;      // the rows handed to ZOutputStrip
  LocalBlock StripMap;   // the object map bytes handed with them
  UniqueGlobalMemory Sharpened;  // UnsharpMaskImg's result block, handed back to it
  IcmMatching Matching;          // the colour transform, made for the first matched page

  PageScratch() = default;
  ~PageScratch() { Free(); }
  PageScratch(const PageScratch&) = delete;
  PageScratch& operator=(const PageScratch&) = delete;
  void Free();
};

inline constexpr int kDocumentNameChars = 64;
inline constexpr int kPrinterNameChars = 511;

struct RenderPdev {
  PFN UnidrvFunctions[kUnidrvSlotCount] = {};
  LocalBlock PageBuffer;  // the page's rows as delivered, top row first
  LocalBlock ObjectMap;   // one byte per card pixel, made by DrvStartDoc
  DWORD Flags = 0;
  // The page's first band header; biHeight counts the rows collected (BandRows) and
  // biSizeImage the bytes collected.
  BITMAPINFOHEADER BandHeader = {};
  HPALETTE DefaultPalette = nullptr;  // made for 24-bit surfaces; the core owns it
  LocalBlock Palette;                 // entries of B, G, R, 0 for the page's bands
  DWORD HeaderRecorded = 0;
  DWORD CallbackId = 0;
  DWORD JobId = 0;
  WCHAR DocumentName[kDocumentNameChars + 1] = {};
  std::vector<PageGeometry> GeometryRecords;
  WCHAR PrinterName[kPrinterNameChars + 1] = {};
  DWORD SheetCount = 0;  // pages opened since the state was made
  DWORD PageNumber = 1;  // 0 at the start of the document, +1 at each page
  DWORD TotalPages = 0;
  DWORD Rotate180 = 0;     // decision for the page being started
  LONG PrintableLeft = 0;  // the printable surface's place on the card, in dots
  LONG PrintableTop = 0;
  DocumentLibraries Libraries;
  PageScratch Scratch;

  DWORD PaletteCount() const { return Palette.Size() / 4; }
  LONG BandRows() const { return BandHeader.biHeight; }
};

// The device's state; null before EnablePDEV and after DisablePDEV.
inline RenderPdev* PdevOf(PDEVOBJ devobj) {
  return devobj ? static_cast<RenderPdev*>(devobj->pdevOEM) : nullptr;
}
// Surfaces name their device through dhpdev, which is the core's device object.
inline PDEVOBJ DevobjOf(SURFOBJ* surface) {
  return surface ? reinterpret_cast<PDEVOBJ>(surface->dhpdev) : nullptr;
}
inline const PrivateDevmode* PrivateOf(PDEVOBJ devobj) {
  return static_cast<const PrivateDevmode*>(devobj->pOEMDM);
}

// The card in dots for the job's public orientation (0 x 0 when it has none).
CardRect CardSizeOf(PDEVOBJ devobj);

// EnablePDEV: the new state, or null when it cannot be made.
RenderPdev* CreateRenderPdev(PDEVOBJ devobj, PCWSTR printerName, const GDIINFO* gdiInfo,
                             DEVINFO* devInfo, const DRVENABLEDATA* unidrv);
// ResetPDEV: the document and page of `from` go on in `to`, with buffers of their own.
bool CarryRenderPdev(const RenderPdev& from, RenderPdev& to);
// Clears the page collection (palette, header, counters); the page buffer, whitened, keeps its
// room for the next page of the document, which DrvEndDoc releases.
void ClearPageCollection(RenderPdev& pdev);
