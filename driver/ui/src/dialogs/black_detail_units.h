// Lengths of the black detail dialog in the sheet's unit: dots at a resolution shown and read
// as thousandths of an inch or a millimetre ("%d.%03d"), or as dots.
#pragma once

#include <windows.h>

#include <cstddef>

inline constexpr SHORT kUnitInch = 0;
inline constexpr SHORT kUnitMm = 1;
inline constexpr SHORT kUnitPixel = 2;

// Thousandths of the unit for `dots` at `dpi`, rounded half up (inch or mm; any unit other
// than mm and pixels counts as inch).
long long DotsToThousandths(SHORT unit, long long dots, int dpi);
// Dots at `dpi` for thousandths of the unit, rounded half up.
long long ThousandthsToDots(SHORT unit, long long thousandths, int dpi);

// Writes `dots` as the unit shows it.
void FormatLength(WCHAR* text, size_t chars, SHORT unit, long long dots, int dpi);

// Writes the range label "(low-high)" of a position (low 0 dots) or of a size (low one dot,
// in inch and mm 1000 / dpi or 25400 / dpi thousandths).
enum class RangeKind { Position, Size };
void FormatRange(WCHAR* text, size_t chars, SHORT unit, RangeKind kind, long long highDots,
                 int dpi);

// Reads a length typed in the unit: pixels as an unsigned integer, inch and mm as digits with
// at most one point, of which the first three decimals count. False for an empty text or any
// other character; *dots then is left alone.
bool ReadLength(const WCHAR* text, SHORT unit, int dpi, long long* dots);
