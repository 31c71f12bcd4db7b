// Icons and cursors as GDI objects: colour and mask bitmaps, alpha, drawing.
#include "gdi/blit.h"

#include <winplat/kernel.h>

#include <cstring>

#ifndef ERROR_INVALID_ICON_HANDLE
#define ERROR_INVALID_ICON_HANDLE 1414L
#endif

using namespace winplat::gdi;

namespace {

// Gives the icon its own pixels, so later drawing into or deleting of the caller's bitmap can't
// change it. The source stays locked for the whole copy because other calls may be drawing into
// it.
std::shared_ptr<Bitmap> CopyOf(Bitmap& source) {
  std::lock_guard lock(source.mutex);
  auto copy = NewBitmap(source.width, source.height, source.bpp);
  copy->colors = source.colors;
  std::copy(source.masks, source.masks + 3, copy->masks);
  // RowBits maps y to the stored row on both sides. The copy keeps bottomUp false, so a bottom-up
  // DIB section comes out top row first.
  for (int y = 0; y < source.height; ++y)
    std::memcpy(copy->RowBits(y), source.RowBits(y), static_cast<size_t>(source.stride));
  return copy;
}

// Yields null both for an unknown handle and for a handle of another kind, and sets the last
// error, so callers need only return their failure value.
std::shared_ptr<Icon> LookupIcon(HICON handle) {
  auto icon = LookupAs<Icon>(handle, Kind::Icon);
  if (!icon) SetLastError(ERROR_INVALID_ICON_HANDLE);
  return icon;
}

}  // namespace

