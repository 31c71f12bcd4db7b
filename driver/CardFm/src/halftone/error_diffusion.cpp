// Methods 1 and 6: Floyd-Steinberg and Stucki error diffusion.
#include <cstdint>
#include <memory>
#include <new>

#include "halftone_internal.h"

namespace halftone {
namespace {

// a where mask is all ones, b where it is 0. Written as arithmetic because the compiler would
// turn a conditional into a branch, and halftone decisions follow no pattern a branch
// predictor could learn.
inline int Pick(int mask, int a, int b) {
  return b ^ ((a ^ b) & mask);
}

// Adds a Floyd-Steinberg share, truncated on its own, and clamps to a byte.
inline int AddFsShare(int value, int weight, int error) {
  const int sum = value + weight * error / 16;
  return sum < 0 ? 0 : sum > 255 ? 255 : sum;
}

}  // namespace

void DiffuseFloydSteinberg(BYTE* source, BYTE* destination, const PlaneArea& area) {
  const size_t width = area.width;
  for (UINT32 y = 0; y < area.lines; ++y) {
    BYTE* row = source + y * area.sourceStride;
    BYTE* out = destination + y * area.destinationStride;
    // Shares for the row after the last line are dropped.
    BYTE* below = y + 1 < area.lines ? row + area.sourceStride : nullptr;
    int value = row[0];
    for (size_t x = 0; x < width; ++x) {
      const int dot = -static_cast<int>(value > 128);
      const int error = value - (dot & 255);
      out[x] = static_cast<BYTE>(dot);
      if (below != nullptr) {
        if (x > 0) below[x - 1] = static_cast<BYTE>(AddFsShare(below[x - 1], 3, error));
        below[x] = static_cast<BYTE>(AddFsShare(below[x], 5, error));
        if (x + 1 < width) below[x + 1] = static_cast<BYTE>(AddFsShare(below[x + 1], 1, error));
      }
      if (x + 1 < width) {
        // Both outcomes are worked out from the value and one is picked, so the decision
        // stays off the chain from one pixel to the next.
        const int kept = AddFsShare(row[x + 1], 7, value);
        const int dropped = AddFsShare(row[x + 1], 7, value - 255);
        value = Pick(dot, dropped, kept);
        row[x + 1] = static_cast<BYTE>(value);
      }
    }
  }
}

namespace {

// Stucki works on a 0..144 scale. Its errors stay within -72..72 and its working values within
// -72..216 (a value at or above 73 loses 144), so 42 times a value plus a share fits 16 bits.
constexpr int kStuckiTop = 144;
constexpr int kStuckiThreshold = 73;

// trunc(value + share / 42): the sum is an integer or at least 1/42 away from one, so the
// exact quotient truncated toward zero is what floating-point arithmetic gives.
inline int16_t AddStuckiShare(int value, int share) {
  return static_cast<int16_t>((42 * value + share) / 42);
}

// Applies the shares that the pixels of one row pass to the two rows below, in the order the
// pixels were visited: target x receives from x-2 up to x+2. `errors` holds two zeros before
// column 0 and after the last column, and a zero share leaves a value as it is. Kept in 16
// bits so that the loop runs eight pixels a step.
void PassDown(const int16_t* errors, int16_t* next, int16_t* second, size_t width) {
  static constexpr int16_t kNextWeights[5] = {2, 4, 8, 4, 2};
  static constexpr int16_t kSecondWeights[5] = {1, 2, 4, 2, 1};
  for (size_t x = 0; x < width; ++x) {
    int16_t a = next[x];
    int16_t b = second[x];
    for (int k = 0; k < 5; ++k) {
      const int16_t scaledA = static_cast<int16_t>(42 * a + kNextWeights[k] * errors[x + k]);
      const int16_t scaledB = static_cast<int16_t>(42 * b + kSecondWeights[k] * errors[x + k]);
      a = static_cast<int16_t>(scaledA / 42);
      b = static_cast<int16_t>(scaledB / 42);
    }
    next[x] = a;
    second[x] = b;
  }
}

}  // namespace

void DiffuseStucki(const BYTE* source, BYTE* destination, const PlaneArea& area) {
  const size_t width = area.width;
  if (area.lines < 3 || width < 3) return;
  // Three working rows in turn (the row being visited and the two it passes error to) and
  // the errors of the visited row. A plane that cannot be worked on is left as it was.
  const size_t stride = width;
  std::unique_ptr<int16_t[]> work(new (std::nothrow) int16_t[3 * stride + width + 4]);
  if (!work) return;
  int16_t* errors = work.get() + 3 * stride;
  for (size_t i = 0; i < width + 4; ++i) errors[i] = 0;
  auto workRow = [&](UINT32 y) { return work.get() + (y % 3) * stride; };
  auto load = [&](UINT32 y) {
    const BYTE* in = source + y * area.sourceStride;
    int16_t* row = workRow(y);
    for (size_t x = 0; x < width; ++x) row[x] = static_cast<int16_t>((288 * in[x] + 255) / 510);
  };
  load(0);
  load(1);
  const size_t visited = width - 2;
  for (UINT32 y = 0; y + 2 < area.lines; ++y) {
    load(y + 2);
    int16_t* row = workRow(y);
    BYTE* out = destination + y * area.destinationStride;
    // The visited pixel and the one after it (with the shares it has so far) live in
    // registers: the row's own values are not needed once it is visited.
    int value = row[0];
    int ahead = row[1];
    for (size_t x = 0; x < visited; ++x) {
      const int dot = -static_cast<int>(value >= kStuckiThreshold);
      const int error = value - (dot & kStuckiTop);
      out[x] = static_cast<BYTE>(dot);
      errors[x + 2] = static_cast<int16_t>(error);
      // Both outcomes, then a pick, as in Floyd-Steinberg above.
      const int kept = AddStuckiShare(ahead, 8 * value);
      const int dropped = AddStuckiShare(ahead, 8 * (value - kStuckiTop));
      value = Pick(dot, dropped, kept);
      ahead = AddStuckiShare(row[x + 2], 4 * error);
    }
    PassDown(errors, workRow(y + 1), workRow(y + 2), width);
  }
}

}  // namespace halftone
