// One device of a plug-in: its DEVMODE, its PDEV, the band surface, and the core's document and
// banding functions.
#include "core_objects.h"
#include "gdi/engine_brush.h"
#include "printer_core/printer_core.h"
#include "stored_devmode.h"

#include <winspool.h>

#include <cstdint>
#include <cstring>
#include <iterator>

namespace printer_core {
namespace {

// The device object's engine handle is the core's device.
CoreDevice& DeviceOf(SURFOBJ* surface) {
  // The constructor stores the address of devobj_ in dhpdev and the device itself in hEngine, so
  // this works only for a surface whose dhpdev leads to a DEVOBJ filled that way.
  return *static_cast<CoreDevice*>(reinterpret_cast<PDEVOBJ>(surface->dhpdev)->hEngine);
}

// Edges are half-open: a band of rows 0 to 100 does not meet an object whose top is 100, so that
// object counts for the next band only.
bool Intersects(const RECTL& a, const RECTL& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Nothing of the page lies in the band.
bool BandIsBlank(const CoreDevice& device) {
  // Without a current page there is nothing to draw, so the band counts as blank.
  if (device.CurrentPage() == nullptr) return true;
  // Only the vertical range decides. Half the 32-bit limits on each side still leave a width that
  // fits in a LONG.
  const RECTL band = {INT32_MIN / 2, device.BandTop(), INT32_MAX / 2,
                      device.BandTop() + device.BandRows()};
  // The test uses bounds, so an object whose box reaches into the band makes it non-blank even if
  // it paints no pixel there.
  for (const PageObject& object : device.CurrentPage()->objects)
    if (Intersects(BoundsOf(object), band)) return false;
  return true;
}

// The document calls have no work to do here; TRUE lets the job go on.
BOOL CoreStartDoc(SURFOBJ*, LPWSTR, DWORD) {
  return TRUE;
}
BOOL CoreEndDoc(SURFOBJ*, FLONG) {
  return TRUE;
}
BOOL CoreSendPage(SURFOBJ*) {
  return TRUE;
}

BOOL CoreStartPage(SURFOBJ* pso) {
  // cjBits covers the current band's rows and is 0 until the first SetBand; the buffer is already
  // white from the constructor then.
  if (pso->pvBits != nullptr) std::memset(pso->pvBits, 0xFF, pso->cjBits);
  return TRUE;
}

BOOL CoreStartBanding(SURFOBJ* pso, POINTL* pptl) {
  // SetBand(0) fails only for a page without rows. The point handed back is the band's origin on
  // the page.
  if (pptl == nullptr || !DeviceOf(pso).SetBand(0)) return FALSE;
  *pptl = {0, 0};
  return TRUE;
}

// Hands the band that was drawn to ImageProcessing, then moves to the next one; x = -1 when
// the page has no more.
BOOL CoreNextBand(SURFOBJ* pso, POINTL* pptl) {
  CoreDevice& device = DeviceOf(pso);
  // The finished band must be processed before SetBand, which wipes the buffer and changes the row
  // count. If processing fails, the device stays on this band.
  if (pptl == nullptr || FAILED(device.ProcessBand(BandIsBlank(device)))) return FALSE;
  const LONG next = device.BandTop() + device.BandRows();
  if (!device.SetBand(next)) {
    *pptl = {-1, -1};
    // The end of the page is a success; only the point of -1 tells the caller to stop.
    return TRUE;
  }
  *pptl = {0, next};
  return TRUE;
}

// AsPfn drops the function's type, so each index must stand beside a function with exactly that
// entry's signature.
const DRVFN kBandingFunctions[] = {
    {INDEX_DrvStartDoc, AsPfn(CoreStartDoc)},         {INDEX_DrvEndDoc, AsPfn(CoreEndDoc)},
    {INDEX_DrvStartPage, AsPfn(CoreStartPage)},       {INDEX_DrvSendPage, AsPfn(CoreSendPage)},
    {INDEX_DrvStartBanding, AsPfn(CoreStartBanding)}, {INDEX_DrvNextBand, AsPfn(CoreNextBand)},
};

}  // namespace

// Builds the device in a fixed order: printer handle, DEVMODE, device description, function table,
// EnablePDEV, band surface. A failed EnablePDEV does not stop construction; its result stays in
// enableResult_.
CoreDevice::CoreDevice(PrinterCore& core, const JobOptions& options, SIZEL pageSize)
    : core_(core), options_(options), pageSize_(pageSize) {
  IPrintOemUni2* plugin = core_.Plugin();
  OpenPrinterW(const_cast<LPWSTR>(options_.printer.c_str()), &printer_, nullptr);

  // The DEVMODE: the plug-in's size and defaults, merged with the printer's stored default,
  // then the job's own changes.
  OEMDMPARAM param = {.cbSize = sizeof(OEMDMPARAM), .hPrinter = printer_};
  // The first call only asks for the size of the private part, which comes back in cbBufSize; the
  // same record then carries the buffer for the defaults.
  plugin->DevMode(OEMDM_SIZE, &param);
  privateDm_.assign(param.cbBufSize, 0);
  publicDm_.dmSize = sizeof publicDm_;
  publicDm_.dmDriverExtra = static_cast<WORD>(privateDm_.size());
  lstrcpynW(publicDm_.dmDeviceName, options_.printer.c_str(), CCHDEVICENAME);
  param.pPublicDMIn = &publicDm_;
  param.pOEMDMOut = privateDm_.data();
  param.cbBufSize = static_cast<DWORD>(privateDm_.size());
  plugin->DevMode(OEMDM_DEFAULT, &param);
  // An empty result leaves the plug-in's defaults as they are. Otherwise the private part lies
  // dmSize bytes into the stored record, while this device keeps the two parts in separate
  // buffers.
  if (std::vector<BYTE> stored = StoredDevMode(printer_); !stored.empty()) {
    auto* dm = reinterpret_cast<DEVMODEW*>(stored.data());
    OEMDMPARAM merge = {.cbSize = sizeof(OEMDMPARAM),
                        .hPrinter = printer_,
                        .pPublicDMIn = dm,
                        .pPublicDMOut = &publicDm_,
                        .pOEMDMIn = dm->dmDriverExtra != 0 ? stored.data() + dm->dmSize : nullptr,
                        .pOEMDMOut = privateDm_.data(),
                        .cbBufSize = static_cast<DWORD>(privateDm_.size())};
    plugin->DevMode(OEMDM_MERGE, &merge);
  }
  // This runs after the merge so that the job's changes win, and before EnablePDEV so that the
  // plug-in sees them.
  if (options_.configure) options_.configure(publicDm_, privateDm_.data());

  devobj_ = {.dwSize = sizeof(DEVOBJ),
             .hEngine = this,
             .hPrinter = printer_,
             .pPublicDM = &publicDm_,
             .pOEMDM = privateDm_.data()};
  const ULONG dpi = publicDm_.dmYResolution > 0 ? publicDm_.dmYResolution : 600;
  gdiInfo_ = {.ulHorzRes = static_cast<ULONG>(pageSize_.cx),
              .ulVertRes = static_cast<ULONG>(pageSize_.cy),
              .cBitsPixel = static_cast<ULONG>(options_.bitsPerPixel),
              .cPlanes = 1,
              .ulLogPixelsX = dpi,
              .ulLogPixelsY = dpi,
              .szlPhysSize = pageSize_};
  // Set before EnablePDEV because the plug-in receives devInfo_; the surface below reads the
  // format back from it afterwards.
  devInfo_.iDitherFormat = options_.bitsPerPixel == 32 ? BMF_32BPP : BMF_24BPP;

  ULONG count = 0;
  const DRVFN* drawing = CoreDrawingFunctions(&count);
  unidrv_.assign(drawing, drawing + count);
  unidrv_.insert(unidrv_.end(), std::begin(kBandingFunctions), std::end(kBandingFunctions));
  // A replacement takes effect only where the core already has an entry with its index; others are
  // ignored. The vector is a copy, so the shared tables keep their own functions.
  for (const DRVFN& replaced : options_.replacedFunctions)
    for (DRVFN& own : unidrv_)
      if (own.iFunc == replaced.iFunc) own.pfn = replaced.pfn;
  // The plug-in gets a pointer into unidrv_, so the vector must not grow or shrink after this.
  DRVENABLEDATA enable = {.iDriverVersion = PRINTER_OEMINTF_VERSION,
                          .c = static_cast<ULONG>(unidrv_.size()),
                          .pdrvfn = unidrv_.data()};
  PDEVOEM pdevOem = nullptr;
  enableResult_ =
      plugin->EnablePDEV(&devobj_, const_cast<PWSTR>(options_.printer.c_str()), 0, nullptr,
                         sizeof gdiInfo_, &gdiInfo_, sizeof devInfo_, &devInfo_, &enable, &pdevOem);
  if (SUCCEEDED(enableResult_)) devobj_.pdevOEM = pdevOem;

  // The band surface: rows top first, each a whole number of 32-bit words.
  const LONG bytesPerPixel = options_.bitsPerPixel / 8;
  // A row of 1001 pixels at 3 bytes is 3003 bytes, rounded up here to 3004.
  const LONG stride = ((pageSize_.cx * bytesPerPixel + 3) / 4) * 4;
  bits_.assign(static_cast<size_t>(stride) * std::max<LONG>(options_.bandHeight, 1), 0xFF);
  // The height starts at 0 and is set with each band by SetBand. dhpdev points at a member, so the
  // device must stay at its address.
  surface_ = {.dhpdev = reinterpret_cast<DHPDEV>(&devobj_),
              .sizlBitmap = {pageSize_.cx, 0},
              .pvBits = bits_.data(),
              .pvScan0 = bits_.data(),
              .lDelta = stride,
              .iBitmapFormat = static_cast<ULONG>(devInfo_.iDitherFormat),
              .iType = STYPE_BITMAP,
              .fjBitmap = BMF_TOPDOWN};
}

CoreDevice::~CoreDevice() {
  // The plug-in is disabled while the printer handle in devobj_ is still open; the handle is
  // closed last.
  if (Enabled()) core_.Plugin()->DisablePDEV(&devobj_);
  // The device palette is the core's once the device was enabled.
  if (devInfo_.hpalDefault != nullptr) EngDeletePalette(devInfo_.hpalDefault);
  if (printer_ != nullptr) ClosePrinter(printer_);
}

// The plug-in's hooks come before the core's own functions, and null means that neither has the
// index.
PFN CoreDevice::Function(ULONG index) const {
  const DRVENABLEDATA& hooks = core_.Hooks();
  for (ULONG i = 0; i < hooks.c; ++i)
    if (hooks.pdrvfn[i].iFunc == index) return hooks.pdrvfn[i].pfn;
  for (const DRVFN& own : unidrv_)
    if (own.iFunc == index) return own.pfn;
  return nullptr;
}

bool CoreDevice::SetBand(LONG top) {
  // On false the previous band stays in place. With 1000 rows and a band height of 256,
  // SetBand(768) gives 232 rows and SetBand(1000) ends the page.
  if (top >= pageSize_.cy) return false;
  bandTop_ = top;
  const LONG rows = std::min(options_.bandHeight, pageSize_.cy - top);
  surface_.sizlBitmap.cy = rows;
  surface_.cjBits = static_cast<ULONG>(surface_.lDelta * rows);
  // The whole buffer turns white, not just this band's rows, so nothing of the previous band
  // remains.
  std::memset(bits_.data(), 0xFF, bits_.size());
  return true;
}

HRESULT CoreDevice::ProcessBand(bool blank) {
  IPrintOemUni2* plugin = core_.Plugin();
  // A plug-in that does not answer exactly S_OK has no such method, and the band then counts as
  // processed.
  if (plugin->GetImplementedMethod(const_cast<PSTR>("ImageProcessing")) != S_OK) return S_OK;
  BITMAPINFOHEADER header = {.biSize = sizeof(BITMAPINFOHEADER),
                             .biWidth = surface_.sizlBitmap.cx,
                             .biHeight = surface_.sizlBitmap.cy,
                             .biPlanes = 1,
                             .biBitCount = static_cast<WORD>(options_.bitsPerPixel),
                             .biCompression = BI_RGB,
                             .biSizeImage = surface_.cjBits};
  // ptOffset places the band on the page, since the buffer itself starts at row 0 for each band.
  IPPARAMS params = {.dwSize = sizeof(IPPARAMS),
                     .ptOffset = {0, bandTop_},
                     .bBanding = TRUE,
                     .bBlankBand = blank ? TRUE : FALSE};
  PBYTE result = nullptr;
  return plugin->ImageProcessing(&devobj_, bits_.data(), &header, nullptr, options_.callbackId,
                                 &params, &result);
}

}  // namespace printer_core
