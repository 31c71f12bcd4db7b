/*
 * Connects the printer core to the page collection: the core gets the hook table once per driver,
 * and each device gets a RenderPdev that the later band, reset and disable calls find again
 * through PdevOf. Spool output runs the other way, through the core interface stored by
 * PublishDriverInterface, so FilterGraphics has nothing to write to before that call. Methods the
 * plug-in leaves to the core answer E_NOTIMPL.
 */
#include "render_plugin.h"

#include "devmode_call.h"
#include "hooks.h"
#include "page_collection.h"
#include "plugin_module.h"
#include "private_devmode.h"
#include "render_pdev.h"
#include "status_monitor_services.h"
#include "status_pipe.h"

#include <cstring>
#include <new>

namespace {

// The version reported to the core is that of the private DEVMODE, so the two cannot drift apart.
constexpr DWORD kPluginVersion = kPrivateDevmodeVersion;

// Tells the status monitor whether this printer's window opens on every report.
void AnnounceToStatusMonitor(const PrivateDevmode& dm, const RenderPdev& pdev) {
  // The printer name takes at most 511 of these characters, which leaves 513 for the format's own
  // text and the terminating zero.
  WCHAR message[1024];
  wsprintfW(message, dm.IsSmEnable != 0 ? kShowSmFormat : kUnshowSmFormat, pdev.PrinterName);
  // The reply is ignored, so a printer without a running monitor is still enabled.
  SendPipeMessageWithReply(message);
}

}  // namespace

RenderPlugin::RenderPlugin() {
  AddLiveObject();
}

RenderPlugin::~RenderPlugin() {
  // Covers an object released without a DisableDriver call; after one the pointer is already null.
  if (driverUni_ != nullptr) driverUni_->Release();
  RemoveLiveObject();
}

