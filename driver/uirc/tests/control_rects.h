// Where a control sits in its dialog, in the dialog's client pixels.
#pragma once

#include <windows.h>

inline RECT RectInDialog(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}
