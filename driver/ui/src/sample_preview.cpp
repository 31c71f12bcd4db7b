// The sample preview of the "Graphics" pages. Its content comes later.
#include "graphics_dialogs.h"

int PaintSamplePreview(HWND, HDC, const SampleAdjust&, int, const DRAWITEMSTRUCT*) { return 1; }
