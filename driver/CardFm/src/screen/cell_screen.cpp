// Amplitude-modulated screens from one small screen cell whose copies tile the plane, with the
// tone a dot cannot show carried on to the next copy.
#include "screen/screen.h"
#include "screen/screen_internal.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace screen {
namespace {

// Marks box positions that belong to a neighbouring copy; the walk skips them, so 255 cannot serve
// as an order.
constexpr BYTE kForeign = 255;
constexpr INT32 kCellMaximumOrder = 19;
constexpr size_t kCellBytes = 30;

// One dot cell in a box, row by row. Order 0 lies at `centre` and lights first; higher orders need
// a stronger tone. Each built-in cell has 20 own pixels (orders 0 to 19) and its two steps have a
// determinant of 20 or -20, so the copies cover the plane without gaps or overlaps. An edit to the
// orders or steps must keep that match.
struct ScreenCell {
  INT32 width;
  INT32 height;
  CellPoint centre;
  CellPoint start;
  CellPoint rowStep;
  CellPoint nextRowStep;
  BYTE orders[kCellBytes];
};

constexpr BYTE F = kForeign;

// Cell 1 is cell 0 with its rows in reverse order.
constexpr ScreenCell kCells[] = {
    {5, 6, {2, 2}, {0, -1}, {-4, 2}, {2, 4}, {F,  F,  13, 15, F,   //
                                              18, 7,  3,  5,  9,   //
                                              11, 2,  0,  1,  12,  //
                                              F,  6,  4,  8,  17,  //
                                              F,  16, 14, 10, F,   //
                                              F,  19, F,  F,  F}},
    {5, 6, {2, 3}, {0, 0}, {4, 2}, {-2, 4}, {F,  19, F,  F,  F,   //
                                             F,  16, 14, 10, F,   //
                                             F,  6,  4,  8,  17,  //
                                             11, 2,  0,  1,  12,  //
                                             18, 7,  3,  5,  9,   //
                                             F,  F,  13, 15, F}},
    {6, 5, {2, 2}, {-1, 0}, {-2, 4}, {4, 2}, {F,  18, 11, F,  F,  F,   //
                                              10, 7,  2,  6,  16, 19,  //
                                              13, 3,  0,  4,  14, F,   //
                                              15, 5,  1,  8,  F,  F,   //
                                              F,  9,  12, 17, F,  F}},
};

// The geometry of a walk over cell copies: copy (a, b) has its box at
// origin + a * rowStep + b * nextRowStep.
struct CellWalk {
  const BYTE* orders;
  INT32 boxWidth;
  INT32 boxHeight;
  // Top left corner of the box of copy (0, 0); it may lie outside the plane.
  CellPoint origin;
  CellPoint rowStep;
  CellPoint nextRowStep;
};

// Visits every copy whose box overlaps the width x height plane once: rows of copies in
// ascending b, copies of a row in ascending a, and within a copy its box row by row. `visit`
// gets the plane index of each cell pixel that lies inside the plane, with its order.
template <class Visit>
bool WalkCellCopies(const CellWalk& walk, INT32 width, INT32 height, Visit visit) {
  // Zero when the two steps are parallel: the copies then cannot fill a plane, and the inversion
  // below would divide by zero.
  const double det = static_cast<double>(walk.rowStep.x) * walk.nextRowStep.y -
                     static_cast<double>(walk.rowStep.y) * walk.nextRowStep.x;
  if (det == 0) return false;

  // Lattice coordinates of the corners of the region in which a box origin overlaps the plane.
  const double xs[2] = {-(walk.boxWidth - 1.0) - walk.origin.x, width - 1.0 - walk.origin.x};
  const double ys[2] = {-(walk.boxHeight - 1.0) - walk.origin.y, height - 1.0 - walk.origin.y};
  // The map from plane to lattice coordinates is linear, so its extremes lie at the four corners.
  // For cell 0 on a 10 x 10 plane the origin is (-2, -3), a runs from -2.4 to 1.6 and b from -0.6
  // to 3.5, so the loops try a = -3..2 and b = -1..4.
  double aMin = INFINITY, aMax = -INFINITY, bMin = INFINITY, bMax = -INFINITY;
  for (double dx : xs) {
    for (double dy : ys) {
      const double a = (dx * walk.nextRowStep.y - dy * walk.nextRowStep.x) / det;
      const double b = (walk.rowStep.x * dy - walk.rowStep.y * dx) / det;
      aMin = std::min(aMin, a), aMax = std::max(aMax, a);
      bMin = std::min(bMin, b), bMax = std::max(bMax, b);
    }
  }

  const int64_t aFirst = static_cast<int64_t>(std::floor(aMin));
  const int64_t aLast = static_cast<int64_t>(std::ceil(aMax));
  const int64_t bLast = static_cast<int64_t>(std::ceil(bMax));
  for (int64_t b = static_cast<int64_t>(std::floor(bMin)); b <= bLast; ++b) {
    for (int64_t a = aFirst; a <= aLast; ++a) {
      const int64_t ox = walk.origin.x + a * walk.rowStep.x + b * walk.nextRowStep.x;
      const int64_t oy = walk.origin.y + a * walk.rowStep.y + b * walk.nextRowStep.y;
      // The a and b ranges enclose a slanted region, so they also include copies that miss the
      // plane.
      if (ox >= width || oy >= height || ox + walk.boxWidth <= 0 || oy + walk.boxHeight <= 0)
        continue;
      for (INT32 row = 0; row < walk.boxHeight; ++row) {
        for (INT32 column = 0; column < walk.boxWidth; ++column) {
          const BYTE order = walk.orders[row * walk.boxWidth + column];
          const int64_t x = ox + column;
          const int64_t y = oy + row;
          // Copies at the edges are cut here; without the range tests the index would leave the
          // plane.
          if (order == kForeign || x < 0 || y < 0 || x >= width || y >= height) continue;
          visit(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x),
                order);
        }
      }
    }
  }
  return true;
}

}  // namespace

