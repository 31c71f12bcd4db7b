// The recursive order matrix (the ordered-dither index matrix) of side 2^n, built by expansion.
#include "screen/screen.h"

namespace screen {

OrderRow* BuildOrderMatrix(ScreeningContext* context, OrderRow* matrix, INT32 level) {
  if (!matrix || level < 1 || level > 6) return nullptr;
  if (level == 1) {
    matrix[0][0] = 0, matrix[0][1] = 2;
    matrix[1][0] = 3, matrix[1][1] = 1;
    return matrix;
  }
  BuildOrderMatrix(context, matrix, level - 1);
  ExpandOrderMatrix(context, matrix, level - 1);
  return matrix;
}

int ExpandOrderMatrix(ScreeningContext*, OrderRow* matrix, INT32 level) {
  if (!matrix || level < 0 || level > 5) return 0;
  const int side = 1 << level;
  // Each entry is read once before the top-left block is overwritten in place.
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) {
      const INT32 m = matrix[r][c] * 4;
      matrix[r][c] = m;
      matrix[r][side + c] = m + 2;
      matrix[side + r][c] = m + 3;
      matrix[side + r][side + c] = m + 1;
    }
  }
  return 1;
}

INT32 PowerOfTwo(ScreeningContext*, INT32 base, INT32 exponent) {
  // Unsigned doubling wraps instead of overflowing for large exponents.
  UINT32 value = static_cast<UINT32>(base);
  for (INT32 i = 1; i < exponent; ++i) value *= 2;
  return static_cast<INT32>(value);
}

}  // namespace screen
