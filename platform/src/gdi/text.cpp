// Fonts and text: CreateFontW, TextOutW, ExtTextOutW, DrawTextW, extents and metrics.
#include "gdi/dc.h"
#include "gdi/fonts.h"
#include "gdi/text_draw.h"

#include <winplat/kernel.h>

#include <string>

namespace winplat::gdi {

// The face is resolved once and kept in the font. The font has its own mutex because the DC's lock
// does not cover a font shared by several DCs. `fontObj` must be set, and the reference is good
// only while the font lives, so callers hold the DC's lock while using it.
FontFace& FaceOf(const DcState& s) {
  Font& font = *s.fontObj;
  std::lock_guard lock(font.mutex);
  if (!font.face) font.face = ResolveFont(font.log);
  return *font.face;
}

// Null text gives an empty view whatever the count, so callers that need to refuse it must test
// for it themselves.
std::u16string_view TextView(LPCWSTR text, int count) {
  if (text == nullptr) return {};
  if (count < 0) return std::u16string_view(text);
  return std::u16string_view(text, static_cast<size_t>(count));
}



// Draws one run with its cell's top-left at (x, top) in target coordinates: text colour
// blended by coverage, inside `bound` when given. `underlined` marks one character (the
// prefix of DrawTextW) or, with -2, the whole run; the font's own underline is added.
int DrawRun(Canvas& canvas, const DcState& s, FontFace& face, std::u16string_view text, int x,
            int top, const RECT* bound, const int* dx, int underlined) {
  const FaceMetrics& m = MetricsOf(face);
  const uint32_t color = RgbOf(s.text);
  const bool mono = canvas.Mono();
  // Right and bottom edges are exclusive: a bound from 10 to 20 admits columns 10 to 19.
  auto inside = [&](int px, int py) {
    if (bound && (px < bound->left || px >= bound->right || py < bound->top || py >= bound->bottom))
      return false;
    return canvas.Visible(px, py);
  };
  // Every pixel of the run, glyph or line, passes through here, so clipping and blending are
  // decided in one place.
  auto plot = [&](int px, int py, uint8_t a) {
    if (!inside(px, py)) return;
    if (mono || a == 255) {
      // A mono target cannot blend: coverage of 128 or more sets the pixel, less leaves it alone.
      // On other targets full coverage skips the read and the blend.
      if (!mono || a >= 128) canvas.Set(px, py, color);
      return;
    }
    const uint32_t d = canvas.Get(px, py);
    uint32_t out = 0;
    // Blends blue, green and red in turn. Adding 127 rounds to the nearest value: black text at
    // coverage 128 over a channel of 255 gives (255 * 127 + 127) / 255 = 127.
    for (int shift = 0; shift <= 16; shift += 8) {
      const uint32_t sc = (color >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
      out |= ((sc * a + dc * (255u - a) + 127) / 255) << shift;
    }
    canvas.Set(px, py, out);
  };
  const int baseline = top + m.ascent;
  std::vector<int> advances;
  // Single advances serve only to place the underline of one character; when the caller gives
  // `dx`, that holds them already.
  if (!dx) Measure(face, text, &advances);
  const int total = Render(face, text, x, baseline, plot, dx);
  // Lines are plotted at full coverage, so they take the text colour and stop at the same bounds
  // as the glyphs.
  auto line = [&](int from, int to, int y0, int thickness) {
    for (int y = y0; y < y0 + thickness; ++y)
      for (int px = from; px < to; ++px) plot(px, y, 255);
  };
  const Font& font = *s.fontObj;
  const int uy = baseline + m.underlinePosition;
  if (font.log.lfUnderline || underlined == -2) line(x, x + total, uy, m.underlineThickness);
  // The strike-out sits a third of the ascent above the baseline: 4 pixels up for an ascent of 12.
  if (font.log.lfStrikeOut) line(x, x + total, baseline - m.ascent / 3, m.underlineThickness);
  // An index past the end draws nothing, and neither does -1. With advances 5, 6 and 7, index 2 is
  // underlined from x + 11 up to x + 18.
  if (underlined >= 0 && static_cast<size_t>(underlined) < text.size()) {
    int from = x;
    if (dx) for (int i = 0; i < underlined; ++i) from += dx[i];
    else for (int i = 0; i < underlined; ++i) from += advances[static_cast<size_t>(i)];
    const int to = from + (dx ? dx[underlined] : advances[static_cast<size_t>(underlined)]);
    line(from, to, uy, m.underlineThickness);
  }
  return total;
}

// Paints solid, without blending; `r` is in target coordinates, as for DrawRun.
void FillBackground(Canvas& canvas, const DcState& s, const RECT& r) {
  const uint32_t bk = RgbOf(s.background);
  canvas.Each(r, [&](int x, int y) { canvas.Set(x, y, bk); });
}

}  // namespace winplat::gdi

using namespace winplat::gdi;

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (font == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<Font>();
  object->log = *font;
  // A caller may fill the whole name array, so the last character is forced to zero and later
  // readers find an end.
  object->log.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(Insert(object));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
                  LPCWSTR faceName) {
  LOGFONTW log{};
  log.lfHeight = height;
  log.lfWidth = width;
  log.lfEscapement = escapement;
  log.lfOrientation = orientation;
  log.lfWeight = weight;
  // The flags are compared with zero before they are narrowed; a plain cast to BYTE would turn
  // 0x100 into 0.
  log.lfItalic = static_cast<BYTE>(italic != 0);
  log.lfUnderline = static_cast<BYTE>(underline != 0);
  log.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  log.lfCharSet = static_cast<BYTE>(charSet);
  log.lfOutPrecision = static_cast<BYTE>(outPrecision);
  log.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  log.lfQuality = static_cast<BYTE>(quality);
  log.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // Copies at most LF_FACESIZE - 1 characters. The structure starts zeroed, so the terminator is
  // already there, and a null name leaves it empty.
  for (int i = 0; faceName && faceName[i] != 0 && i < LF_FACESIZE - 1; ++i)
    log.lfFaceName[i] = faceName[i];
  return CreateFontIndirectW(&log);
}

BOOL GetTextMetricsW(HDC handle, LPTEXTMETRICW tm) {
  auto dc = LookupDc(handle);
  if (!dc || tm == nullptr) return FALSE;
  std::lock_guard lock(dc->mutex);
  // The figures come from the resolved face, while underline, strike-out, family and character set
  // come from the font as it was requested.
  const FaceMetrics& m = MetricsOf(FaceOf(dc->state));
  const LOGFONTW& log = dc->state.fontObj->log;
  *tm = TEXTMETRICW{};
  tm->tmAscent = m.ascent;
  tm->tmDescent = m.descent;
  tm->tmHeight = CellHeight(m);
  // What the cell has beyond the em: ascent 13 and descent 3 with an em of 13 leave 3. A cell
  // smaller than the em reports 0.
  tm->tmInternalLeading = std::max(0, tm->tmHeight - m.emPixels);
  tm->tmExternalLeading = m.externalLeading;
  tm->tmAveCharWidth = m.aveCharWidth;
  tm->tmMaxCharWidth = m.maxCharWidth;
  tm->tmWeight = m.weight;
  tm->tmDigitizedAspectX = 96;
  tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFFFC;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = static_cast<BYTE>(m.italic);
  tm->tmUnderlined = log.lfUnderline;
  tm->tmStruckOut = log.lfStrikeOut;
  // The low bit set means variable pitch, as Windows has it.
  tm->tmPitchAndFamily = static_cast<BYTE>((m.fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR |
                                           TMPF_TRUETYPE | (log.lfPitchAndFamily & 0xF0));
  // DEFAULT_CHARSET is a request and not a real character set, so a definite one is reported.
  tm->tmCharSet = log.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : log.lfCharSet;
  return TRUE;
}

// The size returned for a null buffer counts the terminator, the length returned after a copy does
// not: "Arial" gives 6 and then 5. With a count of 4 the buffer receives "Ari" and the result is
// 3.
int GetTextFaceW(HDC handle, int count, LPWSTR face) {
  auto dc = LookupDc(handle);
  if (!dc) return 0;
  std::lock_guard lock(dc->mutex);
  const std::u16string& name = MetricsOf(FaceOf(dc->state)).family;
  if (face == nullptr) return static_cast<int>(name.size()) + 1;
  if (count <= 0) return 0;
  const size_t n = std::min(name.size(), static_cast<size_t>(count - 1));
  std::copy(name.begin(), name.begin() + static_cast<ptrdiff_t>(n), face);
  face[n] = 0;
  return static_cast<int>(n);
}

BOOL GetTextExtentPoint32W(HDC handle, LPCWSTR text, int count, LPSIZE size) {
  auto dc = LookupDc(handle);
  // A negative count is refused here, since TextView would take it as "up to the terminator".
  if (!dc || size == nullptr || count < 0 || (text == nullptr && count > 0)) {
    if (dc) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(dc->mutex);
  FontFace& face = FaceOf(dc->state);
  size->cx = Measure(face, TextView(text, count));
  size->cy = CellHeight(MetricsOf(face));
  return TRUE;
}

// Measures the text once, then adds up the advances. With advances 5, 6, 7 and a maximum of 12,
// `dx` receives 5, 11, 18 and `fit` is 2.
BOOL GetTextExtentExPointW(HDC handle, LPCWSTR text, int count, int maxExtent, LPINT fit,
                           LPINT dx, LPSIZE size) {
  auto dc = LookupDc(handle);
  if (!dc || size == nullptr || count < 0 || (text == nullptr && count > 0)) return FALSE;
  std::lock_guard lock(dc->mutex);
  FontFace& face = FaceOf(dc->state);
  std::vector<int> advances;
  size->cx = Measure(face, TextView(text, count), &advances);
  size->cy = CellHeight(MetricsOf(face));
  int sum = 0, fits = 0;
  for (int i = 0; i < count; ++i) {
    sum += advances[static_cast<size_t>(i)];
    // The running sums go on past `maxExtent`; only `fit` depends on the limit.
    if (dx) dx[i] = sum;
    if (sum <= maxExtent) fits = i + 1;
  }
  if (fit) *fit = fits;
  return TRUE;
}

// Works out the width, then the cell's corner from the alignment, fills the background and draws
// the run over it. Alignment is done in logical coordinates; `canvas.X` and `canvas.Y` convert
// just before painting.
BOOL ExtTextOutW(HDC handle, int x, int y, UINT options, const RECT* rect, LPCWSTR text,
                 UINT count, const INT* dx) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  if (text == nullptr && count > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(dc->mutex);
  DcState& s = dc->state;
  Canvas canvas(*dc);
  FontFace& face = FaceOf(s);
  const FaceMetrics& m = MetricsOf(face);
  const std::u16string_view view = TextView(text, static_cast<int>(count));
  int width = 0;
  // The caller's spacing replaces the font's, here for alignment and background and again in
  // DrawRun for the glyphs.
  if (dx) for (UINT i = 0; i < count; ++i) width += dx[i];
  else width = Measure(face, view);
  const bool updateCp = (s.align & TA_UPDATECP) != 0;
  // With TA_UPDATECP the DC's current position replaces the coordinates passed in.
  if (updateCp) {
    x = s.position.x;
    y = s.position.y;
  }
  int left = x;
  // TA_CENTER contains the bit of TA_RIGHT, so both are masked and compared as one value; testing
  // TA_RIGHT alone would also match centred text.
  switch (s.align & (TA_CENTER | TA_RIGHT)) {
    case TA_CENTER: left = x - width / 2; break;
    case TA_RIGHT: left = x - width; break;
    default: break;
  }
  int top = y;
  // TA_BASELINE likewise contains the bit of TA_BOTTOM and serves as the mask for both.
  switch (s.align & TA_BASELINE) {
    case TA_BASELINE: top = y - m.ascent; break;
    case TA_BOTTOM: top = y - CellHeight(m); break;
    default: break;
  }
  RECT bound{};
  const RECT* clip = nullptr;
  if (rect) {
    bound = RECT{canvas.X(rect->left), canvas.Y(rect->top), canvas.X(rect->right), canvas.Y(rect->bottom)};
    if (options & ETO_OPAQUE) FillBackground(canvas, s, bound);
    if (options & ETO_CLIPPED) clip = &bound;
  }
  // An opaque rectangle has already been painted, so the cell is filled only when there was none.
  if (s.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE))) {
    RECT cell{canvas.X(left), canvas.Y(top), canvas.X(left + width), canvas.Y(top + CellHeight(m))};
    if (clip) cell = Intersect(cell, *clip);
    FillBackground(canvas, s, cell);
  }
  DrawRun(canvas, s, face, view, canvas.X(left), canvas.Y(top), clip, dx);
  // The position moves to the far end of the text, left for right-aligned text and right
  // otherwise. Centred text leaves it in place.
  if (updateCp && (s.align & (TA_CENTER | TA_RIGHT)) != TA_CENTER)
    s.position.x = (s.align & TA_RIGHT) ? x - width : x + width;
  return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  // Must come before the cast to UINT, which would make a negative count enormous.
  if (count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}
