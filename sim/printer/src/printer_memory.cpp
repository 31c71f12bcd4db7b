/*
 * Builds the printer's memory with its factory values and turns it into the text of the state file
 * and back. FactoryMemory makes one block for each row of kGroups and fills it from kFactoryValues
 * and the configuration. MemoryText writes a named line for each block and record, and
 * ReadMemoryText finds its target by that name, through the same tables. Sizes in the tables bound
 * every block copied back, so tables and PrinterMemory must change together.
 */
#include "printer_memory.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace v820sim {

// Gives the code and block size of each settings group. A state file line for a group that is not
// here, or with another size, is refused, so removing or resizing a row makes older state files
// unreadable. The array's length is fixed and must follow the number of rows.
const GroupSpec kGroups[20] = {
    {.code = 0x5000, .size = 32, .user = true, .service = true},
    {.code = 0x5001, .size = 32, .service = true},
    {.code = 0x5002, .size = 32, .user = true, .service = true},
    {.code = 0x5003, .size = 64, .service = true},
    {.code = 0x5004, .size = 64, .service = true},
    {.code = 0x4900, .size = 32},
    {.code = 0x4901, .size = 32},
    {.code = 0x4902, .size = 32},
    {.code = 0x5200, .size = 32, .user = true},
    {.code = 0x4300, .size = 32, .user = true},
    {.code = 0x4700, .size = 32, .user = true, .service = true},
    {.code = 0x4701, .size = 32, .user = true},
    {.code = 0x4800, .size = 32, .user = true},
    {.code = 0x4D01, .size = 32, .user = true, .service = true},
    {.code = 0x4D02, .size = 32, .service = true},
    {.code = 0x4D03, .size = 32},
    {.code = 0x4500, .size = 32, .user = true},
    {.code = 0x4501, .size = 32, .user = true},
    {.code = 0x4D04, .size = 32, .user = true, .service = true},
    {.code = 0x4D05, .size = 32, .user = true},
};

