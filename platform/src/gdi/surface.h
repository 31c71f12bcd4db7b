// Pixel surfaces of windows and the DCs that draw into them. Internal to winplat.
#pragma once

#include <winplat/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace winplat::gdi {

// 32-bit pixels 0x00RRGGBB, top row first, `width` pixels a row. Drawing through any DC of the
// surface holds `mutex` for the duration of one call, so several threads may paint into it.
struct Surface {
  Surface(int w, int h, uint32_t fill = 0xFFFFFF)
      : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}
  int width;
  int height;
  std::vector<uint32_t> pixels;
  std::mutex mutex;

  uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
  const uint32_t* Row(int y) const {
    return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
  }
};

// A DC whose logical (0,0) sits at `origin` of the surface; drawing is clipped to `clip` (in
// surface coordinates, intersected with the surface). ReleaseDC or DeleteDC of it frees it.
HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, const RECT& clip,
                    HWND window);

// The window a surface DC was made for; null for memory DCs and unknown handles.
HWND WindowOfDC(HDC dc);

// Frees a DC made by CreateSurfaceDC; false for any other handle.
bool ReleaseSurfaceDC(HDC dc);

// Writes the surface as an 8-bit RGB PNG at a host path; false when it cannot be written.
bool WriteSurfacePng(const Surface& surface, const std::string& hostPath);

// The stock DEFAULT_GUI_FONT: the font controls use when no WM_SETFONT was given.
HFONT DefaultGuiFont();

}  // namespace winplat::gdi
