// Build tool: generates the format library's built-in 40 x 40 and 60 x 60 level screens (as a
// C++ source) and its 58 "DAT" screen resources (as files with a resource manifest), all by
// the construction rule of screen_construction.h, from fixed seeds.
//
//   screen_data <output folder>
//
// writes builtin_screens.cpp, screen_resources.manifest and dat/<id>.dat.
#include "screen_construction.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace screengen {
namespace {

constexpr int kResourceLanguage = 2052;

// A screen repeating along (p, q), (-q, p), or with `mirrored` along (-p, q), (q, p).
Lattice Rotated(int p, int q, bool mirrored) {
  return mirrored ? Lattice{{-p, q}, {q, p}} : Lattice{{p, q}, {-q, p}};
}

Lattice Square(int side) {
  return {{side, 0}, {0, side}};
}

std::vector<Pin> Row(int y, std::initializer_list<int> levels, int x0 = 0) {
  std::vector<Pin> pins;
  int x = x0;
  for (int level : levels) pins.push_back({x++, y, level});
  return pins;
}

std::vector<Pin> Joined(std::vector<Pin> a, const std::vector<Pin>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// --- The 40 x 40 screens: A, B = A turned a quarter turn counter-clockwise (one level
// lower), C = A mirrored about its main diagonal and moved 20 columns. ---

Vec TurnedCounterClockwise(int side, int x, int y) {
  return {side - 1 - y, x};
}

struct Screens40 {
  Matrix a, b, c;
};

Screens40 BuildScreens40() {
  constexpr int n = 40;
  const DerivedSpec b = {
      .map = [](int x, int y) { return TurnedCounterClockwise(n, x, y); },
      .offset = -1,
      .lowest = 0,
      .highest = 254,
      // The provider hands out B from its third row on; this is that row.
      .pins = Row(2, {221, 71, 32, 51, 89, 59, 39, 78, 195, 243,  //
                      207, 64, 26, 45, 93, 61, 43, 82, 202, 233}),
      .distinct = 228,
  };
  const DerivedSpec c = {
      .map =
          [](int x, int y) {
            return Vec{y + 20, x};
          },
      .offset = 0,
      .lowest = 1,
      .highest = 255,
      .pins = Row(0, {1, 10, 119, 185, 155, 105, 137, 163, 114, 23,  //
                      6, 14, 126, 176, 147, 100, 141, 169, 109, 19}),
      .distinct = 229,
  };
  const std::vector<Pin> own = Joined(Row(0, {1, 28, 131, 198, 125, 88, 110, 213, 157, 44,  //
                                              9, 36, 142, 197, 123, 91, 114, 218, 146, 38}),
                                      Row(1, {9,  46, 159, 238, 176, 58, 20, 68, 106, 84,  //
                                              17, 54, 171, 245, 181, 60, 23, 70, 97,  76}));
  const ScreenSpec a = {
      .side = n,
      .dots = {{8, -4}, {4, 8}},
      .phase = {0, 0},
      .lowestLevel = 1,
      .topBase = 255,
      .lowestPair = true,
      .order = DotOrder::Dispersed,
      // Repeats exactly along (12, 4), (-4, 12) and within 4 levels along (20, 0), (0, 20),
      // before the distinct levels are brought to their count.
      .jitter = {{{{12, 4}, {-4, 12}}, 4}},
      .seed = 0x40A,
      .pins = Joined(Joined(own, PinsInSource(b)), PinsInSource(c)),
      .distinct = 230,
  };
  Screens40 s;
  s.a = BuildScreen(a);
  s.b = Derive(s.a, b);
  s.c = Derive(s.a, c);
  return s;
}

// --- The 60 x 60 screens: index 0, its quarter turn counter-clockwise moved 20 rows, and its
// mirror about the main diagonal; both derived ones top out at 254. ---

struct Screens60 {
  Matrix m0, m1, m2;
};

Screens60 BuildScreens60() {
  constexpr int n = 60;
  const DerivedSpec m1 = {
      .map =
          [](int x, int y) {
            const Vec v = TurnedCounterClockwise(n, x, y);
            return Vec{v.x, v.y + 20};
          },
      .offset = 0,
      .lowest = 1,
      .highest = 254,
      .pins = Row(0, {76, 145, 245, 185, 63, 106, 47, 11, 28, 124,  //
                      80, 152, 236, 177, 58, 100, 53, 17, 34, 120}),
      .distinct = 0,
  };
  const DerivedSpec m2 = {
      .map =
          [](int x, int y) {
            return Vec{y, x};
          },
      .offset = 0,
      .lowest = 1,
      .highest = 254,
      .pins = Row(0, {1, 19, 138, 93, 166, 212, 190, 67, 109, 41,  //
                      7, 22, 136, 89, 160, 224, 204, 74, 117, 37}),
      .distinct = 0,
  };
  const std::vector<Pin> own = Row(0, {2, 57, 159, 28, 108, 255, 140, 53, 202, 83,  //
                                       8, 63, 166, 32, 113, 239, 137, 48, 195, 75});
  const ScreenSpec m0 = {
      .side = n,
      .dots = {{8, 4}, {-4, 8}},
      .phase = {0, 0},
      .lowestLevel = 1,
      .topBase = 255,
      .lowestPair = true,
      .order = DotOrder::Dispersed,
      // Nearly equal 20 x 20 blocks: within 1 level every 20 across, within 2 every 20 down.
      .jitter = {{{{20, 0}, {0, 60}}, 2}, {{{60, 0}, {0, 20}}, 1}},
      .seed = 0x60A,
      .pins = Joined(Joined(own, PinsInSource(m1)), PinsInSource(m2)),
      .distinct = 239,
  };
  Screens60 s;
  s.m0 = BuildScreen(m0);
  s.m1 = Derive(s.m0, m1);
  s.m2 = Derive(s.m0, m2);
  return s;
}

// --- The data resources ---

enum class Kind {
  Clustered,  // a clustered-dot screen on the listed lattice
  Fine16,     // 16 x 16: dots on (4, 4), (-4, 4), nearly repeating along (8, 8), (-8, 8)
  Fine24,     // 24 x 24: dots on (4, 4), (-4, 4), nearly repeating along (8, 0), (0, 8)
  Block8,     // 16 x 16: an 8 x 8 dispersed block repeated 2 x 2 within one level
};

struct ResourceSpec {
  int id;
  int side;
  Kind kind;
  int p, q;       // lattice (p, q), (-q, p) of a clustered screen
  bool mirrored;  // the lattice mirrored left to right: (-p, q), (q, p)
};

constexpr ResourceSpec kResources[] = {
    {1072, 16, Kind::Block8},
    {1074, 16, Kind::Fine16},
    {1071, 24, Kind::Fine24},
    {1040, 40, Kind::Clustered, 6, 2, true},
    {1041, 40, Kind::Clustered, 6, 2, false},
    {1043, 40, Kind::Clustered, 6, 2, true},
    {1044, 40, Kind::Clustered, 6, 2, false},
    {1035, 52, Kind::Clustered, 6, 4, true},
    {1037, 52, Kind::Clustered, 6, 4, false},
    {1042, 52, Kind::Clustered, 6, 4, true},
    {1045, 52, Kind::Clustered, 6, 4, false},
    {1055, 52, Kind::Clustered, 6, 4, true},
    {1056, 52, Kind::Clustered, 6, 4, false},
    {1068, 52, Kind::Clustered, 6, 4, true},
    {1061, 68, Kind::Clustered, 5, 3, true},
    {1064, 68, Kind::Clustered, 8, 2, false},
    {1060, 80, Kind::Clustered, 6, 2, true},
    {1066, 120, Kind::Clustered, 6, 2, true},
    {1067, 120, Kind::Clustered, 6, 2, false},
    {1063, 136, Kind::Clustered, 5, 3, true},
    {1008, 200, Kind::Clustered, 6, 2, true},
    {1009, 200, Kind::Clustered, 6, 2, false},
    {1010, 200, Kind::Clustered, 6, 2, true},
    {1019, 200, Kind::Clustered, 6, 2, false},
    {1022, 200, Kind::Clustered, 6, 2, true},
    {1023, 200, Kind::Clustered, 6, 2, false},
    {1024, 200, Kind::Clustered, 6, 2, true},
    {1031, 204, Kind::Clustered, 5, 3, true},
    {1032, 204, Kind::Clustered, 5, 3, false},
    {1034, 204, Kind::Clustered, 8, 2, true},
    {1036, 204, Kind::Clustered, 8, 2, false},
    {1013, 208, Kind::Clustered, 6, 4, true},
    {1014, 208, Kind::Clustered, 6, 4, false},
    {1025, 208, Kind::Clustered, 6, 4, true},
    {1026, 208, Kind::Clustered, 6, 4, false},
    {1051, 208, Kind::Clustered, 6, 4, true},
    {1052, 208, Kind::Clustered, 6, 4, false},
    {1049, 240, Kind::Clustered, 6, 2, true},
    {1050, 240, Kind::Clustered, 6, 2, false},
    {1065, 240, Kind::Clustered, 6, 2, true},
    {1033, 260, Kind::Clustered, 6, 4, true},
    {1038, 260, Kind::Clustered, 6, 4, false},
    {1039, 260, Kind::Clustered, 6, 4, true},
    {1053, 280, Kind::Clustered, 6, 2, true},
    {1054, 280, Kind::Clustered, 6, 2, false},
    {1057, 280, Kind::Clustered, 6, 2, true},
    {1058, 280, Kind::Clustered, 6, 2, false},
    {1015, 348, Kind::Clustered, 7, 3, true},
    {1016, 348, Kind::Clustered, 7, 3, false},
    {1017, 348, Kind::Clustered, 7, 3, true},
    {1018, 348, Kind::Clustered, 7, 3, false},
    {1027, 348, Kind::Clustered, 7, 3, true},
    {1028, 348, Kind::Clustered, 7, 3, false},
    {1029, 348, Kind::Clustered, 7, 3, true},
    {1030, 348, Kind::Clustered, 7, 3, false},
};

enum class Derivation {
  MirroredTopToBottom,
  TurnedClockwise,
  MirroredLeftToRightOneLevelLower,
};

// Resources made from another one, after the one they are made from.
struct DerivedResourceSpec {
  int id;
  int from;
  Derivation how;
};

constexpr DerivedResourceSpec kDerivedResources[] = {
    {1073, 1074, Derivation::MirroredTopToBottom},
    {1069, 1073, Derivation::TurnedClockwise},
    {1070, 1071, Derivation::MirroredLeftToRightOneLevelLower},
};

// Bases reach past 255 so that about 5 % of the elements lie in 251..255.
constexpr int kResourceTopBase = 262;
// Per-pixel jitter of the clustered screens: a lattice translation moves a level by at most
// this, about 2.3 levels on average.
constexpr int kClusteredJitter = 6;

Vec PhaseOf(int id, int side) {
  const uint64_t h = static_cast<uint64_t>(id) * 0x9E3779B97F4A7C15ull;
  return {static_cast<int>((h >> 20) % side), static_cast<int>((h >> 40) % side)};
}

ScreenSpec ResourceScreen(const ResourceSpec& r) {
  ScreenSpec spec = {
      .side = r.side,
      .dots = Rotated(r.p, r.q, r.mirrored),
      .phase = PhaseOf(r.id, r.side),
      .lowestLevel = 1,
      .topBase = kResourceTopBase,
      .lowestPair = false,
      .order = DotOrder::Clustered,
      .jitter = {{Square(r.side), kClusteredJitter}},
      .seed = 0xDA7000ull + r.id,
      .pins = {},
      .distinct = 0,
  };
  const Lattice fine = {{4, 4}, {-4, 4}};
  switch (r.kind) {
    case Kind::Clustered:
      break;
    case Kind::Fine16:
      spec.dots = fine;
      spec.jitter = {{{{8, 8}, {-8, 8}}, 7}, {Square(16), 1}};
      break;
    case Kind::Fine24:
      spec.dots = fine;
      spec.lowestLevel = 2;
      spec.jitter = {{Square(8), 5}, {Square(24), 1}};
      break;
    case Kind::Block8:
      spec.dots = Square(8);
      spec.phase = {0, 0};
      spec.lowestLevel = 2;
      spec.order = DotOrder::Dispersed;
      spec.jitter = {{Square(16), 1}};
      spec.pins = Row(0, {2, 197, 49, 250, 14, 210, 61, 255, 2, 196, 49, 250, 14, 210, 61, 255});
      break;
  }
  return spec;
}

DerivedSpec DerivedResource(Derivation how, int n) {
  DerivedSpec spec = {
      .map = {}, .offset = 0, .lowest = 1, .highest = 255, .pins = {}, .distinct = 0};
  switch (how) {
    case Derivation::MirroredTopToBottom:
      spec.map = [n](int x, int y) { return Vec{x, n - 1 - y}; };
      break;
    case Derivation::TurnedClockwise:
      spec.map = [n](int x, int y) { return Vec{y, n - 1 - x}; };
      break;
    case Derivation::MirroredLeftToRightOneLevelLower:
      spec.map = [n](int x, int y) { return Vec{n - 1 - x, y}; };
      spec.offset = -1;
      break;
  }
  return spec;
}

// --- Output ---

void WriteArray(std::FILE* out, const char* name, const Matrix* const* matrices, int count) {
  const int size = matrices[0]->side * matrices[0]->side;
  std::fprintf(out, "const BYTE %s[%d][%d] = {\n", name, count, size);
  for (int k = 0; k < count; ++k) {
    std::fprintf(out, "    {");
    for (int i = 0; i < size; ++i)
      std::fprintf(out, "%s%d",
                   i == 0        ? ""
                   : i % 20 == 0 ? ",\n     "
                                 : ",",
                   matrices[k]->values[i]);
    std::fprintf(out, "},\n");
  }
  std::fprintf(out, "};\n\n");
}

void WriteBuiltIns(const std::filesystem::path& path, const Screens40& s40, const Screens60& s60) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (!out) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::fprintf(
      out,
      "// Generated by screen_data; do not edit.\n#include \"screen/builtin_screens.h\"\n\n"
      "namespace screen::data {\n\n");
  const Matrix* m40[] = {&s40.a, &s40.b, &s40.c};
  const Matrix* m60[] = {&s60.m0, &s60.m1, &s60.m2};
  WriteArray(out, "kThreshold40", m40, 3);
  WriteArray(out, "kThreshold60", m60, 3);
  std::fprintf(out, "}  // namespace screen::data\n");
  std::fclose(out);
}

void WriteResources(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder / "dat");
  std::ofstream manifest(folder / "screen_resources.manifest");
  manifest << "# type name language file\n";
  std::map<int, Matrix> made;
  const auto write = [&](int id, Matrix m) {
    const std::string file = "dat/" + std::to_string(id) + ".dat";
    std::ofstream data(folder / file, std::ios::binary);
    for (int v : m.values) data.put(static_cast<char>(v));
    manifest << "DAT " << id << ' ' << kResourceLanguage << ' ' << file << '\n';
    made.emplace(id, std::move(m));
  };
  for (const ResourceSpec& r : kResources) write(r.id, BuildScreen(ResourceScreen(r)));
  for (const DerivedResourceSpec& r : kDerivedResources) {
    const Matrix& from = made.at(r.from);
    write(r.id, Derive(from, DerivedResource(r.how, from.side)));
  }
}

}  // namespace
}  // namespace screengen

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: screen_data <output folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  screengen::WriteBuiltIns(folder / "builtin_screens.cpp", screengen::BuildScreens40(),
                           screengen::BuildScreens60());
  screengen::WriteResources(folder);
  return 0;
}
