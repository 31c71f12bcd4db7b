// A 24-bit image reduced to 256 colours chosen from its histogram of 5-bit colour cells.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "dib_image.h"

namespace {

// Builds a 256-colour palette for a 24-bit image and rewrites its pixels as indices.
// ReduceToPalette counts the pixels per colour cell, sorts the used cells by count and takes the
// frequent ones as candidates; ChoosePalette picks entries that lie far enough apart, and
// NearestEntry assigns an entry to each used cell. The sort must come first, because both the
// candidate cut and the choice of entries favour cells near the front. Matching works on 5-bit
// channels, so pixels of one cell share one index.
constexpr int kCells = 1 << 15;
constexpr int kEntries = 256;
// Counting stops here so that a 16-bit count cannot wrap to zero and make a very common colour
// look unused.
constexpr uint16_t kCountLimit = 65534;

struct Cell {
  int index;
  uint16_t count;
};

// A colour in 5-bit channels.
struct Colour5 {
  int r, g, b;
};

// Undoes the packing of cellOf: red in the top five bits, then green, then blue. Cell 3137 is red
// 3, green 2, blue 1.
Colour5 ColourOf(int cell) {
  return {cell >> 10 & 31, cell >> 5 & 31, cell & 31};
}

// The square of the distance, from 0 to 3 * 31 * 31 = 2883; the spacing d is on the same scale.
int Distance(const Colour5& a, const Colour5& b) {
  return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// Largest count first, shell sort with the gaps 1, 4, 13, 40, ...
void SortByCount(std::vector<Cell>* cells) {
  // For 100 cells the gap grows to 40, and the integer divisions then give 13, 4, 1 and finally 0,
  // which ends the loop.
  const size_t n = cells->size();
  size_t gap = 1;
  while (gap * 3 + 1 < n) gap = gap * 3 + 1;
  for (; gap > 0; gap /= 3) {
    for (size_t i = gap; i < n; ++i) {
      const Cell moving = (*cells)[i];
      size_t j = i;
      while (j >= gap && (*cells)[j - gap].count < moving.count) {
        (*cells)[j] = (*cells)[j - gap];
        j -= gap;
      }
      (*cells)[j] = moving;
    }
  }
}

// The refused values are not sums of three squares, so no two colours are that far apart. Trying 7
// would choose the same entries as 6, and a pass would be wasted.
bool DistanceAllowed(int d) {
  if (d > 47) return true;
  return d >= 0 && d != 7 && d != 15 && d != 23 && d != 28 && d != 31 && d != 47;
}

// Full means 256 entries with candidates left over, RanOut fewer than 256 entries, and Complete
// that the last candidate became the 256th entry.
enum class Fill { Full, RanOut, Complete };

// Entries from the candidates in order: each one farther than d from every entry before it.
Fill ChooseEntries(const std::vector<Cell>& candidates, int d, std::vector<Colour5>* entries) {
  entries->clear();
  for (size_t i = 0; i < candidates.size(); ++i) {
    const Colour5 colour = ColourOf(candidates[i].index);
    const bool distinct = std::all_of(entries->begin(), entries->end(),
                                 [&](const Colour5& e) { return Distance(colour, e) > d; });
    if (!distinct) continue;
    entries->push_back(colour);
    if (entries->size() == kEntries) return i + 1 < candidates.size() ? Fill::Full : Fill::Complete;
  }
  return Fill::RanOut;
}

// Searches for the spacing d that just fills the palette. A wider spacing rejects more candidates,
// so d rises while the palette fills early and falls while it stays short; the search ends when
// the direction would reverse. It starts in proportion to the candidates: 3028 of them give 4.
std::vector<Colour5> ChoosePalette(const std::vector<Cell>& candidates) {
  int d = static_cast<int>(candidates.size() / 757);
  bool movedUp = false;
  bool movedDown = false;
  std::vector<Colour5> entries;
  std::vector<Colour5> saved;
  for (;;) {
    const Fill fill = ChooseEntries(candidates, d, &entries);
    if (fill == Fill::Complete) break;
    if (fill == Fill::Full) {
      if (movedDown) break;
      // Kept because the next, wider spacing may fall short; this last full set is then the
      // result.
      saved = entries;
      movedUp = true;
      do ++d;
      while (!DistanceAllowed(d));
      continue;
    }
    if (movedUp) {
      if (d > 0) entries = saved;
      break;
    }
    movedDown = true;
    do --d;
    while (d >= 0 && !DistanceAllowed(d));
    // At d = 0 every candidate is accepted, since two cells differ by at least 1, so no smaller
    // spacing could add entries.
    if (d < 0) break;
  }
  // Needs at least one candidate, which the caller ensures. Repeating the most frequent colour
  // fills a short palette up to 256.
  const Colour5 first = entries.front();
  entries.resize(kEntries, first);
  return entries;
}

// The channel with the largest spread: 0 red, 1 green, 2 blue.
int SearchChannel(const std::vector<Colour5>& entries) {
  // Starting at opposite ends lets the first entry set both limits. On equal spreads red goes
  // before green, and blue before either.
  std::array<int, 3> low{31, 31, 31};
  std::array<int, 3> high{0, 0, 0};
  for (const Colour5& e : entries) {
    const int c[3] = {e.r, e.g, e.b};
    for (int k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], c[k]);
      high[k] = std::max(high[k], c[k]);
    }
  }
  const int red = high[0] - low[0];
  const int green = high[1] - low[1];
  const int blue = high[2] - low[2];
  if (red > blue && red >= green) return 0;
  if (green > blue) return 1;
  return 2;
}

