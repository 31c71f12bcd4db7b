// The content of the special panels (heat seal, fluorescent, interval, silver) as page-sized
// 8-bit planes, and the side's non-print mask: the area of a magnetic stripe, of a chip contact
// or of a user's bitmap, in which nothing is printed.
#pragma once

#include <windows.h>

#include <vector>

#include "job/job_record.h"

// The non-print mask covers a card at 600 dots per inch, 1276 x 2022 dots, centred with 24 dots
// to its left and 45 above. 255 marks a dot not to print.
inline constexpr UINT32 kMaskWidth = 1324;
inline constexpr UINT32 kMaskHeight = 2112;
inline constexpr size_t kMaskBytes = size_t{kMaskWidth} * kMaskHeight;

// Draws the non-print mask of `side` into `mask` (resized to kMaskBytes). false when the side
// has none: the mask is off, user-defined without a path, of an unknown type, or its memory
// cannot be had. A user-defined mask whose file cannot be read masks nothing.
bool BuildNonPrintMask(CRibbon& job, const SideSettings& side, std::vector<BYTE>& mask);

enum class SpecialPlane {
  Absent,  // the layer prints nothing on this page
  Built,   // `plane` holds LineWidth x LineCount bytes
  Failed,  // the layer cannot be built: the strip is refused
};

// The plane of layer kLayerH..kLayerF for the job's current page: the image that the
// document's companion data names for the page and layer, halftoned by the layer's method, or
// else what the layer's coverage mode gives (none, a fill, a bitmap, the non-print mask: `mask`
// from BuildNonPrintMask, null when the side has none).
SpecialPlane BuildSpecialPanelPlane(CRibbon& job, int layer, const SideSettings& side,
                                    const BYTE* mask, std::vector<BYTE>& plane);
