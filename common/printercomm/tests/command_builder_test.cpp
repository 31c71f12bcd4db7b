/*
 * Checks BuildPrinterCommand byte for byte: the frame for an id and sub-code, the refusals, and
 * who owns the buffer. A null buffer pointer makes it allocate, and BuildAllocated takes that
 * memory over and copies it for comparison. A pointer to the test's own storage normally makes it
 * write there, with the length going in as the capacity. The result is the frame's size, 0 for an
 * unknown command, or -1 for bad data or too little room.
 */
#include "printercomm/command_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

struct Built {
  int result;
  Bytes bytes;
};

// Builds into a fresh buffer of the layer's own and takes it back.
Built BuildAllocated(DWORD id, WORD sub, const Bytes& data = {}, bool withData = true) {
  BYTE* buffer = nullptr;
  DWORD length = 0;
  int result = BuildPrinterCommand(id, sub, withData ? data.data() : nullptr,
                                   static_cast<DWORD>(data.size()), &buffer, &length);
  // The array form of delete matches memory the builder must get from new[]. Ownership starts
  // before the copy, so a throwing assign leaks nothing.
  std::unique_ptr<BYTE[]> owned(buffer);
  Built built{result, {}};
  if (buffer) built.bytes.assign(buffer, buffer + length);
  return built;
}

