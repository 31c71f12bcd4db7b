/*
 * Fills the plane of one special layer for the current page. A companion image takes precedence
 * over the coverage mode and is the only source that is halftoned; without one, the mode picks a
 * fill, a bitmap, the mask or nothing. ValueMap reduces both kinds of image to 0 or the layer's
 * Value. The bitmap reader and the dots buffer belong to the job and are reused from call to call.
 */
#include <algorithm>
#include <new>
#include <string>

#include "halftone/halftoner.h"
#include "layer_panels/companion_image.h"
#include "layer_panels/path_field.h"
#include "layer_panels/layer_panels.h"
#include <wide_string.h>

namespace {

enum CoverageMode : SHORT {
  kCoverNone = 0,
  kCoverAll = 1,
  kCoverBitmap = 2,
  kCoverNonPrintMask = 3,
  kCoverCompanionOnly = 4,
};

// Where the layer prints, by whether an image byte is 0 or not: CoverageColor 0 prints where
// the image is 0, any other value where it is not.
struct ValueMap {
  // Indexed by whether the image byte is non-zero. With Value 200, CoverageColor 0 gives {200, 0}
  // and any other gives {0, 200}. Dots the image does not cover are 0 too, so CoverageColor 0
  // prints around a small image.
  BYTE entry[2];
  explicit ValueMap(const LayerSettings& layer)
      : entry{layer.CoverageColor == 0 ? layer.Value : BYTE{0},
              layer.CoverageColor == 0 ? BYTE{0} : layer.Value} {}
  BYTE operator()(BYTE image) const { return entry[image != 0]; }
};

// Overwrites every byte, so nothing of an earlier plane survives in a reused vector.
bool Assign(std::vector<BYTE>& plane, size_t bytes, BYTE value) {
  try {
    plane.assign(bytes, value);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

SpecialPlane BuildSpecialPanelPlane(CRibbon& job, int layer, const SideSettings& side,
                                    const BYTE* mask, std::vector<BYTE>& plane) {
  if (layer < 0 || layer >= kLayerCount) return SpecialPlane::Failed;
  const LayerSettings& settings = side.Layers[layer];
  const ValueMap map(settings);
  SeparationBuffers& buffers = job.Separation;
  const UINT32 width = job.LineWidth, lines = job.LineCount;
  const size_t bytes = size_t{width} * lines;

  WideString companion;
  if (FindCompanionImage(job, layer, companion)) {
    if (!Assign(plane, bytes, 0) || !Assign(buffers.dots, bytes, 0)) return SpecialPlane::Failed;
    buffers.reader.ReadFile(companion.c_str(), plane.data(), width, lines, job.Page.Mirror != 0);
    // The image plane's rows are LineWidth long, so that is its source width too.
    Halftoner().Halftone(static_cast<INT32>(settings.HalftoneMethod), plane.data(),
                         buffers.dots.data(), lines, width, width);
    std::transform(buffers.dots.begin(), buffers.dots.begin() + bytes, plane.begin(), map);
    return SpecialPlane::Built;
  }

  switch (settings.CoverageMode) {
    case kCoverNone:
      return SpecialPlane::Absent;
    case kCoverAll:
      return Assign(plane, bytes, settings.Value) ? SpecialPlane::Built : SpecialPlane::Failed;
    case kCoverBitmap: {
      const PathField path(settings.ImagePath);
      // Without a path, layer H is filled completely, while the other layers are left out.
      if (path.Empty()) {
        if (layer != kLayerH) return SpecialPlane::Absent;
        return Assign(plane, bytes, settings.Value) ? SpecialPlane::Built : SpecialPlane::Failed;
      }
      if (!Assign(plane, bytes, 0)) return SpecialPlane::Failed;
      // The result is not checked: if nothing could be read, the plane stays 0, which the map
      // turns into a full fill for CoverageColor 0 and a blank plane otherwise.
      buffers.reader.ReadFile(path.Get(), plane.data(), width, lines, job.Page.Mirror != 0);
      std::transform(plane.begin(), plane.end(), plane.begin(), map);
      return SpecialPlane::Built;
    }
    case kCoverNonPrintMask: {
      if (!Assign(plane, bytes, 0)) return SpecialPlane::Failed;
      if (mask == nullptr) return SpecialPlane::Built;
      // Dot (x, y) of the plane is dot (x, y) of the mask, on a page of any width.
      const UINT32 cols = std::min(width, kMaskWidth), rows = std::min(lines, kMaskHeight);
      // The row strides differ, so rows are copied singly: a page 1000 dots wide takes the first
      // 1000 of each 1324 mask bytes, and a wider one keeps zeros on the right. The mask's bytes
      // are copied as they are, without the layer's Value.
      for (UINT32 y = 0; y < rows; ++y) {
        const BYTE* from = mask + size_t{y} * kMaskWidth;
        std::copy(from, from + cols, plane.data() + size_t{y} * width);
      }
      return SpecialPlane::Built;
    }
    // Reached only when no companion image was found, so this mode has nothing to print from.
    case kCoverCompanionOnly:
    default:
      return SpecialPlane::Failed;
  }
}
