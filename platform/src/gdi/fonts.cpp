// Fonts through fontconfig and FreeType. One lock guards the library, its faces and the
// glyph cache: FreeType objects are not safe across threads.
#include "gdi/fonts.h"

#include "core/text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace winplat::gdi {
namespace {

struct Glyph {
  int advance = 0;
  int left = 0, top = 0, width = 0, rows = 0;
  std::vector<uint8_t> coverage;
};

struct Engine {
  std::mutex mutex;
  FT_Library library = nullptr;
  std::map<std::pair<std::string, int>, FT_Face> faces;
  std::map<std::tuple<FT_Face, int, unsigned, int>, Glyph> glyphs;
  std::map<std::tuple<std::u16string, int, int, bool, BYTE, int>, std::shared_ptr<FontFace>>
      fonts;
};

Engine& TheEngine() {
  static Engine* engine = [] {
    auto* e = new Engine;  // never freed: fonts may be used from static destructors
    FT_Init_FreeType(&e->library);
    FcInit();
    // fontconfig's configuration and caches are freed at exit; faces found stay open.
    std::atexit([] { FcFini(); });
    return e;
  }();
  return *engine;
}

std::u16string Lower(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return out;
}

struct Match {
  std::string file;
  int index = 0;
  int weight = FW_NORMAL;
  bool italic = false;
};

// fontconfig's best file for a family at a weight and slant.
Match FindFile(const std::u16string& family, int weight, bool italic) {
  Match m;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(ToUtf8(family).c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight <= 0 ? FW_NORMAL : weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  if (found != nullptr) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch)
      m.file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(found, FC_INDEX, 0, &m.index);
    int w = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(found, FC_WEIGHT, 0, &w);
    FcPatternGetInteger(found, FC_SLANT, 0, &slant);
    m.weight = FcWeightToOpenType(w);
    m.italic = slant != FC_SLANT_ROMAN;
    FcPatternDestroy(found);
  }
  FcPatternDestroy(pattern);
  return m;
}

FT_Face OpenFace(Engine& e, const Match& m) {
  if (m.file.empty()) return nullptr;
  auto key = std::make_pair(m.file, m.index);
  auto found = e.faces.find(key);
  if (found != e.faces.end()) return found->second;
  FT_Face face = nullptr;
  if (FT_New_Face(e.library, m.file.c_str(), m.index, &face) != 0) face = nullptr;
  e.faces.emplace(key, face);
  return face;
}

}  // namespace

struct Layer {
  FT_Face face = nullptr;
  bool embolden = false;
  bool slant = false;
};

struct FontFace {
  std::vector<Layer> layers;  // the face, then its fallbacks
  int em = 12;
  int widthPermille = 1000;  // glyphs drawn this much narrower than the face's own
  FaceMetrics metrics;
};

namespace {

// Windows' dialog faces are narrower than the stand-in and have a taller cell: 8 point text at
// 96 dpi is 13 pixels high and its letters average about 5.5 pixels. The stand-in draws them
// condensed to that width in that cell, so that the dialog base units stay Windows' (6 x 13)
// and texts laid out for them fit.
struct StandIn {
  std::u16string family;
  double widthScale = 1.0;
  double cellAscent = 0;   // em above the baseline; 0 keeps the face's own cell
  double cellDescent = 0;  // em below
};

StandIn StandInFor(std::u16string_view windowsFace, BYTE charSet) {
  static const StandIn dialog{u"Liberation Sans", 0.88, 1.0, 0.21};
  static const std::map<std::u16string, StandIn> kMap = {
      {u"", {u"Liberation Sans"}},
      {u"ms shell dlg", dialog},
      {u"ms shell dlg 2", dialog},
      {u"ms sans serif", dialog},
      {u"microsoft sans serif", dialog},
      {u"tahoma", dialog},
      {u"arial", {u"Liberation Sans"}},
      {u"segoe ui", {u"Liberation Sans"}},
      {u"system", {u"Liberation Sans"}},
      {u"helvetica", {u"Liberation Sans"}},
      {u"times new roman", {u"Liberation Serif"}},
      {u"times", {u"Liberation Serif"}},
      {u"courier new", {u"Liberation Mono"}},
      {u"courier", {u"Liberation Mono"}},
      {u"fixedsys", {u"Liberation Mono"}},
      {u"microsoft yahei", {u"Droid Sans Fallback"}},
      {u"simsun", {u"Droid Sans Fallback"}},
      {u"nsimsun", {u"Droid Sans Fallback"}},
      {u"simhei", {u"Droid Sans Fallback"}},
      {u"\u5b8b\u4f53", {u"Droid Sans Fallback"}},
      {u"\u5fae\u8f6f\u96c5\u9ed1", {u"Droid Sans Fallback"}},
  };
  const std::u16string key = Lower(windowsFace);
  auto found = kMap.find(key);
  if (charSet == GB2312_CHARSET || charSet == CHINESEBIG5_CHARSET) {
    if (found == kMap.end() || found->second.family == u"Liberation Sans")
      return {u"Droid Sans Fallback"};
  }
  if (found != kMap.end()) return found->second;
  return {std::u16string(windowsFace)};
}

}  // namespace

