// The built-in level screens, row by row. Their values are generated at build time by
// generator/screen_data.cpp, by the construction rule described in
// generator/screen_construction.h.
#pragma once

#include <windows.h>

namespace screen::data {

constexpr INT32 kThreshold40Side = 40;
constexpr INT32 kThreshold60Side = 60;

// A, B (A turned a quarter turn counter-clockwise, before the provider's row move) and C.
extern const BYTE kThreshold40[3][kThreshold40Side * kThreshold40Side];
// Index 0, its quarter turn and its mirror about the main diagonal.
extern const BYTE kThreshold60[3][kThreshold60Side * kThreshold60Side];

}  // namespace screen::data
