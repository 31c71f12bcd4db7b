// The document's libraries and the hand-over of each collected page to the format library.
#include "page_output.h"

#include <cstring>

#include "job_header.h"
#include "page_conversion.h"
#include "plugin_module.h"
#include "system_helpers.h"
#include "unique_handle.h"

namespace {

constexpr WCHAR kFormatLibraryName[] = TEXT("TLV820FM.dll");
constexpr WCHAR kColorLibraryName[] = TEXT("TLV820CL.dll");
constexpr float kSharpenRadius = 5.0f;
constexpr DWORD kPaletteBytes = 1024;

// A colour library handle of -1 names no library, as INVALID_HANDLE_VALUE names no file: the
// library is loaded in its place and the value is never freed.
const HMODULE kNoLibrary = static_cast<HMODULE>(INVALID_HANDLE_VALUE);

// The library of that name in the plug-in's own folder; null when it cannot be loaded.
HMODULE LoadBesidePlugin(const WCHAR* name) {
  WCHAR path[MAX_PATH] = {};
  GetModuleFileNameW(PluginModule(), path, MAX_PATH);
  CutPathToFolder(path);
  if (lstrlenW(path) + lstrlenW(name) >= MAX_PATH) return nullptr;
  lstrcatW(path, name);
  return LoadLibraryW(path);
}

template <class Fn>
void Bind(HMODULE module, const char* name, Fn& entry) {
  entry = reinterpret_cast<Fn>(GetProcAddress(module, name));
}

bool LoadFormatLibrary(DocumentLibraries& l) {
  if (l.FormatLibrary != nullptr) return true;
  l.FormatLibrary = LoadBesidePlugin(kFormatLibraryName);
  if (l.FormatLibrary == nullptr) return false;
  Bind(l.FormatLibrary, "ZStartDoc", l.ZStartDoc);
  Bind(l.FormatLibrary, "ZStartPage", l.ZStartPage);
  Bind(l.FormatLibrary, "ZOutputStrip", l.ZOutputStrip);
  Bind(l.FormatLibrary, "ZAbortJob", l.ZAbortJob);
  Bind(l.FormatLibrary, "ZEndPage", l.ZEndPage);
  Bind(l.FormatLibrary, "ZEndDoc", l.ZEndDoc);
  Bind(l.FormatLibrary, "ZGetLastError", l.ZGetLastError);
  Bind(l.FormatLibrary, "ZStartJob", l.ZStartJob);
  Bind(l.FormatLibrary, "ZEndJob", l.ZEndJob);
  Bind(l.FormatLibrary, "UnsharpMaskImg", l.UnsharpMaskImg);
  return true;
}

bool LoadColorLibrary(DocumentLibraries& l) {
  if (l.ColorLibrary != nullptr && l.ColorLibrary != kNoLibrary) return true;
  l.ColorLibrary = LoadBesidePlugin(kColorLibraryName);
  if (l.ColorLibrary == nullptr) return false;
  Bind(l.ColorLibrary, "ColorAdjustmentN", l.ColorAdjustmentN);
  Bind(l.ColorLibrary, "GrayAdjustmentN", l.GrayAdjustmentN);
  Bind(l.ColorLibrary, "GrayAdjustmentTRC", l.GrayAdjustmentTRC);
  Bind(l.ColorLibrary, "StartRGBProfile", l.StartRGBProfile);
  Bind(l.ColorLibrary, "ApplyRGBProfile", l.ApplyRGBProfile);
  Bind(l.ColorLibrary, "EndRGBProfile", l.EndRGBProfile);
  return true;
}

// Ends what the format library holds of the document: the page, then the document and the job
// when they are open and this page was meant to end them.
void EndAfterFailure(DocumentLibraries& l, int lastPage, bool startedHere) {
  if (l.ZEndPage != nullptr) l.ZEndPage(lastPage);
  if (!l.FormatJobOpen || !(startedHere || lastPage == 1)) return;
  if (l.ZEndDoc != nullptr) l.ZEndDoc();
  if (l.ZEndJob != nullptr) l.ZEndJob();
  l.FormatJobOpen = false;
}

}  // namespace

BOOL LoadDocumentLibraries(PDEVOBJ devobj) {
  DocumentLibraries& libraries = PdevOf(devobj)->Libraries;
  return LoadFormatLibrary(libraries) && LoadColorLibrary(libraries);
}