int ChannelOf(const Colour5& c, int channel) {
  return channel == 0 ? c.r : channel == 1 ? c.g : c.b;
}

// Maps every cell of the histogram to its nearest entry.
class NearestEntry {
 public:
  explicit NearestEntry(const std::vector<Colour5>& entries)
      : entries_(entries), channel_(SearchChannel(entries)) {
    order_.resize(entries.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<int>(i);
    // Sorts in descending order, so a lower position has a larger channel value; entries of equal
    // value keep their palette order.
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
      return ChannelOf(entries_[a], channel_) > ChannelOf(entries_[b], channel_);
    });
    // The sorted position of the entry nearest each channel value; a value at or below the
    // midpoint of two neighbouring values goes with the smaller one. Among equal values the
    // first sorted position.
    std::array<int, 32> firstAt;
    firstAt.fill(-1);
    for (size_t p = order_.size(); p-- > 0;)
      firstAt[ChannelOf(entries_[order_[p]], channel_)] = static_cast<int>(p);
    // With the values 10 and 20 present, 15 starts at 10 and 16 at 20, since 32 exceeds 30.
    for (int v = 0; v < 256; ++v) {
      int below = -1;
      int above = -1;
      for (int w = std::min(v, 31); w >= 0 && below < 0; --w)
        if (firstAt[w] >= 0) below = w;
      for (int w = v; w < 32 && above < 0; ++w)
        if (firstAt[w] >= 0) above = w;
      int value = below;
      if (below < 0 || (above >= 0 && 2 * v > below + above)) value = above;
      start_[v] = firstAt[value];
    }
  }

  // Walks outwards from the start position in both directions. The difference along the sorted
  // channel is part of the full distance and only grows on the way out, so once its square exceeds
  // the best distance, that side cannot hold a nearer entry and is closed.
  int Find(const Colour5& colour) const {
    const int n = static_cast<int>(order_.size());
    const int key = ChannelOf(colour, channel_);
    int bestPos = start_[key];
    int best = Distance(colour, entries_[order_[bestPos]]);
    bool up = true;
    bool down = true;
    for (int step = 1; up || down; ++step) {
      for (int sign : {-1, 1}) {
        // A reference, so that clearing it closes the direction for the later steps too.
        bool& open = sign < 0 ? up : down;
        if (!open) continue;
        const int p = start_[key] + sign * step;
        if (p < 0 || p >= n) {
          open = false;
          continue;
        }
        const Colour5& e = entries_[order_[p]];
        const int along = ChannelOf(e, channel_) - key;
        if (along * along > best) {
          open = false;
          continue;
        }
        const int distance = Distance(colour, e);
        if (distance < best) {
          best = distance;
          bestPos = p;
        }
      }
    }
    return order_[bestPos];
  }

 private:
  // Held by reference: the palette must outlive this object and stay unchanged.
  const std::vector<Colour5>& entries_;
  int channel_;
  std::vector<int> order_;
  std::array<int, 256> start_{};
};

}  // namespace

