// The font engine: face names resolved with fontconfig, glyphs measured and drawn with
// FreeType. Used by user-mode GDI and by the printer core. Internal to winplat.
#pragma once

#include <winplat/gdi.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace winplat::gdi {

struct FaceMetrics {
  int emPixels = 0;   // the character height
  int ascent = 0;     // pixels above the baseline of the cell
  int descent = 0;    // pixels below
  int externalLeading = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
  int weight = FW_NORMAL;
  bool italic = false;
  bool fixedPitch = false;
  int underlinePosition = 0;  // pixels below the baseline
  int underlineThickness = 1;
  std::u16string family;      // of the face that draws the text
  std::string file;
};

struct FontFace;

// The face for a logical font (its size, weight, slant and character set), with the fallback
// faces behind it for characters it lacks. Resolved fonts are shared.
std::shared_ptr<FontFace> ResolveFont(const LOGFONTW& font);
const FaceMetrics& MetricsOf(const FontFace& face);

// The advance of each character of the text in pixels (one per UTF-16 unit; the low half of
// a surrogate pair advances 0), summed into the return value.
int Measure(FontFace& face, std::u16string_view text, std::vector<int>* advances = nullptr);

// Draws the text with its baseline's left end at (x, baseline): plot gets each covered pixel
// with its coverage 1-255. Characters advance by `advances` when given (ExtTextOutW's dx),
// else by their own width. Returns the pen's advance.
int Render(FontFace& face, std::u16string_view text, int x, int baseline,
           const std::function<void(int, int, uint8_t)>& plot, const int* advances = nullptr);

// The face name a Windows face name maps to (fontconfig family), for tests and reports.
std::u16string MappedFamily(std::u16string_view windowsFace, BYTE charSet);

}  // namespace winplat::gdi
