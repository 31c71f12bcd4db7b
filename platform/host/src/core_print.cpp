// Drawing a page's objects into the band and printing a whole document.
#include "core_objects.h"
#include "gdi/engine_brush.h"
#include "printer_core/printer_core.h"
#include "text_layout.h"

#include <winspool.h>

namespace printer_core {
namespace {

// Both bytes are 0xF0, so the brush alone decides the result whether or not a mask is used.
constexpr ROP4 kPatCopy = 0xF0F0;
// The same copy mix for foreground (low byte) and background (high byte): the brush colour
// replaces what is there.
constexpr MIX kCopyPen = 0x0D0D;
// Stretch mode in which rows and columns are dropped or repeated, with no blending of colours.
constexpr ULONG kColorOnColor = 3;

// Moves a rectangle from page to band coordinates. Only y changes: with the band's top at 200, dy
// is -200 and a top of 250 becomes 50.
RECTL Offset(const RECTL& rect, LONG dy) {
  return {rect.left, rect.top + dy, rect.right, rect.bottom + dy};
}

// An image as a source surface, with the translation of its pixel values.
struct SourceImage {
  // The surface points into the Image's pixels and the translation into this object's own table.
  // The Image must therefore outlive it, and a copy would still point at the first object's table.
  SURFOBJ surface{};
  XLATEOBJ xlate{};
  ULONG table[2];