std::u16string MappedFamily(std::u16string_view windowsFace, BYTE charSet) {
  return StandInFor(windowsFace, charSet).family;
}

std::shared_ptr<FontFace> ResolveFont(const LOGFONTW& font) {
  Engine& e = TheEngine();
  std::u16string name;
  for (int i = 0; i < LF_FACESIZE && font.lfFaceName[i] != 0; ++i) name += font.lfFaceName[i];
  const StandIn standIn = StandInFor(name, font.lfCharSet);
  const std::u16string& family = standIn.family;
  const int weight = font.lfWeight == 0 ? FW_NORMAL : font.lfWeight;
  const bool italic = font.lfItalic != 0;
  std::lock_guard lock(e.mutex);
  const int widthPermille = static_cast<int>(std::lround(standIn.widthScale * 1000));
  auto key = std::make_tuple(family, static_cast<int>(font.lfHeight), weight, italic,
                             font.lfCharSet, widthPermille);
  if (auto found = e.fonts.find(key); found != e.fonts.end()) return found->second;

  auto result = std::make_shared<FontFace>();
  result->widthPermille = widthPermille;
  std::vector<std::u16string> chain = {family, u"DejaVu Sans", u"Droid Sans Fallback"};
  if (family == u"Droid Sans Fallback") chain = {family, u"DejaVu Sans"};
  for (const auto& f : chain) {
    Match m = FindFile(f, weight, italic);
    FT_Face face = OpenFace(e, m);
    if (face == nullptr) continue;
    bool duplicate = false;
    for (const Layer& l : result->layers) duplicate |= l.face == face;
    if (duplicate) continue;
    result->layers.push_back({face, weight >= FW_SEMIBOLD && m.weight < FW_SEMIBOLD,
                              italic && !m.italic});
    if (result->layers.size() == 1) {
      result->metrics.family = ToUtf16(face->family_name ? face->family_name : "");
      result->metrics.file = m.file;
    }
  }
  FaceMetrics& fm = result->metrics;
  fm.weight = weight;
  fm.italic = italic;
  if (result->layers.empty()) {
    fm.emPixels = result->em;
    fm.ascent = result->em;
    fm.descent = result->em / 4;
    fm.aveCharWidth = result->em / 2;
    fm.maxCharWidth = result->em;
    e.fonts.emplace(key, result);
    return result;
  }
  FT_Face face = result->layers.front().face;
  const double upem = face->units_per_EM ? face->units_per_EM : 2048;
  double winAscent = face->ascender, winDescent = -face->descender;
  double avg = upem / 2;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      winAscent = os2->usWinAscent;
      winDescent = os2->usWinDescent;
    }
    if (os2->xAvgCharWidth > 0) avg = os2->xAvgCharWidth;
  }
  if (standIn.cellAscent > 0) {
    winAscent = standIn.cellAscent * upem;
    winDescent = standIn.cellDescent * upem;
  }
  // Negative heights are the character height, positive ones the cell's.
  double em = 16.0 * upem / (winAscent + winDescent);
  if (font.lfHeight < 0) em = -static_cast<double>(font.lfHeight);
  else if (font.lfHeight > 0) em = font.lfHeight * upem / (winAscent + winDescent);
  result->em = std::max(1, static_cast<int>(std::lround(em)));
  fm.emPixels = result->em;
  const double scale = em / upem;
  fm.ascent = static_cast<int>(std::lround(winAscent * scale));
  fm.descent = static_cast<int>(std::lround(winDescent * scale));
  if (font.lfHeight > 0) {  // the cell is exactly the height asked for
    fm.descent = font.lfHeight - fm.ascent;
  }
  const double lineGap = face->height - (face->ascender - face->descender);
  fm.externalLeading = std::max(0, static_cast<int>(std::lround(
      (face->ascender - face->descender + lineGap - winAscent - winDescent) * scale)));
  const double xScale = scale * standIn.widthScale;
  fm.aveCharWidth = std::max(1, static_cast<int>(std::lround(avg * xScale)));
  fm.maxCharWidth =
      std::max(1, static_cast<int>(std::lround(face->max_advance_width * xScale)));
  fm.fixedPitch = FT_IS_FIXED_WIDTH(face);
  fm.underlinePosition = std::max(1, static_cast<int>(std::lround(-face->underline_position * scale)));
  fm.underlineThickness = std::max(1, static_cast<int>(std::lround(face->underline_thickness * scale)));
  if (weight >= FW_SEMIBOLD) fm.underlineThickness = std::max(fm.underlineThickness, em > 14 ? 2 : 1);
  e.fonts.emplace(key, result);
  return result;
}

