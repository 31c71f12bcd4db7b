/*
 * Turns a text object into one left edge for each character and a box around the whole, using
 * either a fixed advance or the widths measured from the resolved face.
 */
#include "text_layout.h"

#include <algorithm>

namespace printer_core {

TextLayout LayOutText(const TextObject& text) {
  TextLayout layout;
  if (!text.face.empty()) {
    LOGFONTW log{};
    log.lfHeight = text.glyph.cy;
    log.lfWeight = text.weight;
    // Stops one short of LF_FACESIZE, so a long name is cut and the zeroed log still ends it.
    for (size_t i = 0; i < text.face.size() && i + 1 < LF_FACESIZE; ++i)
      log.lfFaceName[i] = text.face[i];
    layout.face = winplat::gdi::ResolveFont(log);
  }
  if (text.text.empty()) return layout;
  const LONG count = static_cast<LONG>(text.text.size());
  layout.faceAdvances = text.advance == kFaceAdvances && layout.face;
  if (!layout.faceAdvances) {
    for (LONG i = 0; i < count; ++i) layout.lefts.push_back(text.origin.x + i * text.advance);
    // The last character counts its cell width, not the advance: three characters from x 100,
    // advance 20 and cx 15, end at 100 + 40 + 15 = 155.
    layout.bounds = {text.origin.x, text.origin.y,
                     text.origin.x + (count - 1) * text.advance + text.glyph.cx,
                     text.origin.y + text.glyph.cy};
    return layout;
  }
  std::vector<int> advances;
  const int width = winplat::gdi::Measure(*layout.face, text.text, &advances);
  LONG pen = text.origin.x;
  for (int advance : advances) {
    layout.lefts.push_back(pen);
    pen += advance;
  }
  // A glyph may reach a little past its advance (a slanted stroke, a descender's hook).
  const LONG overhang = std::max<LONG>(1, text.glyph.cy / 8);
  layout.bounds = {text.origin.x - overhang, text.origin.y, text.origin.x + width + overhang,
                   text.origin.y + text.glyph.cy};
  return layout;
}

}  // namespace printer_core
