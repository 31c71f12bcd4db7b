// The construction rule of the generated screens (build tool of the format library).
//
// A screen of side N tiles the plane with dots on a lattice L0 of D pixels a dot. Each pixel
// belongs to one coset of L0 (its place inside its dot) and its level is
//
//   level = clamp(base[coset] + jitter, lowest level + 2, 255)
//
// - Jitter: a sum of layers; a layer gives each coset of its own sublattice S a pseudo-random
//   value in 0..range, so translating by a vector of S leaves that layer unchanged. A
//   translation moves a level by at most the summed ranges of the layers whose sublattice
//   does not hold it.
// - The coset of the dot centre (`phase`) is the lowest: its levels are the lowest level plus
//   its jitter counted from the coset's smallest jitter (capped at 1 with `lowestPair`).
// - The other cosets are ranked by the spot function (clustered dots: nearest the centre
//   first) or by a hash (dispersed dots) and take evenly spaced bases from the lowest level + 2
//   up to `topBase` (above 255 makes the top levels more frequent).
// - Pins: a coset holding pins takes as its base the smallest (pin - later layers) over its
//   pins, and the first layer's class of each pin the rest of the pin's level as far as the
//   layer's range allows; the pinned pixels are then set to their levels exactly (the first
//   pin of a pixel wins). The free cosets take the spaced bases that remain once each pinned
//   coset has removed the one nearest to its own.
// - With `distinct` set, levels are split or merged, moving a pixel by one level at most,
//   until that many distinct levels remain (see AdjustDistinct).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace screengen {

struct Vec {
  int x;
  int y;
};

// A square matrix of levels, row by row.
struct Matrix {
  int side = 0;
  std::vector<int> values;

  int& At(int x, int y) { return values[Index(x, y)]; }
  int At(int x, int y) const { return values[Index(x, y)]; }
  size_t Index(int x, int y) const {
    return static_cast<size_t>(Wrap(y)) * side + static_cast<size_t>(Wrap(x));
  }
  int Wrap(int v) const { return ((v % side) + side) % side; }
};

struct Lattice {
  Vec a;
  Vec b;
};

struct JitterLayer {
  Lattice sublattice;
  int range;
};

struct Pin {
  int x;
  int y;
  int level;
};

enum class DotOrder { Clustered, Dispersed };

struct ScreenSpec {
  int side;
  Lattice dots;
  Vec phase;
  int lowestLevel;
  int topBase;
  bool lowestPair;
  DotOrder order;
  std::vector<JitterLayer> jitter;
  uint64_t seed;
  std::vector<Pin> pins;
  int distinct;  // 0: leave the count as it comes
};

// Builds a screen by the rule above. Fails (exits with a message) on a lattice that does not
// tile the side or a distinct count that cannot be reached.
Matrix BuildScreen(const ScreenSpec& spec);

// A matrix derived from another: derived(x, y) = source(map(x, y)) + offset, limited to
// lowest..highest, then the derived pins set exactly and the levels merged to `distinct`.
struct DerivedSpec {
  std::function<Vec(int x, int y)> map;
  int offset;
  int lowest;
  int highest;
  std::vector<Pin> pins;
  int distinct;
};

Matrix Derive(const Matrix& source, const DerivedSpec& spec);

// The pins of a derived matrix as pins of its source (map(x, y), level - offset).
std::vector<Pin> PinsInSource(const DerivedSpec& spec);

}  // namespace screengen