  explicit SourceImage(const Image& image) : table{image.colors[0], image.colors[1]} {
    surface.sizlBitmap = {image.width, image.height};
    surface.pvBits = surface.pvScan0 = const_cast<BYTE*>(image.bits.data());
    surface.cjBits = static_cast<ULONG>(image.bits.size());
    surface.lDelta = image.Stride();
    // Any depth other than 1 is taken as 24 bits a pixel.
    surface.iBitmapFormat = image.bitsPerPixel == 1 ? BMF_1BPP : BMF_24BPP;
    surface.fjBitmap = BMF_TOPDOWN;
    // A 1-bit pixel is an index: 0 and 1 are looked up as colors[0] and colors[1]. 24-bit pixels
    // already hold their colour and pass unchanged.
    if (image.bitsPerPixel == 1) {
      xlate.flXlate = XO_TABLE;
      xlate.cEntries = 2;
      xlate.pulXlate = table;
    } else {
      xlate.flXlate = XO_TRIVIAL;
    }
  }
};

// Makes a path of one polygon, shifted to the band before it is scaled to 28.4: y 10 with dy -4
// becomes 6, stored as 96.
CorePath PathOf(const std::vector<POINTL>& points, LONG dy) {
  CorePath path;
  std::vector<POINTFIX> polygon;
  for (const POINTL& point : points) polygon.push_back({ToFix(point.x), ToFix(point.y + dy)});
  path.polygons.push_back(std::move(polygon));
  path.object.cCurves = 1;
  return path;
}

}  // namespace

// Draws one object into the current band by picking the driver call that fits its type, and
// returns that call's result. Print passes each object again for every band, so everything here is
// worked out afresh from bandTop_.
BOOL CoreDevice::Draw(const PageObject& object) {
  const LONG dy = -bandTop_;
  const RECTL band = {0, 0, surface_.sizlBitmap.cx, surface_.sizlBitmap.cy};
  CLIPOBJ clip = {.iDComplexity = DC_RECT};
  {
    // The clip is the part of the object inside the band. When nothing is left the object belongs
    // to other bands, which counts as success. This test also stops objects with empty bounds,
    // such as a polygon without points.
    const RECTL bounds = Offset(BoundsOf(object), dy);
    clip.rclBounds = {std::max(bounds.left, band.left), std::max(bounds.top, band.top),
                      std::min(bounds.right, band.right), std::min(bounds.bottom, band.bottom)};
    if (clip.rclBounds.left >= clip.rclBounds.right || clip.rclBounds.top >= clip.rclBounds.bottom)
      return TRUE;
  }
  SURFOBJ* target = &surface_;
  // The brush origin moves with the page, so a pattern continues across a band's edge instead of
  // starting again at each band's top.
  POINTL brushOrigin = {0, dy};
  XFORMOBJ xform = {};

  if (const auto* image = std::get_if<ImageObject>(&object)) {
    SourceImage source(image->image);
    RECTL dest = Offset(image->dest, dy);
    RECTL whole = {0, 0, image->image.width, image->image.height};
    // Tested before the size, since a plain copy or stretch would paint the pixels of the
    // transparent colour too.
    if (image->transparent) {
      return Call<PFN_DrvTransparentBlt>(INDEX_DrvTransparentBlt)(
          target, &source.surface, &clip, &source.xlate, &dest, &whole, *image->transparent, 0);
    }
    // An image drawn at its own size, say 100 x 50 into 100 x 50, is copied pixel for pixel; any
    // other size is stretched.
    if (dest.right - dest.left == whole.right && dest.bottom - dest.top == whole.bottom) {
      POINTL origin = {0, 0};
      return Call<PFN_DrvCopyBits>(INDEX_DrvCopyBits)(target, &source.surface, &clip, &source.xlate,
                                                      &dest, &origin);
    }
    return Call<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt)(target, &source.surface, nullptr, &clip,
                                                        &source.xlate, nullptr, nullptr, &dest,
                                                        &whole, nullptr, kColorOnColor);
  }
  if (const auto* text = std::get_if<TextObject>(&object)) {
    const TextLayout layout = LayOutText(*text);
    CoreString string;
    string.glyph = text->glyph;
    string.face = layout.face;
    string.faceAdvances = layout.faceAdvances;
    // Spaces get no glyph, but i still counts them, keeping lefts[i] in step with the text: "A B"
    // gives two glyphs, placed at lefts[0] and lefts[2].
    for (size_t i = 0; i < text->text.size(); ++i) {
      if (text->text[i] == u' ') continue;
      string.glyphs.push_back({.hg = text->text[i], .ptl = {layout.lefts[i], text->origin.y + dy}});
    }
    // Set only after the loop, because push_back can move the glyph array that pgp points to.
    string.object.cGlyphs = static_cast<ULONG>(string.glyphs.size());
    string.object.pgp = string.glyphs.data();
    string.object.rclBkGround = Offset(layout.bounds, dy);
    winplat::EngineBrush fore(text->color);
    // The font object stays blank; the drawing function finds the face in the CoreString around
    // the STROBJ.
    FONTOBJ font = {};
    // No opaque rectangle or brush is given, so the background behind the text is left as it is.
    return Call<PFN_DrvTextOut>(INDEX_DrvTextOut)(target, &string.object, &font, &clip, nullptr,
                                                  nullptr, fore.Object(), nullptr, &brushOrigin,
                                                  kCopyPen);
  }
  if (const auto* rect = std::get_if<RectObject>(&object)) {
    winplat::EngineBrush brush(rect->color);
    RECTL dest = Offset(rect->rect, dy);
    // Source, mask and translation can be null because kPatCopy uses the brush alone.
    return Call<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(target, nullptr, nullptr, &clip, nullptr, &dest,
                                                nullptr, nullptr, brush.Object(), &brushOrigin,
                                                kPatCopy);
  }
  if (const auto* line = std::get_if<LineObject>(&object)) {
    winplat::EngineBrush brush(line->color);
    // Lines of width 1 or less go out as thin lines, with ends in whole pixels and not in 28.4.
    if (line->width <= 1) {
      RECTL bounds = clip.rclBounds;
      return Call<PFN_DrvLineTo>(INDEX_DrvLineTo)(target, &clip, brush.Object(), line->from.x,
                                                  line->from.y + dy, line->to.x, line->to.y + dy,
                                                  &bounds, kCopyPen);
    }
    // A wider line is stroked as a two-point path. LA_GEOMETRIC makes the width a float, read from
    // elWidth.e.
    CorePath path = PathOf({line->from, line->to}, dy);
    LINEATTRS attributes = {.fl = LA_GEOMETRIC};
    attributes.elWidth.e = static_cast<FLOAT>(line->width);
    return Call<PFN_DrvStrokePath>(INDEX_DrvStrokePath)(
        target, &path.object, &clip, &xform, brush.Object(), &brushOrigin, &attributes, kCopyPen);
  }
  const auto& polygon = std::get<PolygonObject>(object);
  CorePath path = PathOf(polygon.points, dy);
  winplat::EngineBrush fill(polygon.fill);
  // In alternate mode, areas that the polygon encloses twice stay unfilled.
  if (!polygon.outline) {
    return Call<PFN_DrvFillPath>(INDEX_DrvFillPath)(target, &path.object, &clip, fill.Object(),
                                                    &brushOrigin, kCopyPen, FP_ALTERNATEMODE);
  }
  winplat::EngineBrush outline(*polygon.outline);
  // Without LA_GEOMETRIC the outline is cosmetic, so its width of one pixel goes in the integer
  // member elWidth.l.
  LINEATTRS attributes = {};
  attributes.elWidth.l = 1;
  return Call<PFN_DrvStrokeAndFillPath>(INDEX_DrvStrokeAndFillPath)(
      target, &path.object, &clip, &xform, outline.Object(), &attributes, fill.Object(),
      &brushOrigin, kCopyPen, FP_ALTERNATEMODE);
}

