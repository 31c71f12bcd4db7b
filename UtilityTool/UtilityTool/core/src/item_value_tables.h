// The show-side tables of the item families, by the row's name text id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

enum class ValueSource { Group, PerformanceRecord };

struct OptionText {
  const WCHAR* text;
  int code;
};

// One byte chosen from option texts.
struct OptionItem {
  int32_t id;
  ValueSource source;
  uint16_t group;
  uint8_t offset;
  std::span<const OptionText> options;
  const WCHAR* otherCodes;  // shown for a code with no text; null shows an empty value
  const WCHAR* units;
};

// A whole number of 1 to 4 little-endian bytes shown with "%d".
struct NumberItem {
  int32_t id;
  uint16_t group;
  uint8_t offset;
  uint8_t width;
  bool isSigned;
  const WCHAR* units;
};

// The card-type family: kCardTypeEntries entries of four bytes in group 0x4800, among them the
// heater's speed and its offset (kept less kHeaterOffsetBase), by their rows' name text ids.
inline constexpr int32_t kHeaterSpeedRow = 249;
inline constexpr int32_t kHeaterOffsetRow = 251;
inline constexpr std::size_t kCardTypeEntries = 6;
inline constexpr int kHeaterOffsetBase = 202;

std::span<const OptionItem> OptionItems();
std::span<const NumberItem> NumberItems();
