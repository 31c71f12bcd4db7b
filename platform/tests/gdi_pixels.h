// Helpers of the GDI tests: a white surface with a DC on it, and properties of its pixels.
#pragma once

#include "gdi/surface.h"
#include "winplat_testing/pictures.h"

#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>

namespace gdi_test {

struct Canvas {
  Canvas(int w, int h) : surface(std::make_shared<winplat::gdi::Surface>(w, h)) {
    dc = winplat::gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, w, h}, nullptr);
  }
  ~Canvas() { winplat::gdi::ReleaseSurfaceDC(dc); }
  uint32_t At(int x, int y) const { return surface->Row(y)[x]; }
  // Pixels in r that differ from `paper`.
  int Ink(const RECT& r, uint32_t paper = 0xFFFFFF) const {
    int n = 0;
    for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, surface->height); ++y)
      for (LONG x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, surface->width); ++x)
        n += At(static_cast<int>(x), static_cast<int>(y)) != paper;
    return n;
  }
  int Ink() const { return Ink(RECT{0, 0, surface->width, surface->height}); }
  // The bounding box of pixels that differ from `paper` (empty when none).
  RECT Box(uint32_t paper = 0xFFFFFF) const {
    RECT box{surface->width, surface->height, 0, 0};
    for (int y = 0; y < surface->height; ++y)
      for (int x = 0; x < surface->width; ++x)
        if (At(x, y) != paper) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    if (box.right == 0) box = RECT{0, 0, 0, 0};
    return box;
  }
  void Save(const std::string& name) const {
    winplat::gdi::WriteSurfacePng(*surface, winplat::testing::TestPicturePath(name).string());
  }
  std::shared_ptr<winplat::gdi::Surface> surface;
  HDC dc = nullptr;
};


inline HFONT MakeFont(const char16_t* face, int height, int weight = FW_NORMAL,
                      BYTE charSet = DEFAULT_CHARSET, bool underline = false) {
  return CreateFontW(height, 0, 0, 0, weight, FALSE, underline, FALSE, charSet, 0, 0, 0, 0, face);
}

}  // namespace gdi_test
