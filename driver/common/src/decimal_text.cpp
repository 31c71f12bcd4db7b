/*
 * Converts digits with at most one point into a double, checking all characters first so that
 * `value` is written only on success. Signs and blanks are refused; an empty text gives 0.
 */
#include "decimal_text.h"

#include <limits>

namespace {

// Integers of up to this many digits convert to a double exactly.
constexpr int kExactDigits = std::numeric_limits<double>::digits10;

}  // namespace

int ParseDecimalText(const WCHAR* text, int length, double* value, int maxAfter, int maxBefore) {
  if (value == nullptr || length < 0 || (text == nullptr && length > 0)) return 0;
  int point = -1;
  for (int i = 0; i < length; ++i) {
    const WCHAR c = text[i];
    if (c == TEXT('.')) {
      if (point >= 0 || i > maxBefore || length - 1 - i > maxAfter) return 0;
      point = i;
    } else if (c < TEXT('0') || c > TEXT('9')) {
      return 0;
    }
  }
  // Without a point, a limit of 0 on either side lifts the length check.
  if (point < 0 && length > maxBefore && maxBefore != 0 && maxAfter != 0) return 0;

  const int integerEnd = point < 0 ? length : point;
  double result = 0.0;
  int significant = 0;
  for (int i = 0; i < integerEnd; ++i) {
    const int digit = text[i] - TEXT('0');
    // Leading zeros do not count towards the exact digits.
    if (significant > 0 || digit != 0) ++significant;
    if (significant > kExactDigits) return 0;
    result = result * 10 + digit;
  }
  double scale = 1.0;
  // For "12.34" this adds 3 * 0.1 and 4 * 0.01 to 12; without a point it does not run.
  for (int i = integerEnd + 1; i < length; ++i) {
    scale /= 10;
    result += (text[i] - TEXT('0')) * scale;
  }
  *value = result;
  return 1;
}