const FaceMetrics& MetricsOf(const FontFace& face) { return face.metrics; }

namespace {

char32_t Decode(std::u16string_view text, size_t& i) {
  char32_t c = text[i];
  if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
      text[i + 1] < 0xE000) {
    c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    ++i;
  }
  return c;
}

const Glyph& GlyphFor(Engine& e, FontFace& font, char32_t c) {
  const Layer* layer = nullptr;
  unsigned index = 0;
  for (const Layer& l : font.layers) {
    index = FT_Get_Char_Index(l.face, c);
    if (index != 0) {
      layer = &l;
      break;
    }
  }
  if (layer == nullptr) {
    layer = &font.layers.front();
    index = 0;
  }
  const int style = (layer->embolden ? 1 : 0) | (layer->slant ? 2 : 0);
  auto key = std::make_tuple(layer->face, font.em * 4 + style, index, font.widthPermille);
  if (auto found = e.glyphs.find(key); found != e.glyphs.end()) return found->second;
  Glyph g;
  FT_Face face = layer->face;
  // 26.6 sizes at 72 dpi are pixels.
  FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(font.em) * font.widthPermille * 64 / 1000,
                   static_cast<FT_F26Dot6>(font.em) * 64, 72, 72);
  if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) == 0) {
    FT_GlyphSlot slot = face->glyph;
    FT_Pos extra = 0;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (layer->slant) {
        FT_Matrix shear{0x10000, 0x5800, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
      }
      if (layer->embolden) {
        extra = std::max<FT_Pos>(64, font.em * 64 / 24);
        FT_Outline_Embolden(&slot->outline, extra);
      }
    }
    g.advance = static_cast<int>((slot->advance.x + extra + 32) >> 6);
    if (c == U' ' || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bm = slot->bitmap;
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.width = static_cast<int>(bm.width);
      g.rows = static_cast<int>(bm.rows);
      g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows));
      for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x)
          g.coverage[static_cast<size_t>(y * g.width + x)] =
              bm.buffer[static_cast<ptrdiff_t>(y) * bm.pitch + x];
    }
  }
  return e.glyphs.emplace(key, std::move(g)).first->second;
}

}  // namespace

int Measure(FontFace& font, std::u16string_view text, std::vector<int>* advances) {
  Engine& e = TheEngine();
  std::lock_guard lock(e.mutex);
  if (advances) advances->assign(text.size(), 0);
  int total = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t first = i;
    const char32_t c = Decode(text, i);
    const int advance = font.layers.empty() ? font.em / 2 : GlyphFor(e, font, c).advance;
    if (advances) (*advances)[first] = advance;
    total += advance;
  }
  return total;
}

int Render(FontFace& font, std::u16string_view text, int x, int baseline,
           const std::function<void(int, int, uint8_t)>& plot, const int* advances) {
  Engine& e = TheEngine();
  std::lock_guard lock(e.mutex);
  int pen = x;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t first = i;
    const char32_t c = Decode(text, i);
    if (font.layers.empty()) {
      pen += advances ? advances[first] : font.em / 2;
      continue;
    }
    const Glyph& g = GlyphFor(e, font, c);
    for (int row = 0; row < g.rows; ++row)
      for (int col = 0; col < g.width; ++col) {
        const uint8_t v = g.coverage[static_cast<size_t>(row * g.width + col)];
        if (v != 0) plot(pen + g.left + col, baseline - g.top + row, v);
      }
    pen += advances ? advances[first] + (i > first ? advances[i] : 0) : g.advance;
  }
  return pen - x;
}

}  // namespace winplat::gdi
