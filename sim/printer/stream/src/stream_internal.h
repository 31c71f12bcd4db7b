// Helpers of the stream reader.
#pragma once

#include "printer_stream/stream.h"

#include <cstdio>

namespace sim::stream {

inline uint16_t GetU16Le(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// The bytes FC FF give 0xFFFC, which is -4.
inline int16_t GetS16Le(const uint8_t* p) {
  return static_cast<int16_t>(GetU16Le(p));
}
inline uint32_t GetU32Le(const uint8_t* p) {
  // Each byte is widened first, since shifting a promoted int by 24 could reach its sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Returns false so that a reader can record the error and leave in one statement.
inline bool Fail(Error& error, size_t offset, std::string message) {
  error.offset = offset;
  error.message = std::move(message);
  return false;
}

inline std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

}  // namespace sim::stream