namespace {

// One factory value: `width` bytes, little-endian, from byte `at` of a group's block. Bytes no
// row names are 0, as are the colour shifts and balances.
struct FactoryValue {
  uint16_t group;
  // The value must end within the group's block: at + width may not exceed its size, which nothing
  // checks when it is written.
  uint8_t at;
  uint8_t width;
  // Bytes above `width` are dropped.
  uint32_t value;
};

// Values are given as numbers and stored lowest byte first. The sleep time 10 becomes 0A 00 at
// bytes 6 and 7. The sub version 0x07000201 becomes 01 02 00 07, which reads in order as
// 01.02.00.07. Two single bytes can share a row: PET's 1 | (25 << 8) is 0x1901 and gives 01 at
// byte 5 and 19, which is 25, at byte 6. The mask is stored as 00 FF FF FF, last number first like
// the addresses.
constexpr FactoryValue kFactoryValues[] = {
    {.group = 0x5000, .at = 1, .width = 1, .value = 1},            // buzzer on
    {.group = 0x5000, .at = 3, .width = 1, .value = 30},           // power down after 30 min
    {.group = 0x5000, .at = 6, .width = 2, .value = 10},           // sleep after 10 min
    {.group = 0x5002, .at = 2, .width = 1, .value = 2},            // English
    {.group = 0x5002, .at = 5, .width = 1, .value = 128},          // LCD contrast
    {.group = 0x5002, .at = 8, .width = 1, .value = 1},            // LCD light on
    {.group = 0x5002, .at = 14, .width = 1, .value = 1},           // colour brightness middle
    {.group = 0x5002, .at = 29, .width = 1, .value = 1},           // feeder check on
    {.group = 0x5002, .at = 31, .width = 1, .value = 1},           // quality print mode
    {.group = 0x4900, .at = 1, .width = 3, .value = 1520},         // print count
    {.group = 0x4900, .at = 5, .width = 3, .value = 1873},         // total count
    {.group = 0x4900, .at = 12, .width = 4, .value = 0x07000201},  // sub version 01.02.00.07
    {.group = 0x4900, .at = 17, .width = 3, .value = 0x010318},    // FPGA version 01.03.24
    {.group = 0x4902, .at = 4, .width = 4, .value = 0x05000001},   // main boot 01.00.00.05
    {.group = 0x4902, .at = 12, .width = 4, .value = 0x02000001},  // sub boot 2 01.00.00.02
    {.group = 0x4902, .at = 20, .width = 4, .value = 0x01000001},  // sub boot 1 01.00.00.01
    {.group = 0x5200, .at = 10, .width = 2, .value = 10},          // ribbon near end at 10 %
    {.group = 0x5200, .at = 14, .width = 2, .value = 10},          // film near end at 10 %
    {.group = 0x4300, .at = 6, .width = 2, .value = 2},            // decurl front 2 s
    {.group = 0x4300, .at = 10, .width = 2, .value = 2},           // decurl back 2 s
    {.group = 0x4300, .at = 18, .width = 1, .value = 1},           // error cards to the right
    {.group = 0x4701, .at = 0, .width = 2, .value = 'B' | ('A' << 8)},
    {.group = 0x4800, .at = 1, .width = 2, .value = 0 | (30 << 8)},   // PVC, 30 mm/s
    {.group = 0x4800, .at = 5, .width = 2, .value = 1 | (25 << 8)},   // PET, 25 mm/s
    {.group = 0x4800, .at = 9, .width = 2, .value = 2 | (25 << 8)},   // PET-G, 25 mm/s
    {.group = 0x4800, .at = 13, .width = 2, .value = 3 | (30 << 8)},  // card 1, 30 mm/s
    {.group = 0x4800, .at = 17, .width = 2, .value = 4 | (30 << 8)},  // card 2, 30 mm/s
    {.group = 0x4800, .at = 21, .width = 2, .value = 5 | (30 << 8)},  // card 3, 30 mm/s
    {.group = 0x4D01, .at = 5, .width = 3, .value = 1873},            // card count
    {.group = 0x4D01, .at = 10, .width = 2, .value = 3100},           // average resistance
    {.group = 0x4D04, .at = 8, .width = 2, .value = 5},               // first transfer wait 5 min
    {.group = 0x4D05, .at = 4, .width = 2, .value = 'N' | ('P' << 8)},
    {.group = 0x4500, .at = 3, .width = 1, .value = 0x80},         // static address
    {.group = 0x4500, .at = 15, .width = 4, .value = 0xFFFFFF00},  // mask 255.255.255.0
    {.group = 0x4501, .at = 15, .width = 4, .value = 30},          // time-out 30 s
};

// Lowest byte first: 1000 in four bytes is E8 03 00 00. The width may be at most 4, as a shift by
// 32 bits or more is undefined.
void Put(uint8_t* at, size_t width, uint32_t value) {
  for (size_t i = 0; i < width; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Fills the rest of the field with zeros and cuts text that is too long: the 12 characters of the
// printer's serial number leave four zeros in 16 bytes. Text that fills the field has no
// terminating zero.
template <size_t N>
std::array<uint8_t, N> Text(const char* text) {
  std::array<uint8_t, N> field{};
  std::memcpy(field.data(), text, std::min(N, std::strlen(text)));
  return field;
}

std::string Hex(const uint8_t* bytes, size_t length) {
  std::string text;
  // Two digits and the terminating zero of snprintf.
  char two[3];
  for (size_t i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    text += two;
  }
  return text;
}

// Unlike ParseHex it takes empty text, as no bytes; records with a fixed size then fail on their
// size.
bool ReadHex(const std::string& text, Bytes* bytes) {
  if (text.size() % 2) return false;
  bytes->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    unsigned value = 0;
    // The digits are checked first because sscanf would skip a blank and take a sign.
    if (!std::isxdigit(static_cast<unsigned char>(text[i])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        std::sscanf(text.c_str() + i, "%2x", &value) != 1)
      return false;
    bytes->push_back(static_cast<uint8_t>(value));
  }
  return true;
}

// A record of the state file: its name and where it lives in the memory.
struct Record {
  const char* name;
  // A function instead of a pointer, so that one table serves each PrinterMemory.
  uint8_t* (*field)(PrinterMemory&);
  // Must be the size of the array that `field` points into, as it bounds the reading and the
  // copying of the record.
  size_t size;
};

// The names are part of the file format: a state file with a name that is not here is refused.
// Values whose length may vary are not listed and have lines of their own.
const Record kRecords[] = {
    {"info-4f00", [](PrinterMemory& m) { return m.info_4f00.data(); }, 32},
    {"status", [](PrinterMemory& m) { return m.status.data(); }, 32},
    {"printer-serial", [](PrinterMemory& m) { return m.printer_serial.data(); }, 16},
    {"head-serial", [](PrinterMemory& m) { return m.head_serial.data(); }, 17},
    {"data-word-01", [](PrinterMemory& m) { return m.data_word_01.data(); }, 2},
    {"performance", [](PrinterMemory& m) { return m.performance.data(); }, 6},
    {"clean", [](PrinterMemory& m) { return m.clean.data(); }, 72},
    {"password", [](PrinterMemory& m) { return m.password.data(); }, 6},
    {"customer-characters", [](PrinterMemory& m) { return m.customer_characters.data(); }, 28},
};

}  // namespace

// Null for a code that has no group.
const GroupSpec* FindGroup(uint16_t code) {
  for (const GroupSpec& g : kGroups)
    if (g.code == code) return &g;
  return nullptr;
}

// The table's values go in first; the fields that depend on this printer are written over them.
Bytes FactoryGroup(const GroupSpec& group, const std::array<uint8_t, 256>& identity,
                   const std::string& address, const std::array<uint8_t, 6>& mac) {
  Bytes block(group.size, 0);
  for (const FactoryValue& v : kFactoryValues)
    if (v.group == group.code) Put(block.data() + v.at, v.width, v.value);
  in_addr ip{};
  inet_pton(AF_INET, address.c_str(), &ip);
  // In host order the first number of a.b.c.d is the highest byte, so Put, which starts with the
  // lowest, stores d c b a.
  const uint32_t host = ntohl(ip.s_addr);
  switch (group.code) {
    case 0x5200:
      block[2] = identity[10];  // the ribbon in the printer
      break;
    case 0x4500:
      // Addresses are kept last number first: the host's address and its gateway x.y.z.1.
      Put(block.data() + 5, 4, host);
      // Clears the last number and sets it to 1: a.b.c.d gives a.b.c.1, stored as 1 c b a.
      Put(block.data() + 10, 4, (host & 0xFFFFFF00u) | 1u);
      break;
    case 0x4501:
      // The hardware address is also kept last byte first: mac[5] goes to byte 1 and mac[0] to
      // byte 6.
      for (size_t i = 0; i < 6; ++i) block[1 + i] = mac[5 - i];
      break;
    default:
      break;
  }
  return block;
}

// Takes the identity, address, hardware address and password from the configuration; the other
// values are fixed.
PrinterMemory FactoryMemory(const PrinterConfig& config) {
  PrinterMemory m;
  for (const GroupSpec& g : kGroups)
    m.groups[g.code] = FactoryGroup(g, config.identity, config.address, config.mac);
  m.info_4f00[17] = 80;  // ribbon left, %
  m.info_4f00[19] = 75;  // film left, %
  WriteStatus(PrinterStatus{}, &m.status);
  m.printer_serial = Text<16>("V820A0001234");
  m.head_serial = Text<17>("HD820-00042");
  m.data_word_01 = {0x01, 0x00};
  m.main_version = "V820;1.04.12;2026-03-18";
  // Only the lowest bit of the identity byte counts.
  m.performance[0] = config.identity[14] & 1;  // duplex when the unit is fitted
  Put(m.clean.data() + 16, 4, 3);              // three cleanings
  Put(m.clean.data() + 20, 4, 1000);           // clean every 1000 prints
  Put(m.clean.data() + 32, 4, 412);
  Put(m.clean.data() + 36, 4, 388);
  Put(m.clean.data() + 40, 4, 97);
  m.model_id = "01.820.0001";
  m.hex_info = {0x08, 0x20, 0x00, 0x01, 0x20, 0x26, 0x03, 0x18};
  // The copy is bounded on both sides because the length of the password is not checked here.
  std::memcpy(m.password.data(), config.password.data(),
              std::min(m.password.size(), config.password.size()));
  m.customer_characters[0] = 1;  // shown, on the left
  // The 13 characters fill bytes 2 to 14, without the terminating zero.
  std::memcpy(m.customer_characters.data() + 2, "V820 ID CARDS", 13);
  return m;
}

// Writes six fields at fixed places and leaves the other bytes as they are. The block mixes two
// byte orders: temperatures are lowest byte first, status words highest byte first.
void WriteStatus(const PrinterStatus& s, std::array<uint8_t, 32>* block) {
  auto little = [block](size_t at, int16_t v) {
    // The cast keeps the bits of a negative temperature: -5 is 0xFFFB and is stored as FB FF.
    Put(block->data() + at, 2, static_cast<uint16_t>(v));
  };
  auto big = [block](size_t at, uint32_t v) {
    // The shifts run 24, 16, 8, 0, so 0x01020304 is stored as 01 02 03 04.
    for (size_t i = 0; i < 4; ++i) (*block)[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  little(2, s.chassis_temp);
  little(6, s.head_temp);
  little(10, s.heater_roller_temp);
  big(12, s.main_status);
  big(20, s.error_status);
  big(24, s.warning_status);
}

// One line for each entry: a name, a blank and the value, in hexadecimal except for the two plain
// texts at the end. ReadMemoryText must know each name written here, or the printer could not load
// its own file.
std::string MemoryText(const PrinterMemory& memory) {
  PrinterMemory m = memory;  // the records' accessors take a memory they may change
  std::ostringstream out;
  out << "# v820-printer state\n";
  char code[8];
  for (const auto& [group, block] : m.groups) {
    std::snprintf(code, sizeof code, "%04X", group);
    out << "group-" << code << ' ' << Hex(block.data(), block.size()) << '\n';
  }
  for (const Record& r : kRecords) out << r.name << ' ' << Hex(r.field(m), r.size) << '\n';
  out << "hex-info " << Hex(m.hex_info.data(), m.hex_info.size()) << '\n';
  out << "main-version " << m.main_version << '\n';
  out << "model-id " << m.model_id << '\n';
  return out.str();
}

// Changes the memory line by line, so after a false return the lines before the bad one have
// already taken effect. The order of the lines does not matter, and of two with the same name the
// later wins.
bool ReadMemoryText(const std::string& text, PrinterMemory* memory, std::string* error) {
  std::istringstream in(text);
  std::string line;
  // Counts blank and comment lines too, so that the number in a message is that of the file.
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    // Split at the first blank only, so a plain text value may hold blanks. A line without one is
    // a name with an empty value.
    const size_t blank = line.find(' ');
    const std::string name = line.substr(0, blank);
    const std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
    auto fail = [&](const char* why) {
      *error = "line " + std::to_string(number) + " (" + name + "): " + why;
      return false;
    };
    // Handled before the hexadecimal reading, which would refuse these plain texts.
    if (name == "main-version" || name == "model-id") {
      (name == "main-version" ? memory->main_version : memory->model_id) = value;
      continue;
    }
    Bytes bytes;
    if (!ReadHex(value, &bytes)) return fail("not hexadecimal bytes");
    if (name == "hex-info") {
      // Taken at any length, including none.
      memory->hex_info = bytes;
      continue;
    }
    if (name.rfind("group-", 0) == 0) {
      unsigned code = 0;
      char end = 0;
      const GroupSpec* group = nullptr;
      // The %c catches anything after the four digits: for group-50001 it reads 5000 and then the
      // 1, which makes two conversions, and the name is refused.
      if (std::sscanf(name.c_str() + 6, "%4x%c", &code, &end) == 1)
        group = FindGroup(static_cast<uint16_t>(code));
      if (!group) return fail("no such group");
      if (bytes.size() != group->size) return fail("not the group's size");
      memory->groups[group->code] = bytes;
      continue;
    }
    const Record* record = nullptr;
    for (const Record& r : kRecords)
      if (name == r.name) record = &r;
    if (!record) return fail("no such record");
    if (bytes.size() != record->size) return fail("not the record's size");
    // The size check above keeps this copy within the record's array.
    std::memcpy(record->field(*memory), bytes.data(), bytes.size());
  }
  return true;
}

}  // namespace v820sim