HRESULT RenderPlugin::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IPrintOemUni2) {
    *object = static_cast<IPrintOemUni2*>(this);
    // The caller receives a reference of its own and must release it.
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG RenderPlugin::AddRef() {
  return InterlockedIncrement(&references_);
}

ULONG RenderPlugin::Release() {
  const LONG count = InterlockedDecrement(&references_);
  // The count is returned from the local copy because references_ is gone once the object has
  // deleted itself.
  if (count == 0) delete this;
  return count;
}

// Works in two steps: a call with no buffer or a short one fails but leaves the needed size, 4
// bytes, in pcbNeeded. An unknown mode fails before anything is written.
HRESULT RenderPlugin::GetInfo(DWORD dwMode, PVOID pBuffer, DWORD cbSize, PDWORD pcbNeeded) {
  if (pcbNeeded == nullptr || (dwMode != OEMGI_GETSIGNATURE && dwMode != OEMGI_GETVERSION)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return E_FAIL;
  }
  *pcbNeeded = sizeof(DWORD);
  if (pBuffer == nullptr || cbSize < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return E_FAIL;
  }
  const DWORD value = dwMode == OEMGI_GETSIGNATURE ? kPrivateDevmodeSignature : kPluginVersion;
  std::memcpy(pBuffer, &value, sizeof value);
  return S_OK;
}

HRESULT RenderPlugin::DevMode(DWORD dwMode, POEMDMPARAM pOemDMParam) {
  return HandleOemDevMode(dwMode, pOemDMParam);
}

HRESULT RenderPlugin::EnableDriver(DWORD /*DriverVersion*/, DWORD /*cbSize*/, PDRVENABLEDATA pded) {
  if (pded == nullptr) return E_POINTER;
  ULONG count = 0;
  const DRVFN* table = HookTable(&count);
  pded->iDriverVersion = PRINTER_OEMINTF_VERSION;
  pded->c = count;
  // The core gets the address of the table, not a copy, so the table must stay in place while the
  // driver is enabled.
  pded->pdrvfn = const_cast<DRVFN*>(table);
  return S_OK;
}

HRESULT RenderPlugin::DisableDriver() {
  if (driverUni_ != nullptr) driverUni_->Release();
  // Cleared so that the destructor does not release it again and a later PublishDriverInterface
  // can store a new one.
  driverUni_ = nullptr;
  return S_OK;
}

HRESULT RenderPlugin::EnablePDEV(PDEVOBJ pdevobj, PWSTR pPrinterName, ULONG /*cPatterns*/,
                                 HSURF* /*phsurfPatterns*/, ULONG /*cjGdiInfo*/, GDIINFO* pGdiInfo,
                                 ULONG /*cjDevInfo*/, DEVINFO* pDevInfo, DRVENABLEDATA* pded,
                                 PDEVOEM* pDevOem) {
  if (pdevobj == nullptr || pGdiInfo == nullptr || pDevInfo == nullptr || pDevOem == nullptr)
    return E_FAIL;
  // The printer name and the core's function table are passed on without a check here; a null
  // result becomes E_FAIL and leaves pDevOem unwritten.
  RenderPdev* pdev = CreateRenderPdev(pdevobj, pPrinterName, pGdiInfo, pDevInfo, pded);
  if (pdev == nullptr) return E_FAIL;
  AnnounceToStatusMonitor(*PrivateOf(pdevobj), *pdev);
  *pDevOem = pdev;
  return S_OK;
}

HRESULT RenderPlugin::DisablePDEV(PDEVOBJ pdevobj) {
  RenderPdev* pdev = PdevOf(pdevobj);
  if (pdev != nullptr) {
    // Whitens the collected rows while the block still exists; the delete then frees it with the
    // rest of the state.
    pdev->PageBuffer.Fill(0xFF);
    delete pdev;
    // From here on PdevOf gives null, so a second DisablePDEV does nothing.
    pdevobj->pdevOEM = nullptr;
  }
  return S_OK;
}

HRESULT RenderPlugin::ResetPDEV(PDEVOBJ pdevobjOld, PDEVOBJ pdevobjNew) {
  const RenderPdev* from = PdevOf(pdevobjOld);
  if (from == nullptr) return E_FAIL;
  RenderPdev* to = PdevOf(pdevobjNew);
  // A new device without state has nothing to receive, which counts as success, whereas a missing
  // old state is an error.
  if (to == nullptr) return S_OK;
  // Running out of memory must come back as an HRESULT, since a C++ exception may not cross the
  // COM call into the core.
  try {
    return CarryRenderPdev(*from, *to) ? S_OK : E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_FAIL;
  }
}

HRESULT RenderPlugin::PublishDriverInterface(IUnknown* pIUnknown) {
  // The first interface is kept; a repeated call succeeds without taking a second reference.
  if (driverUni_ != nullptr) return S_OK;
  if (pIUnknown == nullptr) return E_FAIL;
  void* uni = nullptr;
  if (FAILED(pIUnknown->QueryInterface(IID_IPrintOemDriverUni, &uni)) || uni == nullptr) {
    driverUni_ = nullptr;
    return E_FAIL;
  }
  driverUni_ = static_cast<IPrintOemDriverUni*>(uni);
  return S_OK;
}

HRESULT RenderPlugin::GetImplementedMethod(PSTR pMethodName) {
  // The comparison is exact, including case. A method given a real body below must also be named
  // here, or the core is told it is not implemented.
  static const char* const kImplemented[] = {"CommandCallback", "FilterGraphics",
                                             "ImageProcessing"};
  if (pMethodName == nullptr) return S_FALSE;
  for (const char* name : kImplemented)
    if (std::strcmp(pMethodName, name) == 0) return S_OK;
  return S_FALSE;
}

HRESULT RenderPlugin::DriverDMS(PVOID, PVOID, DWORD, PDWORD) {
  return E_NOTIMPL;
}

HRESULT RenderPlugin::CommandCallback(PDEVOBJ /*pdevobj*/, DWORD /*dwCallbackID*/,
                                      DWORD /*dwCount*/, PDWORD /*pdwParams*/, INT* piResult) {
  if (piResult != nullptr) *piResult = 0;
  return S_OK;
}

HRESULT RenderPlugin::ImageProcessing(PDEVOBJ pdevobj, PBYTE pSrcBitmap,
                                      PBITMAPINFOHEADER pBitmapInfoHeader, PBYTE /*pColorTable*/,
                                      DWORD dwCallbackID, PIPPARAMS pIPParams, PBYTE* ppbResult) {
  // The core's colour table is not passed on; the callback id goes along instead.
  return CollectBand(pdevobj, pSrcBitmap, pBitmapInfoHeader, dwCallbackID, pIPParams, ppbResult);
}

HRESULT RenderPlugin::FilterGraphics(PDEVOBJ pdevobj, PBYTE pBuf, DWORD dwLen) {
  if (driverUni_ == nullptr) return S_FALSE;
  // Starts at 0 so that a write that fails without setting it counts as short. With dwLen 512 and
  // 500 bytes written the result is S_FALSE.
  DWORD written = 0;
  driverUni_->DrvWriteSpoolBuf(pdevobj, pBuf, dwLen, &written);
  return written == dwLen ? S_OK : S_FALSE;
}

HRESULT RenderPlugin::Compression(PDEVOBJ, PBYTE, PBYTE, DWORD, DWORD, INT*) {
  return E_NOTIMPL;
}
HRESULT RenderPlugin::HalftonePattern(PDEVOBJ, PBYTE, DWORD, DWORD, DWORD, DWORD, PBYTE, DWORD) {
  return E_NOTIMPL;
}
HRESULT RenderPlugin::MemoryUsage(PDEVOBJ, POEMMEMORYUSAGE) {
  return E_NOTIMPL;
}
HRESULT RenderPlugin::TTYGetInfo(PDEVOBJ, DWORD, PVOID, DWORD, DWORD*) {
  return E_NOTIMPL;
}
HRESULT RenderPlugin::DownloadFontHeader(PDEVOBJ, PUNIFONTOBJ, DWORD*) {
  return E_NOTIMPL;
}
HRESULT RenderPlugin::DownloadCharGlyph(PDEVOBJ, PUNIFONTOBJ, HGLYPH, PDWORD, DWORD*) {
  return E_NOTIMPL;
}
HRESULT RenderPlugin::TTDownloadMethod(PDEVOBJ, PUNIFONTOBJ, DWORD*) {
  return E_NOTIMPL;
}
HRESULT RenderPlugin::OutputCharStr(PDEVOBJ, PUNIFONTOBJ, DWORD, DWORD, PVOID) {
  return E_NOTIMPL;
}
HRESULT RenderPlugin::SendFontCmd(PDEVOBJ, PUNIFONTOBJ, PFINVOCATION) {
  return E_NOTIMPL;
}
HRESULT RenderPlugin::TextOutAsBitmap(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*,
                                      BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX) {
  return E_NOTIMPL;
}
HRESULT RenderPlugin::WritePrinter(PDEVOBJ, PVOID, DWORD, PDWORD) {
  return E_NOTIMPL;
}
