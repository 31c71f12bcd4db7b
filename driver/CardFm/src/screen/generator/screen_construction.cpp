#include "screen_construction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace screengen {
namespace {

constexpr int kHighestLevel = 255;

[[noreturn]] void Fail(const char* what, int side) {
  std::fprintf(stderr, "screen_data: %s (side %d)\n", what, side);
  std::exit(1);
}

int64_t Mod(int64_t v, int64_t n) {
  return ((v % n) + n) % n;
}

int64_t Determinant(const Lattice& l) {
  return std::llabs(static_cast<int64_t>(l.a.x) * l.b.y - static_cast<int64_t>(l.a.y) * l.b.x);
}

// Lattice coordinates of p scaled by the determinant: p = (u a + w b) / det.
void ScaledCoordinates(const Lattice& l, Vec p, int64_t& u, int64_t& w) {
  const int64_t det = static_cast<int64_t>(l.a.x) * l.b.y - static_cast<int64_t>(l.a.y) * l.b.x;
  u = static_cast<int64_t>(p.x) * l.b.y - static_cast<int64_t>(p.y) * l.b.x;
  w = static_cast<int64_t>(l.a.x) * p.y - static_cast<int64_t>(l.a.y) * p.x;
  if (det < 0) u = -u, w = -w;
}

// Equal keys for points of one coset.
int64_t CosetKey(const Lattice& l, Vec p) {
  const int64_t d = Determinant(l);
  int64_t u, w;
  ScaledCoordinates(l, p, u, w);
  return Mod(u, d) * d + Mod(w, d);
}

bool Holds(const Lattice& l, Vec p) {
  return CosetKey(l, p) == 0;
}

uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

uint64_t Hash(uint64_t seed, uint64_t salt, int64_t key) {
  return Mix(seed ^ Mix(salt * 0x100000001B3ull ^ static_cast<uint64_t>(key)));
}

// Closeness to the dot centre: larger for pixels that turn on first.
double Spot(const Lattice& l, Vec p) {
  const double d = static_cast<double>(Determinant(l));
  int64_t u, w;
  ScaledCoordinates(l, p, u, w);
  const double du = u / d - std::round(u / d);
  const double dw = w / d - std::round(w / d);
  return std::cos(2 * M_PI * du) + std::cos(2 * M_PI * dw);
}

// Brings the number of distinct levels to `distinct`, moving each pixel by one level at most.
// Too many: the least used level that is not kept joins its more used neighbour one level
// away. Too few: every other pixel (row by row) of the most used level next to an unused one
// moves onto it; pinned pixels, pixels already moved and the lowest two levels stay.
void AdjustDistinct(Matrix& m, int distinct, const std::set<int>& kept, int lowest,
                    const std::set<size_t>& pinned) {
  if (distinct <= 0) return;
  std::vector<size_t> count(kHighestLevel + 2, 0);
  for (int v : m.values) ++count[v];
  int present = 0;
  for (size_t c : count) present += c > 0;
  std::vector<bool> moved(m.values.size(), false);
  for (size_t i : pinned) moved[i] = true;
  std::vector<size_t> movable(kHighestLevel + 2, 0);
  for (size_t i = 0; i < m.values.size(); ++i) movable[m.values[i]] += !moved[i];
  for (; present < distinct; ++present) {
    int from = -1, to = -1;
    for (int v = lowest + 2; v <= kHighestLevel; ++v) {
      if (movable[v] < 2) continue;
      for (int u : {v - 1, v + 1}) {
        if (u < lowest + 2 || u > kHighestLevel || count[u]) continue;
        if (from < 0 || movable[v] > movable[from]) from = v, to = u;
      }
    }
    if (from < 0) Fail("no level left to split", m.side);
    bool take = false;
    for (size_t i = 0; i < m.values.size(); ++i) {
      if (m.values[i] != from || moved[i] || !(take = !take)) continue;
      m.values[i] = to, moved[i] = true;
      --count[from], --movable[from], ++count[to];
    }
  }
  for (; present > distinct; --present) {
    int pick = -1;
    for (int v = 0; v <= kHighestLevel; ++v) {
      const bool neighbour = (v > 0 && count[v - 1]) || count[v + 1];
      if (!count[v] || kept.count(v) || !neighbour) continue;
      if (pick < 0 || count[v] < count[pick]) pick = v;
    }
    if (pick < 0) Fail("no level left to merge", m.side);
    const int below = pick > 0 ? static_cast<int>(count[pick - 1]) : 0;
    const int into = below >= static_cast<int>(count[pick + 1]) ? pick - 1 : pick + 1;
    for (int& v : m.values)
      if (v == pick) v = into;
    count[into] += count[pick];
    count[pick] = 0;
  }
}

std::set<int> KeptLevels(const Matrix& m, int lowest, const std::vector<Pin>& pins) {
  std::set<int> kept = {lowest, lowest + 1, *std::max_element(m.values.begin(), m.values.end())};
  for (const Pin& pin : pins) kept.insert(pin.level);
  return kept;
}

// Pins with their first occurrence per pixel.
std::vector<Pin> FirstPinPerPixel(const Matrix& m, const std::vector<Pin>& pins) {
  std::vector<Pin> out;
  std::set<size_t> seen;
  for (const Pin& pin : pins)
    if (seen.insert(m.Index(pin.x, pin.y)).second) out.push_back(pin);
  return out;
}

}  // namespace

