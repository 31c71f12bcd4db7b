// What the printer does with one command of the utility's and what it answers: reads and
// writes of its memory, the maintenance frame of mode packets 1 and 2, and the commands that
// make it restart. Not thread-safe: the printer calls it under its lock. Private to v820sim.
#pragma once

#include "printer_memory.h"
#include "v820sim/test_cards.h"

#include <string>
#include <vector>

namespace v820sim {

struct Handled {
  enum Kind {
    Reply,    // answered with `reply`
    NoReply,  // a command the utility only writes
    Unknown,  // not one of the printer's commands: the default answer
  } kind = Unknown;
  Bytes reply;
  bool changed = false;  // the memory changed
  bool restart = false;  // the printer restarts once the command is handled
  TestCard test_card = TestCard::None;  // a test card the command prints
};

// A command that gets no reply.
bool IsWriteOnly(const Bytes& command);

class CommandHandler {
 public:
  // The factory values follow the identity, the address and the MAC address of `config`.
  explicit CommandHandler(const PrinterConfig& config)
      : config_(config), memory_(FactoryMemory(config)), identity_(config.identity) {}

  Handled Handle(const Bytes& command);
  // A restart ends the maintenance frame.
  void Restarted();

  PrinterMemory& memory() { return memory_; }
  const std::array<uint8_t, 256>& identity() const { return identity_; }
  // Keeps 5200 [2] the ribbon of the identity block.
  void SetIdentity(const std::array<uint8_t, 256>& identity);
  const std::vector<std::string>& protocol_errors() const { return errors_; }

 private:
  Handled HandleFs(const Bytes& command);
  Handled HandleDataRead(const Bytes& command);
  Handled HandleDataWrite(const Bytes& command);
  Handled HandleModePacket(const Bytes& command);
  Handled HandleControl(const Bytes& command);
  // The test-card commands: a write of group 0x5400 and GS 'T'.
  Handled HandleTestCard(const Bytes& command);
  Bytes TestGroupReply(const Bytes& command) const;
  // Puts back the factory blocks of the groups the given mode writes.
  void RestoreGroups(bool service);
  void Error(const Bytes& command, const std::string& what);

  const PrinterConfig& config_;
  PrinterMemory memory_;
  std::array<uint8_t, 256> identity_;
  bool frame_open_ = false;       // between mode packets 1 and 2
  bool control_pending_ = false;  // a control command waits for the frame's end to restart
  std::vector<std::string> errors_;
  Bytes test_group_ = Bytes(8, 0);  // group 0x5400, which is not kept in the state file
};

}  // namespace v820sim
