// The sample preview of the "Graphics" pages: the sample bitmap file loaded, its palette
// restored, sharpened by the format library, its palette adjusted and drawn.
#include "sample_preview.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics_dialogs.h"
#include "system_helpers.h"
#include "ui_module.h"
#include "unique_handle.h"

namespace {

// Paints a sample bitmap from the temporary folder into an owner-drawn control with the current
// adjustments applied. PaintSamplePreview runs the steps in a fixed order: load, restore the
// palette, sharpen, adjust the palette, draw. They work in place on the one image in PreviewState,
// which is why the file is loaded again for each full paint: adjustments then start from the
// original and do not add up. Between paints the state keeps the adjusted image, which SampleImage
// hands out.
constexpr DWORD kTempPathChars = 260;
constexpr size_t kTableBytes = 256 * sizeof(RGBQUAD);
constexpr float kSharpenRadius = 5.0f;

// Process-wide preview state.
struct PreviewState {
  DibImage sample;
  bool loaded = false;
  // The colours as loaded, or as reduced from 24 bits, before sharpening and adjustment change the
  // image's own table.
  RGBTRIPLE savedPalette[256] = {};
  LONG savedCount = 0;
  // Owned here. It outlives the drawing and is deleted by the next draw or load.
  HPALETTE palette = nullptr;
  HWND pictureWindow = nullptr;
  int kind = 0;
};

PreviewState& State() {
  static PreviewState state;
  return state;
}

void DeletePalette() {
  PreviewState& state = State();
  if (state.palette) DeleteObject(state.palette);
  state.palette = nullptr;
}

// Clears the sample but keeps pictureWindow, which LoadSampleImage still needs after this call.
void ForgetSample() {
  PreviewState& state = State();
  state.sample.Release();
  state.loaded = false;
  state.savedCount = 0;
  DeletePalette();
}

// The sample file of `kind` in the temporary folder, in the OEM code page.
bool SamplePath(int kind, char* narrow, int capacity) {
  WCHAR wide[kTempPathChars + 1] = {};
  const DWORD length = GetTempPathW(kTempPathChars, wide);
  // A result at or above the buffer size is the size that would be needed, not a length, and
  // nothing usable was written.
  if (length == 0 || length >= kTempPathChars) return false;
  const WCHAR* name = kind == kSampleColour ? TEXT("pelcolor.bmp") : TEXT("pelgray.bmp");
  size_t at = length;
  // The temporary path ends in a backslash, so the name follows directly. The limit leaves room
  // for the terminator.
  for (; *name && at < kTempPathChars - 1; ++name) wide[at++] = *name;
  wide[at] = 0;
  WideToNarrow(narrow, wide, capacity);
  return true;
}

bool LoadSampleImage(int kind) {
  PreviewState& state = State();
  ForgetSample();
  state.kind = kind;
  // Two bytes for each wide character, as a double-byte code page may need them.
  char path[2 * kTempPathChars + 2];
  if (!SamplePath(kind, path, sizeof path)) return false;
  OFSTRUCT opened{};
  const HFILE file = OpenFile(path, &opened, OF_READ);
  if (file == HFILE_ERROR) return false;
  const bool read = ReadDibFile(file, &state.sample, state.pictureWindow);
  // Closed before the result is looked at, so that both outcomes release the file.
  _lclose(file);
  if (!read) {
    ForgetSample();
    return false;
  }
  // The later steps work on a colour table, so a 24-bit sample is reduced to 8 bits first. After
  // the swap, reduced holds the 24-bit block and frees it at the end of this scope.
  if (state.sample.BitCount() == 24) {
    DibImage reduced;
    if (!reduced.Create(state.sample.Width(), state.sample.Height(), 8) ||
        !ReduceToPalette(state.sample, &reduced)) {
      ForgetSample();
      return false;
    }
    state.sample.Swap(reduced);
  }
  state.savedCount = std::min<LONG>(state.sample.ColorCount, 256);
  for (LONG i = 0; i < state.savedCount; ++i) {
    const RGBQUAD& entry = state.sample.ColorTable[i];
    state.savedPalette[i] = RGBTRIPLE{entry.rgbBlue, entry.rgbGreen, entry.rgbRed};
  }
  state.loaded = true;
  return true;
}

void RestorePalette() {
  PreviewState& state = State();
  DibImage& image = state.sample;
  // The smaller count keeps the loop inside both the saved colours and the image's table.
  const LONG count = std::min(image.ColorCount, state.savedCount);
  for (LONG i = 0; i < count; ++i) {
    const RGBTRIPLE& saved = state.savedPalette[i];
    image.ColorTable[i] = RGBQUAD{saved.rgbtBlue, saved.rgbtGreen, saved.rgbtRed, 0};
  }
  image.UpdateGreyFlag();
}

// Takes the sharpened image from the format library's packed bitmap, as far as both the block
// and this image hold it: its header, the colour table (the image's room for it, so that every
// index the library mapped to has an entry) and the bits. A result of another size or depth
// leaves the image as it was.
void TakeSharpened(DibImage& image, const BYTE* packed, size_t bytes) {
  // Below this size even the header would be read past the block; it also keeps the later
  // subtraction of the header size from wrapping.
  if (bytes < sizeof(BITMAPINFOHEADER)) return;
  BITMAPINFOHEADER returned;
  std::memcpy(&returned, packed, sizeof returned);
  if (returned.biWidth != image.Width() || returned.biHeight != image.Height() ||
      returned.biBitCount != image.BitCount())
    return;
  // A biClrUsed of zero stands for the full table. Otherwise the count is limited twice: 300
  // becomes 256, then at most the room in this image.
  const LONG capacity = image.TableCapacity();
  const LONG count =
      returned.biClrUsed
          ? std::min<LONG>(static_cast<LONG>(std::min<DWORD>(returned.biClrUsed, 256)), capacity)
          : capacity;
  BITMAPINFOHEADER header = returned;
  // The fields that describe this block stay true to it.
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biPlanes = 1;
  header.biCompression = BI_RGB;
  header.biSizeImage = image.ImageSize();
  header.biClrUsed = static_cast<DWORD>(count);
  header.biClrImportant = static_cast<DWORD>(count);
  *image.Header = header;

  // The packed block is laid out as header, 256 table entries, then bits, so for an 8-bit image
  // the bits start at 40 + 1024 = 1064.
  size_t at = sizeof(BITMAPINFOHEADER);
  if (capacity > 0) {
    // Entries the block does not reach keep what they held.
    const size_t table =
        std::min({static_cast<size_t>(count) * sizeof(RGBQUAD), kTableBytes, bytes - at});
    std::memcpy(image.ColorTable, packed + at, table);
    for (LONG i = 0; i < count; ++i) image.ColorTable[i].rgbReserved = 0;
    image.ColorCount = count;
    // Advances by the full table even when fewer entries are used, because the bits follow all 256
    // slots.
    at += kTableBytes;
  }
  if (at >= bytes) return;
  // The smallest of three sizes: what the result claims, what this image holds and what is left of
  // the block.
  const size_t pixels = std::min<size_t>({returned.biSizeImage, image.ImageSize(), bytes - at});
  std::memcpy(image.Bits, packed + at, pixels);
}

void SharpenSample(LONG sharpness) {
  DibImage& image = State().sample;
  // The setting is in tenths: 15 gives an amount of 1.5. Zero or less skips the sharpening.
  const float amount = static_cast<float>(sharpness) / 10.0f;
  if (!UnsharpMaskImgFn || !(amount > 0) || image.Empty()) return;
  const DWORD size = image.ImageSize();
  // The library gets the table and the rows in one buffer, with the rows always at byte 1024.
  // Table slots past ColorCount stay 0xFF, which is white.
  std::vector<BYTE> buffer(kTableBytes + size, 0xFF);
  std::memcpy(buffer.data(), image.ColorTable,
              std::min(static_cast<size_t>(image.ColorCount) * sizeof(RGBQUAD), kTableBytes));
  std::memcpy(buffer.data() + kTableBytes, image.Bits, size);
  HGLOBAL result = nullptr;
  int resultSize = 0;
  const int done = UnsharpMaskImgFn(image.Width(), static_cast<UINT32>(image.Height()),
                                    image.BitCount(), size / static_cast<DWORD>(image.Height()),
                                    buffer.data(), static_cast<UINT32>(buffer.size()), &result,
                                    &resultSize, kSharpenRadius, amount);
  // Takes ownership before the result is checked, so the block is freed on each path, also when
  // the call reports failure.
  const UniqueGlobalMemory sharpened(result);
  if (!sharpened) return;
  if (done && resultSize > 0) {
    // The reported size is limited to the real size of the block, so TakeSharpened cannot read
    // past it.
    const size_t bytes = std::min<size_t>(static_cast<size_t>(resultSize), GlobalSize(result));
    if (const auto* packed = static_cast<const BYTE*>(GlobalLock(result))) {
      TakeSharpened(image, packed, bytes);
      GlobalUnlock(result);
    }
  }
  image.UpdateGreyFlag();
}

// Changes only the colour table, not the pixel indices. It must follow SharpenSample, which may
// replace the table and would discard the adjustment.
void AdjustSamplePalette(LONG brightness, LONG contrast, LONG saturation) {
  DibImage& image = State().sample;
  if (!image.ColorTable || image.ColorCount <= 0) return;
  AdjustPalette(image.ColorTable, image.ColorCount, brightness, contrast, saturation);
  image.UpdateGreyFlag();
}

void DrawDibImage(HDC dc, LONG sourceX, LONG sourceY) {
  PreviewState& state = State();
  DeletePalette();
  DibImage& image = state.sample;
  if (!image.ColorTable || image.ColorCount <= 0) return;

  // LOGPALETTE declares a single entry, so the size is counted from the offset of its array.
  std::vector<BYTE> logical(offsetof(LOGPALETTE, palPalEntry) +
                            sizeof(PALETTEENTRY) * static_cast<size_t>(image.ColorCount));
  auto* palette = reinterpret_cast<LOGPALETTE*>(logical.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(image.ColorCount);
  for (LONG i = 0; i < image.ColorCount; ++i) {
    const RGBQUAD& c = image.ColorTable[i];
    palette->palPalEntry[i] = PALETTEENTRY{c.rgbRed, c.rgbGreen, c.rgbBlue, PC_NOCOLLAPSE};
  }
  state.palette = CreatePalette(palette);
  // The palette has to be selected and realized before the pixels are drawn. If it could not be
  // created, drawing goes on with the one already in the device context.
  HPALETTE previous = state.palette ? SelectPalette(dc, state.palette, FALSE) : nullptr;
  if (state.palette) RealizePalette(dc);

  RECT client{};
  GetClientRect(state.pictureWindow, &client);
  // For an image 300 rows high, a window of 200 and sourceY 50, this gives min(250, 200) = 200
  // lines. The rows then start at 300 - 50 - 200 = 50, counted from the bottom.
  const LONG lines = std::min(image.Height() - sourceY, client.bottom - client.top);
  const LONG columns = std::min(image.Width() - sourceX, client.right - client.left);
  if (lines > 0 && columns > 0) {
    // The rows from the bottom of the shown part; the columns are chosen by the source x so
    // that no row is read past the image's end.
    const BITMAPINFOHEADER whole = *image.Header;
    // The bits passed on start inside the image, so for this call the header must describe just
    // the shown rows. The saved copy is put back afterwards, since Height and the header have to
    // agree again.
    image.Header->biHeight = lines;
    image.Header->biSizeImage = static_cast<DWORD>(lines) * static_cast<DWORD>(image.Stride);
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(columns), static_cast<DWORD>(lines), sourceX, 0,
                      0, static_cast<UINT>(lines), image.Row(image.Height() - sourceY - lines),
                      reinterpret_cast<const BITMAPINFO*>(image.Header), DIB_RGB_COLORS);
    *image.Header = whole;
  }
  // Takes our palette out of the device context, so that it is no longer selected when
  // DeletePalette deletes it.
  if (previous) SelectPalette(dc, previous, FALSE);
}

}  // namespace

