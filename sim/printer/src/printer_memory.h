// What the simulated printer keeps across commands and restarts: its parameter groups, the
// information blocks and data records, the service password and the customer characters;
// their factory values and the state file's text form. Private to v820sim.
#pragma once

#include "v820sim/printer.h"

#include <array>
#include <map>
#include <string>

namespace v820sim {

// One parameter group: its code, its size and which of the utility's modes writes it (the
// groups that Restore All puts back in that mode).
struct GroupSpec {
  uint16_t code;
  uint8_t size;
  bool user = false;
  bool service = false;
};
// Every group, in the utility's order of transfer.
extern const GroupSpec kGroups[20];
const GroupSpec* FindGroup(uint16_t code);

struct PrinterMemory {
  std::map<uint16_t, Bytes> groups;  // every group of kGroups, at its size
  std::array<uint8_t, 32> info_4f00{};
  std::array<uint8_t, 32> status{};
  std::array<uint8_t, 16> printer_serial{};
  std::array<uint8_t, 17> head_serial{};
  std::array<uint8_t, 2> data_word_01{};
  std::string main_version;  // "V820;<version>;<date>"
  std::array<uint8_t, 6> performance{};
  std::array<uint8_t, 72> clean{};
  std::string model_id;
  Bytes hex_info;
  std::array<uint8_t, 6> password{};
  std::array<uint8_t, 28> customer_characters{};
};

// The factory block of a group, in agreement with the identity block (ribbon code), the
// printer's address and its MAC address.
Bytes FactoryGroup(const GroupSpec& group, const std::array<uint8_t, 256>& identity,
                   const std::string& address, const std::array<uint8_t, 6>& mac);
// The memory of a printer fresh from the factory; its password is config.password.
PrinterMemory FactoryMemory(const PrinterConfig& config);
// The status fields written into a status block; the bytes no field names stay.
void WriteStatus(const PrinterStatus& status, std::array<uint8_t, 32>* block);

// The state file: a line per record, "<name> <value>" (hexadecimal bytes, or text for the
// version and the model id); lines beginning with '#' are comments.
std::string MemoryText(const PrinterMemory& memory);
// Records the text names replace those of *memory; false with the line and its fault in
// *error for a record that cannot be read.
bool ReadMemoryText(const std::string& text, PrinterMemory* memory, std::string* error);

}  // namespace v820sim