HICON CreateIconIndirect(PICONINFO info) {
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto mask = LookupAs<Bitmap>(info->hbmMask, Kind::Bitmap);
  auto color = info->hbmColor ? LookupAs<Bitmap>(info->hbmColor, Kind::Bitmap) : nullptr;
  if (!mask || (info->hbmColor && !color)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto icon = std::make_shared<Icon>();
  icon->isIcon = info->fIcon != 0;
  icon->hotX = info->xHotspot;
  icon->hotY = info->yHotspot;
  icon->maskBitmap = CopyOf(*mask);
  if (color) icon->colorBitmap = CopyOf(*color);
  Bitmap& m = *icon->maskBitmap;
  icon->width = m.width;
  // Without a colour bitmap the mask holds two halves, AND above XOR: a 32 x 64 mask makes a 32 x
  // 32 icon. A mask one row high gives height 0 and is refused below.
  icon->height = color ? color->height : m.height / 2;
  if (icon->width <= 0 || icon->height <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const size_t n = static_cast<size_t>(icon->width) * static_cast<size_t>(icon->height);
  icon->andMask.assign(n, 0);
  icon->xorColor.assign(n, 0);
  icon->argb.assign(n, 0);
  for (int y = 0; y < icon->height; ++y)
    for (int x = 0; x < icon->width; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(icon->width) + static_cast<size_t>(x);
      // Where a colour bitmap is taller than the mask, the uncovered pixels keep andMask 0 and so
      // are drawn opaque.
      if (y < m.height && x < m.width) icon->andMask[at] = m.Get(x, y) != 0 ? 1 : 0;
      if (color) {
        Bitmap& c = *icon->colorBitmap;
        if (x < c.width && y < c.height) {
          icon->xorColor[at] = c.Get(x, y);
          if (c.bpp == 32) {
            // Get returns only 0x00RRGGBB, so alpha is read directly from the fourth byte of the
            // pixel.
            const uint8_t alpha = c.RowBits(y)[x * 4 + 3];
            icon->argb[at] = (static_cast<uint32_t>(alpha) << 24) | icon->xorColor[at];
            // One non-zero alpha byte is enough. A 32-bit bitmap whose alpha is zero throughout
            // keeps hasAlpha false and is drawn through its mask instead.
            if (alpha != 0) icon->hasAlpha = true;
          }
        }
      } else if (y + icon->height < m.height) {
        icon->xorColor[at] = m.Get(x, y + icon->height);
      }
    }
  return reinterpret_cast<HICON>(Insert(icon));
}

BOOL GetIconInfo(HICON handle, PICONINFO info) {
  auto icon = LookupIcon(handle);
  if (!icon || info == nullptr) return FALSE;
  info->fIcon = icon->isIcon;
  // An icon reports its centre, (16, 16) for 32 x 32, whatever hot spot it was created with; a
  // cursor reports the stored one.
  info->xHotspot = icon->isIcon ? static_cast<DWORD>(icon->width / 2) : icon->hotX;
  info->yHotspot = icon->isIcon ? static_cast<DWORD>(icon->height / 2) : icon->hotY;
  // Each call inserts fresh copies under new handles. The caller owns them and frees them with
  // DeleteObject, which leaves the icon intact.
  info->hbmMask = static_cast<HBITMAP>(Insert(CopyOf(*icon->maskBitmap)));
  info->hbmColor = icon->colorBitmap ? static_cast<HBITMAP>(Insert(CopyOf(*icon->colorBitmap))) : nullptr;
  return TRUE;
}

HICON CopyIcon(HICON handle) {
  auto icon = LookupIcon(handle);
  if (!icon) return nullptr;
  // The pixel vectors are duplicated, while maskBitmap and colorBitmap are shared by both icons.
  // GetIconInfo hands out copies of those two, never the shared ones.
  auto copy = std::make_shared<Icon>(*icon);
  return reinterpret_cast<HICON>(Insert(copy));
}

// The lookup comes first so that a pen or bitmap handle is refused rather than removed. A draw
// already holding the icon's shared_ptr can still finish.
BOOL DestroyIcon(HICON handle) {
  if (!LookupIcon(handle)) return FALSE;
  Remove(handle);
  return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

BOOL DrawIconEx(HDC handle, int x, int y, HICON iconHandle, int width, int height, UINT /*step*/,
                HBRUSH /*flickerFreeBrush*/, UINT flags) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  auto icon = LookupIcon(iconHandle);
  if (!icon) return FALSE;
  if (width == 0) width = (flags & DI_DEFAULTSIZE) ? 32 : icon->width;
  if (height == 0) height = (flags & DI_DEFAULTSIZE) ? 32 : icon->height;
  // DI_NORMAL is DI_MASK and DI_IMAGE together, so a call naming neither draws both.
  if ((flags & DI_NORMAL) == 0) flags |= DI_NORMAL;
  std::lock_guard lock(dc->mutex);
  Canvas canvas(*dc);
  SourcePixels source;
  source.width = icon->width;
  source.height = icon->height;
  // Per-pixel alpha replaces the mask: the single blit below is the whole drawing, even when
  // DI_MASK is set too.
  if (icon->hasAlpha && (flags & DI_IMAGE)) {
    source.pixels = icon->xorColor;
    source.alpha.resize(icon->argb.size());
    for (size_t i = 0; i < icon->argb.size(); ++i) source.alpha[i] = static_cast<uint8_t>(icon->argb[i] >> 24);
    Blit(canvas, dc->state, x, y, width, height, &source, SRCCOPY);
    return TRUE;
  }
  if (flags & DI_MASK) {
    source.pixels.resize(icon->andMask.size());
    // White under SRCAND keeps the destination and black clears it, which prepares the ground for
    // the XOR step; the mask must therefore go first.
    for (size_t i = 0; i < icon->andMask.size(); ++i) source.pixels[i] = icon->andMask[i] ? 0xFFFFFF : 0;
    Blit(canvas, dc->state, x, y, width, height, &source,
         (flags & DI_IMAGE) ? SRCAND : SRCCOPY);
  }
  if (flags & DI_IMAGE) {
    source.pixels = icon->xorColor;
    // Over a cleared pixel XOR stores the colour itself: 0x123456 AND 0 is 0, then XOR 0xFF0000
    // gives 0xFF0000. Where the mask kept the screen, black leaves it alone and white inverts it.
    // With one flag alone the pixels are simply copied.
    Blit(canvas, dc->state, x, y, width, height, &source, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
  }
  return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}
