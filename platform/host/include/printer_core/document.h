// What the printer core stand-in prints: documents of pages, each a list of objects in the
// pixels of the printable surface, drawn in order through the device's drawing functions.
#pragma once

#include <winddi.h>

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace printer_core {

// Colours are device colours, 0x00RRGGBB.
struct Image {
  LONG width = 0;
  LONG height = 0;
  int bitsPerPixel = 24;                   // 24 (B, G, R a pixel) or 1 (first pixel in the top bit)
  std::vector<BYTE> bits;                  // rows top first, each Stride() bytes
  ULONG colors[2] = {0x000000, 0xFFFFFF};  // 1 bit: the colours of 0 and 1

  LONG Stride() const { return ((width * bitsPerPixel + 31) / 32) * 4; }
  // A white 24-bit image.
  static Image Blank(LONG width, LONG height);
  void SetPixel(LONG x, LONG y, ULONG color);
};

// The widest and tallest image the core draws, in pixels.
inline constexpr LONG kMaxImageSide = 8192;

// Reads a PNG file into a 24-bit image (alpha over white). Null on failure, with a message
// that begins with the file's name and says what is wrong, as a user reads it: "X is a
// folder", "X is empty", "X is not a PNG image", "X is cut off (truncated)", "X is W x H
// pixels; images up to 8192 x 8192 are printed" (the size from its header), "X is a damaged
// PNG image: <libpng's text>", or "X cannot be read: <the system's reason>".
std::optional<Image> ReadPng(const std::filesystem::path& file, std::string* error);

// Drawn with DrvCopyBits when `dest` has the image's size, DrvStretchBlt otherwise, and
// DrvTransparentBlt when a transparent colour (a 24-bit colour, or a 1-bit index) is given.
struct ImageObject {
  Image image;
  RECTL dest;
  std::optional<ULONG> transparent;
};

// An advance that lays a text out as its face sets it: each character at its own width.
inline constexpr LONG kFaceAdvances = 0;

// DrvTextOut: one glyph cell for each character that is not a blank, `advance` apart. With a
// face each character is drawn in its cell in that face at a cell height of glyph.cy;
// without one the cell is filled. With a face and kFaceAdvances each character is drawn where
// the ones before it end, by the face's own advances (glyph.cx is then unused).
struct TextObject {
  POINTL origin;  // top-left of the first glyph
  std::u16string text;
  ULONG color = 0;
  SIZEL glyph = {20, 32};
  LONG advance = 24;
  std::u16string face;  // a Windows face name, e.g. u"Arial"
  LONG weight = 700;
};

// DrvBitBlt with a solid brush.
struct RectObject {
  RECTL rect;
  ULONG color = 0;
};

// DrvLineTo for a width of 1, DrvStrokePath for wider lines.
struct LineObject {
  POINTL from;
  POINTL to;
  ULONG color = 0;
  LONG width = 1;
};

// DrvFillPath, or DrvStrokeAndFillPath with an outline colour.
struct PolygonObject {
  std::vector<POINTL> points;
  ULONG fill = 0;
  std::optional<ULONG> outline;
};

using PageObject = std::variant<ImageObject, TextObject, RectObject, LineObject, PolygonObject>;

struct Page {
  std::vector<PageObject> objects;
};

struct Document {
  std::u16string name = u"Card";
  SIZEL pageSize = {1324, 2112};  // the printable surface in dots
  std::vector<Page> pages;
};

// The object's bounds on the page, exclusive at right and bottom.
RECTL BoundsOf(const PageObject& object);

}  // namespace printer_core