void SharpenCollectedPage(PDEVOBJ devobj) {
  RenderPdev& pdev = *PdevOf(devobj);
  const PrivateDevmode& dm = *PrivateOf(devobj);
  const SHORT sharpness =
      (pdev.PageNumber & 1) != 0 ? dm.FrontSide.Sharpness : dm.BackSide.Sharpness;
  if (pdev.Libraries.UnsharpMaskImg == nullptr || sharpness == 0 || pdev.BandRows() <= 0 ||
      pdev.PageBuffer.Empty())
    return;

  const DWORD size = pdev.PageBuffer.Size();
  const LONG rows = pdev.BandRows();
  const WORD bits = pdev.BandHeader.biBitCount;
  // The document's result block is handed back for the next page when it holds the packed
  // bitmap of this one (header, an 8-bit page's colour table, rows padded to 32 bits).
  const uint64_t packedSize = sizeof(BITMAPINFOHEADER) + (bits == 8 ? kPaletteBytes : 0) +
                              (static_cast<uint64_t>(pdev.BandHeader.biWidth) * bits + 31) / 32 *
                                  4 * static_cast<uint64_t>(rows);
  UniqueGlobalMemory& kept = pdev.Scratch.Sharpened;
  // A block that cannot be freed stays kept (GlobalFree gives it back).
  if (kept && GlobalSize(kept.Get()) < packedSize) kept.Reset(GlobalFree(kept.Release()));
  HGLOBAL result = kept.Get();
  int resultSize = 0;
  const int done = pdev.Libraries.UnsharpMaskImg(
      pdev.BandHeader.biWidth, static_cast<UINT32>(rows), bits, size / static_cast<DWORD>(rows),
      pdev.PageBuffer.Data(), size, &result, &resultSize, kSharpenRadius,
      static_cast<float>(sharpness) / 10.0f);
  if (result != nullptr && result != kept.Get()) kept.Reset(result);
  if (done == 0 || resultSize <= 0 || result == nullptr) return;
  const auto* packed = static_cast<const BYTE*>(GlobalLock(result));
  BITMAPINFOHEADER header = {};
  bool usable = packed != nullptr && static_cast<DWORD>(resultSize) >= sizeof header;
  if (usable) std::memcpy(&header, packed, sizeof header);
  // The bits follow the header (and an 8-bit image's colour table) and must all be there.
  const uint64_t bitsAt = sizeof header + (header.biBitCount == 8 ? kPaletteBytes : 0);
  usable = usable && header.biSizeImage > 0 &&
           bitsAt + header.biSizeImage <= static_cast<uint64_t>(resultSize);
  if (usable) {
    pdev.BandHeader = header;
    pdev.Palette.Free();
    if (pdev.PageBuffer.Allocate(header.biSizeImage))
      std::memcpy(pdev.PageBuffer.Data(), packed + bitsAt, header.biSizeImage);
  }
  GlobalUnlock(result);
}

BOOL ProcessCollectedPage(PDEVOBJ devobj, int lastPage) {
  RenderPdev& pdev = *PdevOf(devobj);
  if (pdev.PageBuffer.Empty()) return FALSE;
  DocumentLibraries& l = pdev.Libraries;
  JobHeader header;
  BuildJobHeader(&header, devobj);

  bool startedHere = false;
  if (pdev.PageNumber == 1) {
    if (l.ZStartJob == nullptr) return FALSE;
    l.ZStartJob();
    if (l.ZStartDoc == nullptr) {
      if (l.ZEndJob != nullptr) l.ZEndJob();
      return FALSE;
    }
    const DocSettings doc = header.Doc;
    l.ZStartDoc(&doc, devobj->hPrinter, nullptr);
    pdev.Flags |= kFirstPageHandedOver;
    l.FormatJobOpen = true;
    startedHere = true;
  }

  const JobHeader copy = header;
  if (!ConvertPage(devobj, pdev.PageBuffer.Data(), pdev.PageBuffer.Size(), copy, lastPage)) {
    EndAfterFailure(l, lastPage, startedHere);
    return FALSE;
  }
  if (lastPage == 1) {
    if (l.ZEndDoc == nullptr) return FALSE;
    l.ZEndDoc();
    if (l.ZEndJob == nullptr) return FALSE;
    l.ZEndJob();
    l.FormatJobOpen = false;
  }
  return TRUE;
}

void FreeDocumentLibraries(RenderPdev& pdev) {
  DocumentLibraries& l = pdev.Libraries;
  // The device holds the handles plainly, as a reset device's copy shares them: they are
  // freed here, at the end of the document, the format library first.
  UniqueModule::CloseHeld(l.FormatLibrary);
  if (l.ColorLibrary != kNoLibrary) UniqueModule::CloseHeld(l.ColorLibrary);
  l = {};
}