int GetScreenCell(ScreeningContext*, INT32 index, INT32, BYTE** holder, INT32 capacity,
                  INT32* boxWidth, INT32* boxHeight, INT32* maximumOrder, INT32* rowStepX,
                  INT32* rowStepY, INT32* nextRowStepX, INT32* nextRowStepY, CellPoint* centre,
                  CellPoint* start) {
  // The steps, centre and start are optional outputs; the holder, box size and maximum order are
  // required.
  if (!holder || !boxWidth || !boxHeight || !maximumOrder) return 0;
  if (index < 0 || index >= static_cast<INT32>(std::size(kCells))) return 0;
  const ScreenCell& cell = kCells[index];
  *boxWidth = cell.width;
  *boxHeight = cell.height;
  *maximumOrder = kCellMaximumOrder;
  if (rowStepX) *rowStepX = cell.rowStep.x;
  if (rowStepY) *rowStepY = cell.rowStep.y;
  if (nextRowStepX) *nextRowStepX = cell.nextRowStep.x;
  if (nextRowStepY) *nextRowStepY = cell.nextRowStep.y;
  if (centre) *centre = cell.centre;
  if (start) *start = cell.start;
  return detail::DeliverMatrix(holder, capacity, cell.orders, kCellBytes);
}

// Spreads the orders evenly over 0 to 255: with a maximum of 19, order 1 gives 13.42 and order 7
// gives 93.95. Callers also ask for order + 1 to find the next threshold, so an order past the
// maximum has to give 255.
double CellThreshold(ScreeningContext*, INT32 order, INT32 maximumOrder) {
  if (order > maximumOrder) return 255;
  if (maximumOrder == 0) return 0;
  return order * (255.0 / maximumOrder);
}

