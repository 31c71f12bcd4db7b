// The printer's settings as raw bytes, as the parameter-group engine reads and writes them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Room for the largest group (0x5003 and 0x5004 have 64 bytes, the others 32).
using ParameterGroupBlock = std::array<uint8_t, 64>;

// The bytes a group's block has on the printer: 64 for 0x5003 and 0x5004, else 32.
constexpr size_t ParameterGroupSize(uint16_t code) {
  return code == 0x5003 || code == 0x5004 ? 64 : 32;
}

struct ParameterModel {
  // Holds a zero block for every group from the start, so that a transfer on a worker only
  // changes blocks, never the map that other threads look groups up in.
  ParameterModel();

  std::map<uint16_t, ParameterGroupBlock> groups;
  std::array<uint8_t, 32> InfoBlock4F00{};
  std::array<uint8_t, 32> PrinterStatusBlock{};
  std::array<uint8_t, 6> PerformanceRecord{};
  // Clean Counts at [16..19], Maximum Print Counts at [20..23], record i's print count at
  // [32 + 4i .. 35 + 4i], all unsigned 32-bit little-endian.
  std::array<uint8_t, 72> CleanRecord{};
  // ANSI texts ending at the first zero byte or at the end of the field.
  std::array<uint8_t, 16> PrinterSerialRecord{};
  std::array<uint8_t, 17> HeadSerialRecord{};
  std::array<uint8_t, 2> DataWord01{};
  bool HeadSerialEdited = false;
  std::string MainVersionText;                      // ANSI, at most 58 bytes
  std::optional<std::string> ModelIdText;           // ANSI; none when it was not read
  std::optional<std::vector<uint8_t>> HexInfoData;  // none when it was not read
  uint8_t LaminatorConfig = 0;                      // PrinterIdentityBlock byte 33

  // The block of a group; a group never read is all zero.
  const ParameterGroupBlock& Group(uint16_t code) const;
  ParameterGroupBlock& Group(uint16_t code) { return groups[code]; }

  // Zeroes every block and record; ModelIdText, HexInfoData and LaminatorConfig stay.
  void ClearValues();
};
