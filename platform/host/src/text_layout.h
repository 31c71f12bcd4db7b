// Where the core puts the characters of a text object: in cells a fixed advance apart, or, at
// an advance of kFaceAdvances, each at the pen position the face's own advances give.
#pragma once

#include "gdi/fonts.h"
#include "printer_core/document.h"

#include <memory>
#include <vector>

namespace printer_core {

struct TextLayout {
  std::shared_ptr<winplat::gdi::FontFace> face;  // null when the object names none
  bool faceAdvances = false;  // lefts are pen positions, not cells glyph.cx wide
  std::vector<LONG> lefts;    // one for each character, blanks included
  RECTL bounds{};             // the object's box on the page; empty for an empty text
};

TextLayout LayOutText(const TextObject& text);

}  // namespace printer_core