// Points into the shared state: the next full paint replaces what the caller sees.
const DibImage* SampleImage() {
  const PreviewState& state = State();
  return state.loaded ? &state.sample : nullptr;
}

int PaintSamplePreview(HWND, HDC dc, const SampleAdjust& adjust, int kind,
                       const DRAWITEMSTRUCT* drawItem) {
  // Only full redraws are painted; changes of focus or selection are passed over. The result is 1
  // in every case, so it does not tell whether anything was drawn.
  if (!drawItem || drawItem->itemAction != ODA_DRAWENTIRE) return 1;
  PreviewState& state = State();
  // Set before loading, because the load may fill this window with grey and DrawDibImage measures
  // it.
  state.pictureWindow = drawItem->hwndItem;
  if (!LoadSampleImage(kind)) return 1;
  RestorePalette();
  SharpenSample(adjust.Sharpness);
  AdjustSamplePalette(adjust.Brightness, adjust.Contrast, adjust.Saturation);

  RECT client{};
  GetClientRect(state.pictureWindow, &client);
  const LONG width = state.sample.Width();
  const LONG height = state.sample.Height();
  const LONG clientWidth = client.right - client.left;
  const LONG clientHeight = client.bottom - client.top;
  // A larger image is centred: 400 columns in a window of 300 start at column 50. A smaller one is
  // drawn from the top left corner.
  const LONG sourceX = width > clientWidth ? (width - clientWidth) / 2 : 0;
  const LONG sourceY = height > clientHeight ? (height - clientHeight) / 2 : 0;
  DrawDibImage(dc, sourceX, sourceY);
  return 1;
}
