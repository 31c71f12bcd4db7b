// The "Watermarks Setting" sheet. Its content comes later.
#include "graphics_dialogs.h"

int ShowWatermarksSheet(PageParam*, HWND) { return 0; }
