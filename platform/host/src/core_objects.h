// The engine objects the core makes for a drawing call; its own drawing functions read them
// back from the DDI objects a plug-in passes on.
#pragma once

#include "gdi/fonts.h"

#include <winddi.h>

#include <memory>

#include <vector>

namespace printer_core {

// A path of closed polygons, in 28.4 fixed point.
struct CorePath {
  PATHOBJ object{};  // first: the PATHOBJ a drawing function gets is this path
  std::vector<std::vector<POINTFIX>> polygons;
};

// Text in cells of one size; each glyph's hg is its character, drawn in `face` (a box filling
// the cell when there is no face). With faceAdvances a glyph's ptl is its pen position on the
// cell's top row: the glyph is drawn from there, not centred in a cell.
struct CoreString {
  STROBJ object{};  // first: the STROBJ a drawing function gets is this string
  std::vector<GLYPHPOS> glyphs;
  SIZEL glyph{};
  std::shared_ptr<winplat::gdi::FontFace> face;
  bool faceAdvances = false;
};

inline CorePath* CorePathOf(PATHOBJ* path) {
  return reinterpret_cast<CorePath*>(path);
}
inline CoreString* CoreStringOf(STROBJ* text) {
  return reinterpret_cast<CoreString*>(text);
}

// A core function as an entry of the DRVFN table it hands the plug-in.
template <class Fn>
PFN AsPfn(Fn function) {
  return reinterpret_cast<PFN>(function);
}

inline FIX ToFix(LONG value) {
  return value * 16;
}

// The core's own functions of the driver interface, as the enable data it hands a plug-in's
// EnablePDEV. Banding and ImageProcessing are the device's (core_device.cpp).
const DRVFN* CoreDrawingFunctions(ULONG* count);

}  // namespace printer_core
