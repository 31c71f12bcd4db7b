// Reading a decimal number typed into a length field.
#pragma once

#include <windows.h>

// Reads length characters of digits with at most one '.' into *value: 1, or 0 for another
// character, a second point, more than maxAfter digits after the point, more than maxBefore
// digits before it (without a point only when both limits are non-zero), or more digits
// before the point than a double holds exactly. An empty text is 0.0. *value is written only
// on success.
int ParseDecimalText(const WCHAR* text, int length, double* value, int maxAfter, int maxBefore);
