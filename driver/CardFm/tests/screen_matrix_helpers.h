// Helpers of the screen library's tests: matrices read back from the providers and the
// resources, and the checks of their stated properties.
#pragma once

#include "screen/screen.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

namespace screen_test {

// A square matrix read back from a provider or a resource.
struct Matrix {
  int width = 0;
  int height = 0;
  int maximum = 0;
  std::vector<BYTE> values;

  int At(int x, int y) const {
    const int cx = ((x % width) + width) % width;
    const int cy = ((y % height) + height) % height;
    return values[static_cast<size_t>(cy) * width + cx];
  }
  std::vector<int> Row(int y, int count) const {
    std::vector<int> row;
    for (int x = 0; x < count; ++x) row.push_back(At(x, y));
    return row;
  }
  int Min() const { return *std::min_element(values.begin(), values.end()); }
  int Max() const { return *std::max_element(values.begin(), values.end()); }
  int Distinct() const {
    return static_cast<int>(std::set<BYTE>(values.begin(), values.end()).size());
  }
};

using Provider = int (*)(screen::ScreeningContext*, INT32, INT32, BYTE**, INT32, INT32*, INT32*,
                         INT32*);

// Calls a provider with a null holder and takes the matrix over; result 0 gives an empty one.
inline Matrix Provide(Provider provider, int index) {
  BYTE* buffer = nullptr;
  Matrix m;
  if (!provider(nullptr, index, 0, &buffer, 0, &m.width, &m.height, &m.maximum)) return {};
  m.values.assign(buffer, buffer + static_cast<size_t>(m.width) * m.height);
  std::free(buffer);
  return m;
}

// The largest change of an element when the matrix is moved by (dx, dy), cyclically.
inline int LargestChange(const Matrix& m, int dx, int dy, double* mean = nullptr) {
  int largest = 0;
  double sum = 0;
  for (int y = 0; y < m.height; ++y) {
    for (int x = 0; x < m.width; ++x) {
      const int d = std::abs(m.At(x, y) - m.At(x + dx, y + dy));
      largest = std::max(largest, d);
      sum += d;
    }
  }
  if (mean) *mean = sum / m.values.size();
  return largest;
}

// The largest difference between b and a read through `map` (b(x, y) against a(map(x, y))).
inline int LargestDifference(const Matrix& a, const Matrix& b,
                             const std::function<std::pair<int, int>(int, int)>& map) {
  int largest = 0;
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      const auto [ax, ay] = map(x, y);
      largest = std::max(largest, std::abs(b.At(x, y) - a.At(ax, ay)));
    }
  }
  return largest;
}

// The smallest LargestDifference over every cyclic shift of a's coordinates.
inline int BestShiftedDifference(const Matrix& a, const Matrix& b,
                                 const std::function<std::pair<int, int>(int, int)>& map) {
  int best = 256;
  for (int sy = 0; sy < a.height; ++sy) {
    for (int sx = 0; sx < a.width; ++sx) {
      best = std::min(best, LargestDifference(a, b, [&](int x, int y) {
                        const auto [ax, ay] = map(x, y);
                        return std::pair{ax + sx, ay + sy};
                      }));
      if (best == 0) return 0;
    }
  }
  return best;
}

// Turned a quarter turn counter-clockwise: the result's (x, y) is the source's
// (side - 1 - y, x).
inline std::pair<int, int> CounterClockwiseSource(int side, int x, int y) {
  return {side - 1 - y, x};
}

}  // namespace screen_test