bool ReduceToPalette(const DibImage& source, DibImage* target) {
  if (source.Empty() || target->Empty() || source.BitCount() != 24 || target->BitCount() != 8 ||
      source.Width() != target->Width() || source.Height() != target->Height() ||
      target->ColorTable == nullptr)
    return false;
  const LONG width = source.Width();
  const LONG height = source.Height();
  auto cellOf = [](const BYTE* bgr) {
    return (bgr[2] >> 3) << 10 | (bgr[1] >> 3) << 5 | bgr[0] >> 3;
  };

  std::vector<uint16_t> histogram(kCells, 0);
  for (LONG y = 0; y < height; ++y) {
    const BYTE* row = source.Row(y);
    for (LONG x = 0; x < width; ++x) {
      uint16_t& count = histogram[cellOf(row + 3 * x)];
      if (count < kCountLimit) ++count;
    }
  }
  std::vector<Cell> used;
  uint64_t total = 0;
  for (int i = 0; i < kCells; ++i) {
    if (histogram[i] == 0) continue;
    used.push_back({i, histogram[i]});
    total += histogram[i];
  }
  SortByCount(&used);

  // Starts at a tenth of the mean count: 100000 pixels in 500 cells give 20. It is halved until
  // more than 255 cells exceed it or it reaches zero. An image has at least one pixel, so the
  // divisor is not zero.
  uint64_t u = total / used.size() / 10;
  size_t candidates = 0;
  for (;;) {
    candidates = 0;
    while (candidates < used.size() && used[candidates].count > u) ++candidates;
    if (candidates > 255 || u == 0) break;
    u /= 2;
  }
  // With u 0 every used cell counts, so there is at least one candidate.
  const std::vector<Cell> chosen(used.begin(), used.begin() + static_cast<ptrdiff_t>(candidates));
  const std::vector<Colour5> entries = ChoosePalette(chosen);

  const NearestEntry nearest(entries);
  // Only used cells are searched, once each rather than once per pixel. Each pixel's cell was
  // counted above, so the -1 of an unused cell is never written out.
  std::vector<int16_t> mapped(kCells, -1);
  for (const Cell& cell : used)
    mapped[cell.index] = static_cast<int16_t>(nearest.Find(ColourOf(cell.index)));

  for (int i = 0; i < kEntries; ++i) {
    const Colour5& e = entries[i];
    // Widening by a shift leaves the low three bits zero, so the brightest level is 31 * 8 = 248.
    target->ColorTable[i] = RGBQUAD{static_cast<BYTE>(e.b << 3), static_cast<BYTE>(e.g << 3),
                                    static_cast<BYTE>(e.r << 3), 0};
  }
  target->ColorCount = kEntries;
  target->Header->biClrUsed = kEntries;
  target->Header->biClrImportant = kEntries;
  target->UpdateGreyFlag();
  for (LONG y = 0; y < height; ++y) {
    const BYTE* from = source.Row(y);
    BYTE* to = target->Row(y);
    for (LONG x = 0; x < width; ++x) to[x] = static_cast<BYTE>(mapped[cellOf(from + 3 * x)]);
  }
  return true;
}