// Pads with zeros to the 16 bytes (0x10) that the RFID headers announce: the 14 characters of RFID
// Find Card get two. Longer text would be cut.
Bytes Text16(const char* text) {
  Bytes b(text, text + std::char_traits<char>::length(text));
  b.resize(16, 0);
  return b;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Case {
  const char* name;
  DWORD id;
  WORD sub;
  Bytes data;
  Bytes expected;
};

// The two sums cover each byte before them, the leading 0x1D included, and are stored low byte
// first: 0x1D + 0x57 + 0x01 + 0xF0 + 0xF0 = 0x255 gives 0x55, 0x02. An extended read sends both
// sub-code bytes for 0x0701 but only the low one, 0x05, for 0x0105. Id 0x5288 carries its sub-code
// in its own low byte, so the 0x1234 beside it leaves no trace.
TEST(BuildPrinterCommand, BuildsEveryKindByteForByte) {
  const Bytes password = {'1', '2', '3', '4', '5', '6'};
  const Bytes eight = {1, 2, 3, 4, 5, 6, 7, 8};
  const Case cases[] = {
      {"extended read 0701", 0x03, 0x0701, {}, {0x1D, 0x03, 0x07, 0x01}},
      {"extended read, other sub", 0x03, 0x0105, {}, {0x1D, 0x03, 0x05}},
      {"info read 5000", 0x41, 0x5000, {}, {0x1C, 0x41, 0x50, 0x00, 0, 0, 0, 0}},
      {"info read 4F00", 0x41, 0x4F00, {}, {0x1C, 0x41, 0x4F, 0x00, 0, 0, 0, 0}},
      {"group read", 0x72, 0x1389, {}, {0x1C, 0x72, 0x13, 0x89, 0, 0, 0, 0}},
      {"data read 0902", 0x52, 0x0902, {}, {0x1D, 0x52, 0x09, 0x02}},
      {"data read 0905", 0x52, 0x0905, {}, {0x1D, 0x52, 0x09, 0x05}},
      {"data read 82", 0x52, 0x82, {}, {0x1D, 0x52, 0x82}},
      {"data read 88 by its own id", 0x5288, 0x1234, {}, {0x1D, 0x52, 0x88}},
      {"data write 01 with its sum", 0x57, 0x01, {0xF0, 0xF0}, {0x1D, 0x57, 0x01, 0xF0, 0xF0, 0x55, 0x02}},
      {"data write 06 with eight bytes", 0x57, 0x06, eight,
       Concat({0x1D, 0x57, 0x06, 0x08, 0x00}, eight)},
      {"data write 74", 0x57, 0x74, {9, 8, 7}, {0x1D, 0x57, 0x74, 0x03, 0x00, 9, 8, 7}},
      {"password write with its sum", 0x57, 0x0D, password,
       Concat(Concat({0x1D, 0x57, 0x0D}, password), {0xB6, 0x01})},
      {"group write", 0x77, 0x1389, {0xAB, 0xCD},
       {0x1C, 0x77, 0x13, 0x89, 0x02, 0, 0, 0, 0xAB, 0xCD}},
      {"rfid find card", 0xAA, 0x8000, {}, Concat({0x1C, 0xAA, 0x80, 0, 0x10, 0, 0, 0}, Text16("RFID Find Card"))},
      {"rfid get status", 0xAA, 0x8100, {}, Concat({0x1C, 0xAA, 0x81, 0, 0x10, 0, 0, 0}, Text16("RFID Get Status"))},
      {"rfid find stop", 0xAA, 0x8200, {}, Concat({0x1C, 0xAA, 0x82, 0, 0x10, 0, 0, 0}, Text16("RFID Find Stop"))},
      {"post write", 0x130, 0, {}, {0x1D, 0x01, 0x30}},
      {"printer control 40", 0x240, 0, {}, {0x1D, 0x02, 0x40}},
      {"printer control 45", 0x245, 0, {}, {0x1D, 0x02, 0x45}},
      {"printer control 51", 0x251, 0, {}, {0x1D, 0x02, 0x51}},
      {"printer control 52", 0x252, 0, {}, {0x1D, 0x02, 0x52}},
      {"mode packet 0", 0x1A00, 0, {}, {0x1D, 0x1A, 0x1B, 0x1C, 0x1D, 'M', 'O', 'D', 'E', 0}},
      {"mode packet 2", 0x1A02, 0, {}, {0x1D, 0x1A, 0x1B, 0x1C, 0x1D, 'M', 'O', 'D', 'E', 2}},
      {"printer reset", 0x1B49, 0, {}, Concat({0x1B, 0x49, 0, 0, 0x08, 0, 0, 0}, Bytes(8, 0))},
  };
  for (const Case& c : cases) {
    Built built = BuildAllocated(c.id, c.sub, c.data);
    EXPECT_EQ(built.result, static_cast<int>(c.expected.size())) << c.name;
    EXPECT_EQ(built.bytes, c.expected) << c.name;
  }
}

TEST(BuildPrinterCommand, GroupWriteCarriesTheLengthModulo256) {
  Bytes data(300, 0x5A);
  Built built = BuildAllocated(0x77, 0x1389, data);
  EXPECT_EQ(built.result, 308);
  ASSERT_EQ(built.bytes.size(), 308u);
  // 300 is 0x12C, of which this byte keeps 0x2C.
  EXPECT_EQ(built.bytes[4], 0x2C);
  EXPECT_EQ(Bytes(built.bytes.begin() + 8, built.bytes.end()), data);
}

// An unknown id or RFID sub-code gives 0, a known command with unusable data -1. The rows without
// data pass a null pointer with a size of six, so the pointer alone must cause the refusal.
TEST(BuildPrinterCommand, RefusesWhatItCannotBuild) {
  const Bytes six = {1, 2, 3, 4, 5, 6};
  struct Refusal {
    const char* name;
    DWORD id;
    WORD sub;
    Bytes data;
    bool withData;
    int result;
  } cases[] = {
      {"unknown id", 0x99, 0, {}, true, 0},
      {"unknown rfid sub", 0xAA, 0x8300, {}, true, 0},
      {"data write without data", 0x57, 0x01, six, false, -1},
      {"group write without data", 0x77, 0x1389, six, false, -1},
      {"password longer than 32 bytes", 0x57, 0x0D, Bytes(33, '7'), true, -1},
      {"password shorter than six bytes", 0x57, 0x0D, {1, 2}, true, -1},
      {"data write 01 with one byte", 0x57, 0x01, {1}, true, -1},
  };
  for (const Refusal& c : cases) {
    BYTE* buffer = nullptr;
    // 77 is a marker: finding it afterwards shows that a refusal left the length alone.
    DWORD length = 77;
    EXPECT_EQ(BuildPrinterCommand(c.id, c.sub, c.withData ? c.data.data() : nullptr,
                                  static_cast<DWORD>(c.data.size()), &buffer, &length),
              c.result)
        << c.name;
    EXPECT_EQ(buffer, nullptr) << c.name;
    EXPECT_EQ(length, 77u) << c.name;
  }
  // A data write sub-code without a form reports an empty command.
  BYTE* buffer = nullptr;
  DWORD length = 77;
  EXPECT_EQ(BuildPrinterCommand(0x57, 0x55, six.data(), 6, &buffer, &length), 0);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(length, 0u);
}

TEST(BuildPrinterCommand, WritesIntoTheCallersBuffer) {
  BYTE storage[32];
  std::fill(std::begin(storage), std::end(storage), 0xEE);
  BYTE* buffer = storage;
  // The first call leaves this capacity at 32, which the second call needs; after that it is 4, so
  // a further call would offer only 4 bytes.
  DWORD length = sizeof storage;
  // Info, group read and group write leave the caller's length; the rest report their own.
  EXPECT_EQ(BuildPrinterCommand(0x41, 0x5000, nullptr, 0, &buffer, &length), 8);
  EXPECT_EQ(length, sizeof storage);
  EXPECT_EQ(Bytes(storage, storage + 9), (Bytes{0x1C, 0x41, 0x50, 0, 0, 0, 0, 0, 0xEE}));
  EXPECT_EQ(BuildPrinterCommand(0x52, 0x0902, nullptr, 0, &buffer, &length), 4);
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(buffer, storage);
}

// Each size is below the frame's length: 7 for 8 bytes, 3 for 4, 2 for 3, and 8 for the reset's
// 16. storage is larger than the size offered, so a small overrun stays inside the array.
TEST(BuildPrinterCommand, NeverRunsPastTheCallersBuffer) {
  struct Small {
    const char* name;
    DWORD id;
    WORD sub;
    DWORD size;
  } cases[] = {
      {"info read in 7 bytes", 0x41, 0x5000, 7},
      {"group read in 7 bytes", 0x72, 0x1389, 7},
      {"data read 0905 in 3 bytes", 0x52, 0x0905, 3},
      {"data read in 2 bytes", 0x52, 0x82, 2},
      {"printer reset in 8 bytes", 0x1B49, 0, 8},
  };
  for (const Small& c : cases) {
    BYTE storage[16] = {};
    BYTE* buffer = storage;
    DWORD length = c.size;
    EXPECT_EQ(BuildPrinterCommand(c.id, c.sub, nullptr, 0, &buffer, &length), -1) << c.name;
    // Every frame here starts with a non-zero byte, so a 0 shows that the room was checked before
    // writing.
    EXPECT_EQ(storage[0], 0) << c.name;
  }
}

TEST(BuildPrinterCommand, ExtendedRead0701AlwaysAllocates) {
  BYTE storage[8] = {};
  BYTE* buffer = storage;
  DWORD length = sizeof storage;
  EXPECT_EQ(BuildPrinterCommand(0x03, 0x0701, nullptr, 0, &buffer, &length), 4);
  // Must stop the test if the buffer is still storage, because owned would then call delete[] on a
  // stack array.
  ASSERT_NE(buffer, storage);
  std::unique_ptr<BYTE[]> owned(buffer);
  EXPECT_EQ(Bytes(buffer, buffer + length), (Bytes{0x1D, 0x03, 0x07, 0x01}));
  EXPECT_EQ(storage[0], 0);
}

}  // namespace