int ScreenPlaneWithCell(ScreeningContext*, INT32 cellIndex, const BYTE* source, BYTE* destination,
                        INT32 height, INT32 width) {
  if (!source || !destination || detail::PlaneSize(width, height) == 0) return 0;
  BYTE* orders = nullptr;
  INT32 boxWidth = 0, boxHeight = 0, maximum = 0;
  INT32 rowX = 0, rowY = 0, nextX = 0, nextY = 0;
  CellPoint centre{}, start{};
  if (!GetScreenCell(nullptr, cellIndex, 0, &orders, 0, &boxWidth, &boxHeight, &maximum, &rowX,
                     &rowY, &nextX, &nextY, &centre, &start))
    return 0;
  // The walk only borrows `orders`, so this owner must outlive it.
  const detail::MallocBuffer owner(orders);

  // `start` is where the centre of copy (0, 0) falls, so the box origin is found by subtracting
  // the centre.
  const CellWalk walk = {orders,       boxWidth,
                         boxHeight,    {start.x - centre.x, start.y - centre.y},
                         {rowX, rowY}, {nextX, nextY}};
  // Tone handed on in visiting order, also within a copy. With cell 0 and a flat tone of 100, a
  // first whole copy lights orders 0 to 7 and carries 100 - 93.95 = 6.05. In the next whole copy
  // order 7 raises the carry to 12.11, so order 8 (107.37), visited later, lights too and, its
  // threshold being above 100, resets the carry to 0.
  double carry = 0;
  WalkCellCopies(walk, width, height, [&](size_t i, BYTE order) {
    const double v = source[i];
    const double t = CellThreshold(nullptr, order, kCellMaximumOrder);
    // The comparison is strict, so a tone of 0 without carry lights nothing, not even order 0 with
    // its threshold of 0.
    if (v + carry > t) {
      destination[i] = 255;
      // The last pixel of the dot that the tone reaches passes on what it did not show.
      if (CellThreshold(nullptr, order + 1, kCellMaximumOrder) > v + carry && v < 255)
        carry = v > t ? carry + (v - t) : 0;
    } else {
      destination[i] = 0;
    }
  });
  return 1;
}

// Same principle with the caller's cell, which must hold boxWidth x boxHeight bytes with 255 for
// foreign positions. If the copies leave gaps, the uncovered pixels keep their old destination
// bytes.
int ScreenPlaneWithGivenCell(ScreeningContext*, const BYTE* cell, INT32 maximumOrder,
                             INT32 boxWidth, INT32 boxHeight, INT32, UINT64 start, INT32 rowStepX,
                             INT32 rowStepY, INT32 nextRowStepX, INT32 nextRowStepY,
                             const BYTE* source, BYTE* destination, INT32 height, INT32 width) {
  if (!cell || !source || !destination || detail::PlaneSize(width, height) == 0) return 0;
  if (maximumOrder <= 0 || boxWidth <= 0 || boxHeight <= 0) return 0;

  // `start` packs two signed values, x in the low half and y in the high half: 0xFFFFFFFF00000002
  // means (2, -1). It is the box origin itself, with no centre to subtract.
  const CellPoint origin = {static_cast<INT32>(static_cast<UINT32>(start)),
                            static_cast<INT32>(static_cast<UINT32>(start >> 32))};
  const CellWalk walk = {
      cell, boxWidth, boxHeight, origin, {rowStepX, rowStepY}, {nextRowStepX, nextRowStepY}};
  double carry = 0;
  const bool walked = WalkCellCopies(walk, width, height, [&](size_t i, BYTE order) {
    const double v = source[i];
    const double t = CellThreshold(nullptr, order, maximumOrder);
    const double s = std::min(v + carry, 255.0);
    if (s > t) {
      destination[i] = 255;
      // The carry becomes the tone above the last threshold reached. With maximumOrder 4 and a
      // flat tone of 100, order 1 (63.75) leaves 36.25; order 2 (127.5) then lights where the walk
      // next meets it and leaves 8.75.
      if (CellThreshold(nullptr, order + 1, maximumOrder) > s) carry = v + carry - t;
    } else {
      destination[i] = 0;
    }
  });
  // Parallel steps end the walk before any pixel is written, and the call reports failure.
  return walked ? 1 : 0;
}

}  // namespace screen
