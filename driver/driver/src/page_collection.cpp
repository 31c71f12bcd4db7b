// Band collection and the page records.
#include "page_collection.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr DWORD kCallbackMono = 1;
constexpr DWORD kCallback4Bit = 2;
constexpr DWORD kCallback8Bit = 3;

// Builds the page's band palette for the callback's bit depth: entries of B, G, R, 0.
bool BuildPalette(RenderPdev& pdev, DWORD callbackId) {
  UINT count = 0;
  switch (callbackId) {
    case kCallbackMono:
      count = 2;
      break;
    case kCallback4Bit:
      count = 16;
      break;
    case kCallback8Bit:
      count = 256;
      break;
    default:
      return true;
  }
  if (!pdev.Palette.Allocate(count * 4)) return false;
  BYTE* out = pdev.Palette.Data();
  if (callbackId == kCallbackMono) {
    const BYTE entries[8] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    std::memcpy(out, entries, sizeof entries);
    return true;
  }
  PALETTEENTRY read[256];
  if (GetPaletteEntries(pdev.DefaultPalette, 0, count, read) < count) {
    pdev.Palette.Free();
    return false;
  }
  for (UINT i = 0; i < count; ++i) {
    out[i * 4] = read[i].peBlue;
    out[i * 4 + 1] = read[i].peGreen;
    out[i * 4 + 2] = read[i].peRed;
    out[i * 4 + 3] = 0;
  }
  std::memset(out + (count - 1) * 4, 0xFF, 3);
  return true;
}

}  // namespace

HRESULT CollectBand(PDEVOBJ devobj, PBYTE bits, const BITMAPINFOHEADER* header, DWORD callbackId,
                    const IPPARAMS* params, PBYTE* result) {
  if (result != nullptr) *result = nullptr;
  RenderPdev* pdev = PdevOf(devobj);
  if (pdev == nullptr || bits == nullptr || header == nullptr) return E_FAIL;

  if (pdev->HeaderRecorded == 0) {
    pdev->HeaderRecorded = 1;
    pdev->BandHeader = *header;
    pdev->BandHeader.biHeight = 0;
    pdev->BandHeader.biSizeImage = 0;
    pdev->CallbackId = callbackId;
    if (!BuildPalette(*pdev, callbackId)) {
      ClearPageCollection(*pdev);
      return E_FAIL;
    }
    // Room for a page of the card's height at once, so that the bands are not copied again
    // as it grows; a page that needs more still grows.
    if (header->biHeight > 0) {
      const uint64_t page = static_cast<uint64_t>(CardSizeOf(devobj).Height) *
                            (header->biSizeImage / static_cast<DWORD>(header->biHeight));
      if (page <= UINT32_MAX) pdev->PageBuffer.Reserve(static_cast<DWORD>(page));
    }
  }
  // The buffer and its counters change together, so a failed band leaves no page behind.
  const DWORD oldSize = pdev->PageBuffer.Size();
  if (!pdev->PageBuffer.Grow(header->biSizeImage)) {
    ClearPageCollection(*pdev);
    return E_FAIL;
  }
  pdev->BandHeader.biHeight += header->biHeight;
  pdev->BandHeader.biSizeImage += header->biSizeImage;
  BYTE* tail = pdev->PageBuffer.Data() + oldSize;
  if (params != nullptr && params->bBlankBand)
    std::memset(tail, 0xFF, header->biSizeImage);
  else
    std::memcpy(tail, bits, header->biSizeImage);

  if (result != nullptr) *result = reinterpret_cast<PBYTE>(static_cast<ULONG_PTR>(TRUE));
  std::memset(bits, 0xFF, header->biSizeImage);
  return S_OK;
}

DWORD DecideRotate180(const PrivateDevmode& dm, const DEVMODEW& publicDm, DWORD sheetCount) {
  const SHORT rotate = dm.Rotate;
  if (publicDm.dmDuplex == 1 || (sheetCount & 1) != 0) return rotate == 1 || rotate == 3;
  // The second side of a two-sided card.
  return rotate == 2 || rotate == 3 || (rotate == 0 && publicDm.dmOrientation == 1);
}

PageGeometry CurrentGeometry(PDEVOBJ devobj) {
  return {.Orientation = devobj->pPublicDM->dmOrientation,
          .PaperSize = devobj->pPublicDM->dmPaperSize,
          .Rotate180 = PdevOf(devobj)->Rotate180};
}

void OpenPageRecord(PDEVOBJ devobj) {
  RenderPdev& pdev = *PdevOf(devobj);
  if ((pdev.Flags & kPageOpen) != 0) return;
  pdev.Flags |= kPageOpen;
  ++pdev.PageNumber;
  ++pdev.SheetCount;
  pdev.Rotate180 = DecideRotate180(*PrivateOf(devobj), *devobj->pPublicDM, pdev.SheetCount);
  try {
    pdev.GeometryRecords.push_back(CurrentGeometry(devobj));
  } catch (const std::bad_alloc&) {
    // The page still prints; only its record is missing.
  }
}

void ClosePageRecord(PDEVOBJ devobj) {
  PdevOf(devobj)->Flags &= ~kPageOpen;
}
