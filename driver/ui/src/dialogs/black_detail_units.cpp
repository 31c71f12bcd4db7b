/*
 * Converts lengths between dots and the text shown in the dialog's edits. Inch and mm values pass
 * through whole thousandths in both directions: formatting turns dots into thousandths and then
 * into text, reading parses thousandths and turns them into dots. Pixel values skip that step and
 * are plain integers. The functions keep no state, and the conversions need a positive dpi because
 * they divide by it or scale with it.
 */
#include "black_detail_units.h"


#include <climits>

#include "card_dialogs.h"
#include <strsafe.h>

namespace {

// Dots per inch of the unit's thousandths: 1000 for inch, 25400 for mm.
long long UnitScale(SHORT unit) {
  return unit == kUnitMm ? 25400 : 1000;
}

// numerator / denominator rounded half up, for a positive denominator.
long long RoundHalfUp(long long numerator, long long denominator) {
  // Adding half before dividing, with both sides doubled to stay in integers. 1012 dots at 300 dpi
  // in mm are 25704800 / 300 = 85682.67, which gives 85683.
  const long long twice = 2 * numerator + denominator;
  const long long wide = 2 * denominator;
  long long quotient = twice / wide;
  // Integer division cuts toward zero, so a negative quotient with a remainder goes one down: -7 /
  // 4 becomes -10 / 8 = -1 and then -2.
  if (twice % wide != 0 && twice < 0) --quotient;
  return quotient;
}

void FormatThousandths(WCHAR* text, size_t chars, long long t) {
  // The sign is written apart because the whole part can be zero: -500 has to appear as "-0.500".
  const WCHAR* sign = t < 0 ? TEXT("-") : TEXT("");
  const long long magnitude = t < 0 ? -t : t;
  StringCchPrintfW(text, chars, TEXT("%s%d.%03d"), sign, static_cast<int>(magnitude / 1000),
                   static_cast<int>(magnitude % 1000));
}

// Digits with at most one point and at least one digit, in thousandths; INT_MAX for more.
bool ReadDecimal(const WCHAR* text, long long* thousandths) {
  long long whole = 0;
  long long fraction = 0;
  // Value of the next decimal in thousandths: 100, 10, 1, then 0. Later decimals must still be
  // digits but add nothing, so "1.2345" gives 1234.
  int weight = 100;
  bool point = false;
  bool digit = false;
  for (const WCHAR* c = text; *c; ++c) {
    if (*c == '.') {
      if (point) return false;
      point = true;
      continue;
    }
    if (*c < '0' || *c > '9') return false;
    digit = true;
    if (!point) {
      whole = whole * 10 + (*c - '0');
      // Capping at each digit keeps a long entry from overflowing, here and in the multiplication
      // by 1000 below.
      if (whole > INT_MAX) whole = INT_MAX;
    } else if (weight > 0) {
      fraction += (*c - '0') * weight;
      weight /= 10;
    }
  }
  // Refuses a lone point.
  if (!digit) return false;
  const long long value = whole * 1000 + fraction;
  *thousandths = value > INT_MAX ? INT_MAX : value;
  return true;
}

}  // namespace

long long DotsToThousandths(SHORT unit, long long dots, int dpi) {
  return RoundHalfUp(dots * UnitScale(unit), dpi);
}

long long ThousandthsToDots(SHORT unit, long long thousandths, int dpi) {
  return RoundHalfUp(thousandths * dpi, UnitScale(unit));
}

void FormatLength(WCHAR* text, size_t chars, SHORT unit, long long dots, int dpi) {
  if (unit == kUnitPixel) {
    StringCchPrintfW(text, chars, TEXT("%d"), static_cast<int>(dots));
    return;
  }
  FormatThousandths(text, chars, DotsToThousandths(unit, dots, dpi));
}

void FormatRange(WCHAR* text, size_t chars, SHORT unit, RangeKind kind, long long highDots,
                 int dpi) {
  if (unit == kUnitPixel) {
    StringCchPrintfW(text, chars, TEXT("(%d-%d)"), kind == RangeKind::Size ? 1 : 0,
                     static_cast<int>(highDots));
    return;
  }
  // One dot, cut down and not rounded: at 300 dpi 25400 / 300 gives 84, shown as 0.084 mm. The
  // high end is rounded as usual.
  const long long low = kind == RangeKind::Size ? UnitScale(unit) / dpi : 0;
  WCHAR lowText[32];
  WCHAR highText[32];
  FormatThousandths(lowText, 32, low);
  FormatThousandths(highText, 32, DotsToThousandths(unit, highDots, dpi));
  StringCchPrintfW(text, chars, TEXT("(%s-%s)"), lowText, highText);
}

// Checks the syntax alone. Whether the length fits the card is for the caller to decide.
bool ReadLength(const WCHAR* text, SHORT unit, int dpi, long long* dots) {
  if (!text || !text[0]) return false;
  if (unit == kUnitPixel) {
    int value = 0;
    if (!ParseDigits(text, lstrlenW(text), &value)) return false;
    *dots = value;
    return true;
  }
  long long thousandths = 0;
  if (!ReadDecimal(text, &thousandths)) return false;
  *dots = ThousandthsToDots(unit, thousandths, dpi);
  return true;
}