Matrix BuildScreen(const ScreenSpec& spec) {
  const int n = spec.side;
  const Vec tileX = {n, 0}, tileY = {0, n};
  if (!Holds(spec.dots, tileX) || !Holds(spec.dots, tileY)) Fail("dots do not tile", n);
  for (const JitterLayer& layer : spec.jitter)
    if (!Holds(layer.sublattice, tileX) || !Holds(layer.sublattice, tileY))
      Fail("jitter layer does not tile", n);

  Matrix m;
  m.side = n;
  m.values.assign(static_cast<size_t>(n) * n, 0);
  const size_t pixels = m.values.size();

  // Cosets of the dot lattice, relative to the dot centre; coset 0 is the centre's.
  std::map<int64_t, int> cosetIndex = {{0, 0}};
  std::vector<Vec> cosetSample = {spec.phase};
  std::vector<int> coset(pixels);
  // The jitter layers' classes of each pixel, and the sum of the layers after the first.
  std::vector<std::vector<int64_t>> layerKey(spec.jitter.size(), std::vector<int64_t>(pixels));
  std::vector<int> laterJitter(pixels, 0);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const Vec relative = {x - spec.phase.x, y - spec.phase.y};
      const auto [it, added] =
          cosetIndex.emplace(CosetKey(spec.dots, relative), static_cast<int>(cosetSample.size()));
      if (added) cosetSample.push_back({x, y});
      const size_t i = m.Index(x, y);
      coset[i] = it->second;
      for (size_t k = 0; k < spec.jitter.size(); ++k) {
        layerKey[k][i] = CosetKey(spec.jitter[k].sublattice, {x, y});
        if (k > 0)
          laterJitter[i] +=
              static_cast<int>(Hash(spec.seed, k + 1, layerKey[k][i]) % (spec.jitter[k].range + 1));
      }
    }
  }
  const int dots = static_cast<int>(cosetSample.size());
  if (dots < 3 || static_cast<int64_t>(dots) != Determinant(spec.dots)) Fail("bad dot lattice", n);

  // A coset holding pins takes the smallest (pin - later layers) as its base; the first
  // layer's class of each pin then takes the rest of the pin's level, as far as it fits.
  const std::vector<Pin> pins = FirstPinPerPixel(m, spec.pins);
  std::vector<int> base(dots, -1);
  base[0] = spec.lowestLevel;
  for (const Pin& pin : pins) {
    const size_t i = m.Index(pin.x, pin.y);
    if (coset[i] == 0) continue;
    const int wanted = pin.level - laterJitter[i];
    if (base[coset[i]] < 0 || wanted < base[coset[i]]) base[coset[i]] = wanted;
  }
  std::map<int64_t, int> firstLayerOfPin;
  if (!spec.jitter.empty()) {
    for (const Pin& pin : pins) {
      const size_t i = m.Index(pin.x, pin.y);
      const int rest = pin.level - laterJitter[i] - base[coset[i]];
      firstLayerOfPin.emplace(layerKey[0][i], std::clamp(rest, 0, spec.jitter[0].range));
    }
  }
  std::vector<int> jitter(laterJitter);
  if (!spec.jitter.empty()) {
    for (size_t i = 0; i < pixels; ++i) {
      const auto pinned = firstLayerOfPin.find(layerKey[0][i]);
      jitter[i] +=
          pinned != firstLayerOfPin.end()
              ? pinned->second
              : static_cast<int>(Hash(spec.seed, 1, layerKey[0][i]) % (spec.jitter[0].range + 1));
    }
  }

  // The other cosets by their rank take the evenly spaced levels the pinned ones leave.
  std::multiset<int> spaced;
  for (int o = 0; o < dots - 1; ++o)
    spaced.insert(spec.lowestLevel + 2 +
                  static_cast<int>(
                      std::lround(o * double(spec.topBase - spec.lowestLevel - 2) / (dots - 2))));
  for (int k = 1; k < dots; ++k) {
    if (base[k] < 0) continue;
    auto nearest = spaced.lower_bound(base[k]);
    if (nearest == spaced.end() ||
        (nearest != spaced.begin() && base[k] - *std::prev(nearest) <= *nearest - base[k]))
      nearest = std::prev(nearest);
    spaced.erase(nearest);
  }
  std::vector<std::pair<double, int>> ranked;
  for (int k = 1; k < dots; ++k) {
    if (base[k] >= 0) continue;
    const double tie = static_cast<double>(Hash(spec.seed, 0, k) >> 11) / 9007199254740992.0;
    const Vec relative = {cosetSample[k].x - spec.phase.x, cosetSample[k].y - spec.phase.y};
    const double rank =
        spec.order == DotOrder::Clustered ? -Spot(spec.dots, relative) + 1e-6 * tie : tie;
    ranked.push_back({rank, k});
  }
  std::sort(ranked.begin(), ranked.end());
  auto level = spaced.begin();
  for (const auto& [rank, k] : ranked) base[k] = *level++;

  // The lowest coset's jitter counts from its smallest value, so the lowest level occurs;
  // every other coset stays two levels above it.
  int lowestJitter = INT32_MAX;
  for (size_t i = 0; i < pixels; ++i)
    if (coset[i] == 0) lowestJitter = std::min(lowestJitter, jitter[i]);
  for (size_t i = 0; i < pixels; ++i) {
    if (coset[i] == 0) {
      const int j = jitter[i] - lowestJitter;
      m.values[i] = spec.lowestLevel + (spec.lowestPair ? std::min(j, 1) : j);
    } else {
      m.values[i] = std::clamp(base[coset[i]] + jitter[i], spec.lowestLevel + 2, kHighestLevel);
    }
  }
  std::set<size_t> pinned;
  for (const Pin& pin : pins) m.At(pin.x, pin.y) = pin.level, pinned.insert(m.Index(pin.x, pin.y));
  AdjustDistinct(m, spec.distinct, KeptLevels(m, spec.lowestLevel, pins), spec.lowestLevel, pinned);
  return m;
}

Matrix Derive(const Matrix& source, const DerivedSpec& spec) {
  Matrix m;
  m.side = source.side;
  m.values.resize(source.values.size());
  for (int y = 0; y < m.side; ++y) {
    for (int x = 0; x < m.side; ++x) {
      const Vec from = spec.map(x, y);
      m.At(x, y) = std::clamp(source.At(from.x, from.y) + spec.offset, spec.lowest, spec.highest);
    }
  }
  std::set<size_t> pinned;
  for (const Pin& pin : spec.pins)
    m.At(pin.x, pin.y) = pin.level, pinned.insert(m.Index(pin.x, pin.y));
  AdjustDistinct(m, spec.distinct, KeptLevels(m, spec.lowest, spec.pins), spec.lowest, pinned);
  return m;
}

std::vector<Pin> PinsInSource(const DerivedSpec& spec) {
  std::vector<Pin> pins;
  for (const Pin& pin : spec.pins) {
    const Vec from = spec.map(pin.x, pin.y);
    pins.push_back({from.x, from.y, pin.level - spec.offset});
  }
  return pins;
}

}  // namespace screengen
