// What TextOutW and DrawTextW share. Internal to winplat.
#pragma once

#include "gdi/dc.h"
#include "gdi/fonts.h"

#include <string_view>

namespace winplat::gdi {

FontFace& FaceOf(const DcState& state);  // the selected font, resolved on first use
std::u16string_view TextView(LPCWSTR text, int count);  // count < 0: up to the terminator
inline int CellHeight(const FaceMetrics& m) { return m.ascent + m.descent; }
// One run with its cell's top-left at (x, top), target coordinates, inside `bound` when given;
// `underlined` marks one character (DrawTextW's prefix).
int DrawRun(Canvas& canvas, const DcState& state, FontFace& face, std::u16string_view text,
            int x, int top, const RECT* bound, const int* dx, int underlined = -1);
void FillBackground(Canvas& canvas, const DcState& state, const RECT& rect);

}  // namespace winplat::gdi