// Runs the job in the order the driver expects: document, then for each page its start, bands and
// sending, then the end. A failed driver call ends the job and is named in failedCall; a failed
// drawing is only counted.
PrintResult Print(PrinterCore& core, const Document& document, const JobOptions& options,
                  PageObserver* observer) {
  PrintResult result;
  CoreDevice device(core, options, document.pageSize);
  if (!device.Enabled()) {
    result.failedCall = "EnablePDEV";
    return result;
  }
  const HANDLE printer = device.Devobj().hPrinter;
  // A copy of the name that can be modified, as both StartDocPrinterW and DrvStartDoc take
  // non-const pointers.
  std::u16string name = document.name;
  DOC_INFO_1W info = {.pDocName = name.data()};
  result.jobId = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
  // No job exists yet, so this returns without the AbortPrinter that later failures need.
  if (result.jobId == 0) {
    result.failedCall = "StartDocPrinterW";
    return result;
  }
  // Gives up the started job. The result keeps its jobId and the drawings counted so far.
  auto fail = [&](const char* call) {
    AbortPrinter(printer);
    result.failedCall = call;
    return result;
  };

  SURFOBJ* surface = device.Surface();
  if (!device.Call<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(surface, name.data(), result.jobId))
    return fail("DrvStartDoc");
  for (size_t i = 0; i < document.pages.size(); ++i) {
    const Page& page = document.pages[i];
    // Set before DrvStartPage and cleared after the page is sent, so the device knows the page
    // during all of its driver calls.
    device.SetCurrentPage(&page);
    StartPagePrinter(printer);
    if (!device.Call<PFN_DrvStartPage>(INDEX_DrvStartPage)(surface)) return fail("DrvStartPage");
    POINTL band = {};
    if (!device.Call<PFN_DrvStartBanding>(INDEX_DrvStartBanding)(surface, &band))
      return fail("DrvStartBanding");
    // The driver ends the page by setting band.x to -1. Until then the whole object list is
    // replayed, so an object that fails in three bands adds three to failedDrawings.
    while (band.x != -1) {
      for (const PageObject& object : page.objects)
        if (!device.Draw(object)) ++result.failedDrawings;
      if (!device.Call<PFN_DrvNextBand>(INDEX_DrvNextBand)(surface, &band))
        return fail("DrvNextBand");
    }
    if (!device.Call<PFN_DrvSendPage>(INDEX_DrvSendPage)(surface)) return fail("DrvSendPage");
    EndPagePrinter(printer);
    device.SetCurrentPage(nullptr);
    // Observers count pages from 1 and are called once the page has been sent and is no longer
    // current.
    if (observer != nullptr) observer->PageSent(device, static_cast<int>(i + 1));
  }
  if (!device.Call<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(surface, 0)) return fail("DrvEndDoc");
  EndDocPrinter(printer);
  result.ok = true;
  return result;
}

}  // namespace printer_core
