// The Graphics pages' samples: the photograph before the settings (from the resource library)
// and after them (the preview), the sample files the preview reads, and the format library
// bound for the preview's sharpening.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "card_ribbon_page.h"
#include "graphics_dialogs.h"
#include "graphics_page.h"
#include "settings_access.h"
#include "system_helpers.h"
#include "ui_module.h"
#include "ui_resource_ids.h"
#include "unique_handle.h"
#include <strsafe.h>

using namespace graphics_page;

namespace {

// Provides the two sample pictures of a Graphics page and the files and library behind them.
// WriteSampleFiles copies the colour and grey samples from the resource library into the temporary
// folder as BMP files. DrawGraphicsSample answers the owner-draw request of either frame: it reads
// the settings anew, lets GraphicsSampleKind choose colour or grey, and then draws the resource
// itself or the adjusted preview. BindFormatLibrary and FreeFormatLibrary keep FormatLibrary and
// UnsharpMaskImgFn in step, and both are shared by the whole module.
constexpr int kSamplePathChars = 260;

// A short write counts as a failure too, so true means that every byte was taken.
bool WriteAll(HANDLE file, const void* data, DWORD size) {
  DWORD written = 0;
  return WriteFile(file, data, size, &written, nullptr) && written == size;
}

// The colour table written for a DIB section of more than 8 bits per pixel.
void FillDefaultColourTable(RGBQUAD* table) {
  // The index is split into 2 bits of blue, 3 of green and 3 of red: entry 100 gives blue 64,
  // green 128 and red 128.
  for (int i = 0; i < 256; ++i) {
    table[i].rgbBlue = static_cast<BYTE>(64 * (i / 64));
    table[i].rgbGreen = static_cast<BYTE>(32 * ((i / 8) % 8));
    table[i].rgbRed = static_cast<BYTE>(32 * (i % 8));
    table[i].rgbReserved = 0;
  }
}

// temp followed by name, or false when it does not fit (nothing is then written).
bool SampleFilePath(const WCHAR* temp, const WCHAR* name, WCHAR* path) {
  // No separator is added, which works because GetTempPathW ends its result with a backslash.
  return SUCCEEDED(StringCchPrintfW(path, kSamplePathChars, TEXT("%s%s"), temp, name));
}

void WriteSample(const WCHAR* temp, int id, const WCHAR* name) {
  WCHAR path[kSamplePathChars];
  // The module must be there: with a null one LoadImageW would look among the system's own images.
  if (!ResourceLibrary || !SampleFilePath(temp, name, path)) return;
  // The DIB section flag is needed because WriteBitmapFile reads the pixel bits directly and
  // refuses other bitmaps.
  auto* bitmap = static_cast<HBITMAP>(
      LoadImageW(ResourceLibrary, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!bitmap) return;
  WriteBitmapFile(path, bitmap);
  DeleteObject(bitmap);
}

}  // namespace

void BindFormatLibrary() {
  if (FormatLibrary) return;
  WCHAR folder[kSamplePathChars] = {};
  const DWORD length = GetModuleFileNameW(PluginModule, folder, kSamplePathChars);
  // A path that was cut returns the full buffer size, so this catches it as well as a failure.
  if (length == 0 || length >= kSamplePathChars) return;
  CutPathToFolder(folder);
  WCHAR path[kSamplePathChars];
  // The name follows the folder directly, so CutPathToFolder has to leave the trailing backslash.
  if (FAILED(StringCchPrintfW(path, kSamplePathChars, TEXT("%s%s"), folder, TEXT("TLV820FM.dll"))))
    return;
  FormatLibrary = LoadLibraryW(path);
  // A library without this export stays loaded with a null pointer, so callers have to test
  // UnsharpMaskImgFn and not FormatLibrary.
  if (FormatLibrary)
    UnsharpMaskImgFn =
        reinterpret_cast<PFN_UnsharpMaskImg>(GetProcAddress(FormatLibrary, "UnsharpMaskImg"));
}

void FreeFormatLibrary() {
  if (!FormatLibrary) return;
  UniqueModule::CloseHeld(FormatLibrary);
  // The pointer leads into the library's code, so it must not outlive the library.
  UnsharpMaskImgFn = nullptr;
}

// Writes file header, info header, masks, colour table and pixels in that order. A result of 0
// means the file is not complete; it may still exist, since CREATE_ALWAYS empties it at the start.
int WriteBitmapFile(const WCHAR* path, HBITMAP bitmap) {
  const UniqueFileHandle file(
      CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return 0;
  DIBSECTION section = {};
  // For a bitmap that is no DIB section GetObjectW fills only the smaller BITMAP, so the returned
  // size tells them apart.
  if (GetObjectW(bitmap, sizeof(section), &section) != sizeof(section) || !section.dsBm.bmBits)
    return 0;
  BITMAPINFOHEADER header = section.dsBmih;
  const bool masks = header.biCompression == BI_BITFIELDS;
  DWORD entries = header.biClrUsed;
  // Zero stands for the full table: 4 bits per pixel give 16 entries, 8 bits give 256.
  if (entries == 0 && header.biBitCount <= 8) entries = 1u << (header.biPlanes * header.biBitCount);
  std::vector<RGBQUAD> table;
  if (header.biBitCount <= 8) {
    table.resize(std::min<DWORD>(entries, 256));
    HDC dc = CreateCompatibleDC(nullptr);
    // GetDIBColorTable reads the table of the bitmap selected into the DC, so the selection has to
    // come first.
    HGDIOBJ old = SelectObject(dc, bitmap);
    GetDIBColorTable(dc, 0, static_cast<UINT>(table.size()), table.data());
    SelectObject(dc, old);
    DeleteDC(dc);
  } else {
    table.resize(256);
    FillDefaultColourTable(table.data());
    // The header must announce the table added here, or its count would not match the bytes before
    // the pixels.
    header.biClrUsed = 256;
  }
  const DWORD tableBytes = static_cast<DWORD>(table.size() * sizeof(RGBQUAD)) + (masks ? 12 : 0);

  const LONG rows = std::labs(header.biHeight);
  DWORD imageSize = 0;
  // Run-length rows have no fixed length, so only the header knows the size.
  if (header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4) {
    imageSize = header.biSizeImage;
  } else {
    // Rows are padded to 32 bits: 101 pixels of 24 bits are 2424 bits, so 76 words or 304 bytes.
    const DWORD words =
        ((static_cast<DWORD>(header.biWidth) * header.biPlanes * header.biBitCount + 31) / 32) &
        0xFFFF;
    imageSize = words * 4 * static_cast<DWORD>(rows);
  }
  // Never more than the section holds.
  const DWORD held = static_cast<DWORD>(section.dsBm.bmWidthBytes) * static_cast<DWORD>(rows);
  // The bound keeps the last write from reading past the pixel memory.
  imageSize = std::min(imageSize, held);

  BITMAPFILEHEADER fileHeader = {};
  fileHeader.bfType = 0x4D42;
  // 54 is the 14-byte file header plus the 40-byte info header. For 24 bits with 256 entries the
  // pixels start at 14 + 40 + 1024 = 1078.
  fileHeader.bfSize = tableBytes + imageSize + 54;
  fileHeader.bfOffBits = 14 + header.biSize + tableBytes;
  std::vector<BYTE> info(sizeof(header) + tableBytes);
  std::memcpy(info.data(), &header, sizeof(header));
  BYTE* rest = info.data() + sizeof(header);
  // The masks belong between header and table, and tableBytes has already counted their 12 bytes.
  if (masks) {
    std::memcpy(rest, section.dsBitfields, 12);
    rest += 12;
  }
  if (!table.empty()) std::memcpy(rest, table.data(), table.size() * sizeof(RGBQUAD));

  const bool ok = WriteAll(file.Get(), &fileHeader, 14) &&
                  WriteAll(file.Get(), info.data(), static_cast<DWORD>(info.size())) &&
                  WriteAll(file.Get(), section.dsBm.bmBits, imageSize);
  return ok ? 1 : 0;
}

void WriteSampleFiles() {
  WCHAR temp[kSamplePathChars] = {};
  const DWORD length = GetTempPathW(kSamplePathChars, temp);
  if (length == 0 || length >= kSamplePathChars) return;
  // GetTempPathW does not check that the folder exists. If it does, this call fails without harm.
  CreateDirectoryW(temp, nullptr);
  WriteSample(temp, IDB_SAMPLE_COLOUR, TEXT("pelcolor.bmp"));
  WriteSample(temp, IDB_SAMPLE_GREY, TEXT("pelgray.bmp"));
}

// Without a context it judges as single-sided with UseBack 0, so the front page keeps colour and
// the back page turns grey.
int GraphicsSampleKind(HWND page, const SideSettings& block) {
  SheetContext* context = GraphicsPageContext(page);
  SHORT duplex = DMDUP_SIMPLEX;
  SHORT useBack = 0;
  if (context) {
    GetPublicDevmodeField(context, DM_DUPLEX, &duplex);
    if (FAILED(GetPrivateSetting(context, "UseBack", &useBack, sizeof(useBack)))) useBack = 0;
  }
  // A face that this print side does not print is shown in grey.
  const bool front = GraphicsPageNumber(page) == kGraphicsFrontPage;
  const bool unprinted = duplex == DMDUP_SIMPLEX && (front ? useBack == 1 || useBack == 3
                                                           : useBack == 0 || useBack == 2);
  return block.ColorAllowed == 0 || unprinted ? kSampleGrey : kSampleColour;
}

void PlaceSampleFrames(HWND page) {
  HWND before = GetDlgItem(page, kBeforeSample);
  HWND after = GetDlgItem(page, kAfterSample);
  if (!before || !after) return;
  RECT r;
  GetWindowRect(before, &r);
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
  SetWindowPos(before, nullptr, r.left, r.top, kSampleWidth, kSampleHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // Placed from the left frame's corner, which itself does not move, so repeated calls give the
  // same layout.
  SetWindowPos(after, nullptr, r.left + kSampleWidth + 10, r.top, kSampleWidth, kSampleHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void DrawGraphicsSample(HWND page, const DRAWITEMSTRUCT* item) {
  if (!item || (item->CtlID != kBeforeSample && item->CtlID != kAfterSample)) return;
  SheetContext* context = GraphicsPageContext(page);
  GraphicSetting graphic;
  if (!context || !ReadGraphic(context, &graphic)) return;
  const SideSettings* block = PageBlock(page, &graphic);
  if (!block) return;
  const int kind = GraphicsSampleKind(page, *block);
  if (item->CtlID == kBeforeSample) {
    auto* bitmap = static_cast<HBITMAP>(LoadImageW(
        ResourceLibrary, MAKEINTRESOURCEW(kind == kSampleColour ? IDB_SAMPLE_COLOUR : IDB_SAMPLE_GREY),
        IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    if (!bitmap) return;
    BITMAP info = {};
    GetObjectW(bitmap, sizeof(info), &info);
    const RECT target = {item->rcItem.left, item->rcItem.top, item->rcItem.left + info.bmWidth,
                         item->rcItem.top + info.bmHeight};
    DrawTransparentBitmap(item->hDC, bitmap, &target);
    DeleteObject(bitmap);
    return;
  }
  const int width = item->rcItem.right - item->rcItem.left;
  const int height = item->rcItem.bottom - item->rcItem.top;
  HDC memory = CreateCompatibleDC(item->hDC);
  // Made from the item's DC, because a new memory DC holds a monochrome bitmap and would give a
  // canvas without colour.
  HBITMAP canvas = CreateCompatibleBitmap(item->hDC, width, height);
  if (!memory || !canvas) {
    if (memory) DeleteDC(memory);
    if (canvas) DeleteObject(canvas);
    return;
  }
  HGDIOBJ old = SelectObject(memory, canvas);
  // The present background is copied in first, so whatever the preview leaves unpainted looks
  // unchanged when the canvas goes back.
  BitBlt(memory, 0, 0, width, height, item->hDC, item->rcItem.left, item->rcItem.top, SRCCOPY);
  const SampleAdjust adjust = {block->Brightness, block->Contrast, block->Saturation,
                               block->Sharpness};
  PaintSamplePreview(page, memory, adjust, kind, item);
  BitBlt(item->hDC, item->rcItem.left, item->rcItem.top, width, height, memory, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted while it is selected, so the old one goes back first.
  SelectObject(memory, old);
  DeleteObject(canvas);
  DeleteDC(memory);
}
