// The sample preview's steps, behind PaintSamplePreview (graphics_dialogs.h). The preview
// state is process-wide and used only on the property sheet's thread.
#pragma once

#include <windows.h>

#include <array>

#include "dib_image.h"

// The sample of the last paint: null before the first paint and after a failed load.
const DibImage* SampleImage();

// The 256-entry contrast table for a = 0..100 (50 is the identity).
std::array<BYTE, 256> BuildContrastTable(int a);

// Adjusts `count` palette entries for brightness, contrast and saturation (-100..100 each,
// values outside taken as the nearest end): by ColorAdjustmentNFn when it is bound (pure
// white left as it is), else by the built-in adjustment.
void AdjustPalette(RGBQUAD* entries, LONG count, LONG brightness, LONG contrast, LONG saturation);
