// Placeholder for the surface DCs until the DC table lands.
#include "gdi/surface.h"

namespace winplat::gdi {

HDC CreateSurfaceDC(std::shared_ptr<Surface>, POINT, const RECT&, HWND) { return nullptr; }
HWND WindowOfDC(HDC) { return nullptr; }
bool ReleaseSurfaceDC(HDC) { return false; }
bool WriteSurfacePng(const Surface&, const std::string&) { return false; }
HFONT DefaultGuiFont() { return nullptr; }

}  // namespace winplat::gdi
