/*
 * Drives TransferParameterGroups against a simulated printer reached over USB and TCP/IP. A mask
 * selects the steps, and a test then compares the return value, the failed steps in
 * HiddenGroupMask, the model's contents and the commands the printer logged. The fixture runs each
 * transfer on a worker thread while the test thread answers message boxes. Model, state and log
 * position live in the fixture and carry over between transfers, so tests that run several clear
 * what must not leak into the next. Overrides and faults make the printer answer wrongly, partly,
 * busily or not at all.
 */
#include "parameter_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "printer_clock.h"
#include "printercomm/identity_block.h"
#include "v820sim/printer.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/dialogs.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/net.h"
#include "winplat_testing/ports.h"
#include "winplat_testing/spooler.h"
#include "winplat_testing/waits.h"
#include <wide_string.h>

namespace {

namespace wt = winplat::testing;
using Bytes = std::vector<uint8_t>;

constexpr WCHAR kUsbPrinter[] = TEXT("V820");
constexpr WCHAR kTcpPrinter[] = TEXT("V820 TCP");

// Every step bit: bits 0 to 36 but 14, 15, 16 and 31.
constexpr uint64_t kAllSteps = ((uint64_t{1} << 37) - 1) & ~uint64_t{0x8001C000};
// The steps that send a command in read mode.
constexpr uint64_t kReadCommandSteps =
    kAllSteps & ~(kPostWriteRequestBit | kResetRequestBit | kIdentityRereadBit);

// A command as the printer log shows it: its first four bytes in hexadecimal, a mode packet
// as "MODE n".
std::string Head(const Bytes& command) {
  // The size test comes first, so the indexed bytes exist when they are read.
  if (command.size() == 10 && command[5] == 'M' && command[8] == 'E')
    return "MODE " + std::to_string(command[9]);
  std::string text;
  // Room for the longest piece, a space and two digits, plus the terminating zero.
  char two[4];
  for (size_t i = 0; i < std::min<size_t>(command.size(), 4); ++i) {
    std::snprintf(two, sizeof two, i ? " %02X" : "%02X", command[i]);
    text += two;
  }
  return text;
}

// The reply of a block read: the command's four bytes, the size, three zeros, the block.
Bytes BlockReply(uint8_t command, uint16_t code, Bytes block) {
  // Eight header bytes come before the block, so a 63-byte block makes a reply of 71 bytes.
  Bytes reply(8 + block.size(), 0);
  reply[0] = 0x1C;
  reply[1] = command;
  reply[2] = static_cast<uint8_t>(code >> 8);
  reply[3] = static_cast<uint8_t>(code);
  // Only the low byte of the size is stored, so this helper suits blocks of up to 255 bytes.
  reply[4] = static_cast<uint8_t>(block.size());
  std::copy(block.begin(), block.end(), reply.begin() + 8);
  return reply;
}

// The four command bytes of a group read, high byte of the code first: 0x5000 gives 1C 72 50 00.
// The tests also use them as the prefix that selects which command an override answers.
Bytes GroupRead(uint16_t code) {
  return {0x1C, 0x72, static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
}

// The clock's scales: the layer's waits that must not run out keep their room (the identity
// re-read over TCP/IP searches the network); where every wait that runs out is meant to (a
// silent printer), the clock runs faster.
constexpr double kUsbScale = printer_clock::kFor1000MsWaits;
constexpr double kTcpScale = printer_clock::kFor5000MsWaits;
// Used only where the printer stays silent to the end of the call. A reply that is expected to
// arrive could miss its wait at this speed.
constexpr double kSilentScale = 25;

class ParameterEngineTest : public ::testing::Test {
 protected:
  // One simulated printer on USB and TCP/IP, at an address of the test's own.
  void SetUp() override {
    // Both printer names set up below lead to this one simulated printer, so transfers over either
    // link end up in the same command log.
    const std::string address = wt::FreeLoopbackAddress();
    v820sim::PrinterConfig config;
    config.address = address;
    config.usb_socket = (machine_.Root() / "usb.sock").string();
    config.restart_ms = 300;
    printer_ = std::make_unique<v820sim::Printer>(config);
    ASSERT_TRUE(printer_->Start()) << "no printer at " << address;
    wt::AddUsbPrinter({.name = "usb", .socket = config.usb_socket, .port_number = 1});
    wt::AddPrinter({.name = kUsbPrinter, .port = TEXT("USB001")});
    const WideString tcpPort = TEXT("IP_") + WideString(address.begin(), address.end());
    wt::AddTcpIpPort(tcpPort, address);
    wt::AddPrinter({.name = kTcpPrinter, .port = tcpPort});
    // A network search then reaches this test's printer, which the identity re-read over TCP/IP
    // depends on.
    wt::SetBroadcastAddress(address);
  }

  // The clock's scale from now on.
  void ClockAt(double scale) {
    // Ends the old scale before the new one is constructed, so two scopes never overlap.
    clock_.reset();
    clock_.emplace(scale);
  }

  // Runs the transfer on a worker of its own, as the utility's threads do, and answers the
  // message boxes the mode packets show, keeping their texts.
  int Transfer(int mode, uint64_t mask, const WCHAR* printer = kUsbPrinter) {
    // The lambda captures by reference. That holds because the function does not return before the
    // worker has finished.
    auto done = std::async(std::launch::async, [&] {
      const TransferContext context{port_, model_, state_, nullptr};
      // The last argument is 0 for a read and 500 for a write.
      return TransferParameterGroups(context, mode, mask, printer, mode == TransferRead ? 0 : 500);
    });
    // The worker may be blocked on a message box, so waiting for the future alone could hang. The
    // loop alternates between testing the future without delay and looking for a box for a short
    // time.
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
      if (auto box = wt::WaitForMessageBox(100)) {
        messages_.push_back(box->text);
        wt::AnswerMessageBox(box->hwnd, IDOK);
      }
    }
    // Also rethrows on the test thread an exception the worker ended with.
    return done.get();
  }

  // The printer log since the last call.
  std::vector<std::string> NewCommands() {
    std::vector<std::string> heads;
    // The log is fetched whole, and seen_ marks where the previous call stopped. Calling this and
    // ignoring the result therefore discards the commands logged so far.
    const auto commands = printer_->Commands();
    for (size_t i = seen_; i < commands.size(); ++i) heads.push_back(Head(commands[i]));
    seen_ = commands.size();
    return heads;
  }

  // Commands that are only written reach the printer after the call returns.
  bool WaitForCommand(const std::string& head) {
    // Searches the whole log and leaves seen_ alone, so a following NewCommands still reports the
    // command waited for.
    return wt::WaitUntil([&] {
      for (const Bytes& c : printer_->Commands())
        if (Head(c) == head) return true;
      return false;
    });
  }

  std::string Text(const uint8_t* bytes, size_t size) {
    // Ends at the first zero byte, or after size bytes when the record has none, so a completely
    // filled record is read without running past it.
    return std::string(reinterpret_cast<const char*>(bytes),
                       std::find(bytes, bytes + size, 0) - bytes);
  }

  // Members are destroyed in reverse order, so the port closes before the printer goes, and the
  // simulated machine outlives both.
  wt::ScopedMachine machine_;
  std::optional<wt::ScopedClockScale> clock_{std::in_place, kUsbScale};
  std::unique_ptr<v820sim::Printer> printer_;
  printercomm::PrinterPort port_;
  ParameterModel model_;
  TransferState state_;
  std::vector<WideString> messages_;
  size_t seen_ = 0;
};

// Every read command of the engine, in its order whatever the numeric order of the bits.
const std::vector<std::string> kReadOrder = {
    "1C 41 4F 00", "1C 72 50 00", "1C 72 50 01", "1C 72 50 02", "1C 72 50 03", "1C 72 50 04",
    "1C 72 49 00", "1C 72 49 01", "1C 72 49 02", "1C 72 52 00", "1C 72 43 00", "1C 72 47 00",
    "1C 72 47 01", "1C 72 48 00", "1C 72 4D 01", "1C 72 4D 02", "1C 72 4D 03", "1C 72 45 00",
    "1C 72 45 01", "1C 41 50 00", "1D 52 01",    "1D 52 09 05", "1D 52 09 02", "MODE 0",
    "1D 03 07 01", "MODE 2",      "1D 52 85",    "1C 72 81 00", "1D 52 83",    "1C 72 4D 04",
    "1D 52 88",    "1C 72 4D 05",
};

// The printer by the link it is reached over.
struct Link {
  // Also becomes the suffix of the test's name, where GoogleTest accepts only letters, digits and
  // underscores.
  const char* name;
  const WCHAR* printer;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so a failure
// shows the link's name instead of raw bytes.
void PrintTo(const Link& link, std::ostream* os) {
  *os << link.name;
}

const Link kLinks[] = {{"Usb", kUsbPrinter}, {"TcpIp", kTcpPrinter}};

class ParameterEngineLinkTest : public ParameterEngineTest,
                                public ::testing::WithParamInterface<Link> {};

INSTANTIATE_TEST_SUITE_P(Links, ParameterEngineLinkTest, ::testing::ValuesIn(kLinks),
                         [](const ::testing::TestParamInfo<Link>& link) {
                           return std::string(link.param.name);
                         });

TEST_P(ParameterEngineLinkTest, ReadsEveryGroupInTheEnginesOrder) {
  // The mask also holds the post-write and reset requests. A read does not raise them: the
  // expected log has neither 1D 01 30 nor 1B 49 00 00.
  EXPECT_EQ(Transfer(TransferRead, kAllSteps, GetParam().printer), 1);
  EXPECT_EQ(state_.HiddenGroupMask, 0u);
  // The order is not that of the bits: group 0x5002 belongs to bit 19 (0x80000) yet is read before
  // group 0x4900 of bit 3 (0x8). The main version read 1D 03 07 01 stands between two mode
  // packets, MODE 0 and MODE 2.
  EXPECT_EQ(NewCommands(), kReadOrder);
  EXPECT_TRUE(messages_.empty());

  // The values are the printer's, read back by the layout of each reply.
  EXPECT_EQ(model_.Group(0x5002)[2], 2) << "English";
  // This 'B' and the 'P' below belong to the marks a reply for these two groups must carry to
  // pass; the reply table further down covers the failing cases.
  EXPECT_EQ(model_.Group(0x4701)[0], 'B');
  EXPECT_EQ(model_.Group(0x4D05)[5], 'P');
  EXPECT_EQ(model_.InfoBlock4F00[17], 80);
  EXPECT_EQ(model_.PrinterStatusBlock[12], 0x4D);
  EXPECT_EQ(Text(model_.PrinterSerialRecord.data(), 16), "V820A0001234");
  EXPECT_EQ(Text(model_.HeadSerialRecord.data(), 17), "HD820-00042");
  EXPECT_EQ(model_.DataWord01, (std::array<uint8_t, 2>{0x01, 0x00}));
  EXPECT_EQ(model_.MainVersionText, "V820;1.04.12;2026-03-18");
  EXPECT_EQ(model_.ModelIdText, "01.820.0001");
  EXPECT_EQ(model_.HexInfoData,
            (std::vector<uint8_t>{0x08, 0x20, 0x00, 0x01, 0x20, 0x26, 0x03, 0x18}));
  EXPECT_EQ(model_.PerformanceRecord[0], 1) << "duplex";
  EXPECT_EQ(model_.CleanRecord[16], 3) << "clean counts";
  // The count is stored low byte first: 0xE8 and 0x03 make 0x03E8, which is 1000.
  EXPECT_EQ(model_.CleanRecord[20] | model_.CleanRecord[21] << 8, 1000);
  EXPECT_EQ(state_.RibbonCode, 1);
}

TEST_F(ParameterEngineTest, TheIdentityReReadTakesRibbonAndLaminators) {
  auto identity = v820sim::PrinterConfig::DefaultIdentity();
  // A reference into the identity buffer, so the two assignments change the bytes handed to
  // SetIdentity.
  printercomm::PrinterIdentityBlock& block = printercomm::IdentityBlockIn(identity.data());
  block.ribbonType = 5;
  block.laminators = 3;
  printer_->SetIdentity(identity);
  // Bit 0x20 reads group 0x5200. The identity bit adds no entry to the command log, which is why a
  // single command is expected below.
  EXPECT_EQ(Transfer(TransferRead, kIdentityRereadBit | 0x20), 1);
  EXPECT_EQ(state_.RibbonCode, 5);
  EXPECT_EQ(model_.LaminatorConfig, 3);
  EXPECT_EQ(model_.Group(0x5200)[2], 5);
  EXPECT_EQ(NewCommands(), (std::vector<std::string>{"1C 72 52 00"}));
}

TEST_F(ParameterEngineTest, AnEmptyMaskOpensAndClosesOnly) {
  EXPECT_EQ(Transfer(TransferRead, 0), 1);
  EXPECT_EQ(Transfer(TransferWrite, 0, kTcpPrinter), 1);
  EXPECT_TRUE(NewCommands().empty());
  EXPECT_EQ(state_.HiddenGroupMask, 0u);
}

// Each transfer ends the test when it failed a step: with a printer that stopped answering the
// three would take minutes.
TEST_F(ParameterEngineTest, WritesTheWritableStepsAndTheyReadBack) {
  // Fills the model with the printer's own values first, so the write below changes just the four
  // values edited here and sends the others back as they were.
  ASSERT_EQ(Transfer(TransferRead, kAllSteps), 1);
  ASSERT_EQ(state_.HiddenGroupMask, 0u) << "the values written are the printer's";
  // Discards the commands of the read, so the comparison below sees the write alone.
  NewCommands();
  model_.Group(0x5000)[1] = 0;     // buzzer off
  model_.Group(0x5003)[60] = 0x7;  // in the second half of a 64-byte group
  model_.Group(0x4D04)[8] = 9;
  model_.DataWord01 = {0x02, 0x00};
  // The head serial bit stays in the mask but sends nothing, because no edit of the serial is
  // flagged. The two requests are taken out because they would end the transfer with a further
  // command.
  const uint64_t writeMask = kAllSteps & ~(kPostWriteRequestBit | kResetRequestBit);
  EXPECT_EQ(Transfer(TransferWrite, writeMask), 1);
  // The read-only steps send nothing, but the status block is still asked for.
  EXPECT_EQ(
      NewCommands(),
      (std::vector<std::string>{
          "1C 77 50 00", "1C 77 50 01", "1C 77 50 02", "1C 77 50 03", "1C 77 50 04", "1C 77 49 00",
          "1C 77 49 01", "1C 77 49 02", "1C 77 52 00", "1C 77 43 00", "1C 77 47 00", "1C 77 47 01",
          "1C 77 48 00", "1C 77 4D 01", "1C 77 4D 02", "1C 77 4D 03", "1C 77 45 00", "1C 77 45 01",
          "1C 41 50 00", "1D 57 01 02", "1C 77 4D 04", "1C 77 4D 05",
      }));
  EXPECT_TRUE(printer_->ProtocolErrors().empty());
  ASSERT_EQ(state_.HiddenGroupMask, 0u);

  // With an empty model, the edited values found below can only have come back from the printer.
  model_ = ParameterModel{};
  ASSERT_EQ(Transfer(TransferRead, kAllSteps), 1);
  EXPECT_EQ(model_.Group(0x5000)[1], 0);
  EXPECT_EQ(model_.Group(0x5003)[60], 0x7);
  EXPECT_EQ(model_.Group(0x4D04)[8], 9);
  EXPECT_EQ(model_.DataWord01, (std::array<uint8_t, 2>{0x02, 0x00}));
}

// A write that asks for both: the post-write command ends it, and the reset waits for the
// first transfer after the writer has seen the printer restart.
TEST_F(ParameterEngineTest, PendingRequestsEndTheTransfersThatFollow) {
  // Bit 0x400 writes group 0x4D02. Both requests become pending, but only the post-write one is
  // carried out, as MODE 1 followed by 1D 01 30.
  EXPECT_EQ(Transfer(TransferWrite, 0x400 | kPostWriteRequestBit | kResetRequestBit), 1);
  EXPECT_TRUE(WaitForCommand("1D 01 30"));
  EXPECT_EQ(NewCommands(), (std::vector<std::string>{"1C 77 4D 02", "MODE 1", "1D 01 30"}));
  EXPECT_EQ(state_.PostWritePending, 1);
  EXPECT_EQ(state_.ResetPending, 1);
  EXPECT_TRUE(printer_->ProtocolErrors().empty());
  // The closing command restarts the printer, so the next transfer has to wait until it answers
  // again.
  ASSERT_TRUE(printer_->WaitUntilAnswering(wt::kTestWaitMs));

  // While the post-write request stays, a read ends with it too.
  ASSERT_TRUE(printer_->WaitUntilAnswering(wt::kTestWaitMs));
  // Bit 0x2 reads group 0x5000. The reset is still pending too, but the post-write command takes
  // precedence again and no reset appears in the log.
  EXPECT_EQ(Transfer(TransferRead, 0x2), 1);
  EXPECT_TRUE(WaitForCommand("1D 01 30"));
  EXPECT_EQ(NewCommands(), (std::vector<std::string>{"1C 72 50 00", "MODE 1", "1D 01 30"}));
  ASSERT_TRUE(printer_->WaitUntilAnswering(wt::kTestWaitMs));

  // The engine leaves this flag set after sending the command, so the test clears it by hand. Only
  // then does the pending reset get its turn.
  state_.PostWritePending = 0;
  EXPECT_EQ(Transfer(TransferRead, 0x2), 1);
  EXPECT_EQ(NewCommands(), (std::vector<std::string>{"1C 72 50 00", "1B 49 00 00"}));
  // Unlike the post-write flag, the reset flag is cleared by the transfer that sends the reset.
  EXPECT_EQ(state_.ResetPending, 0);
  EXPECT_EQ(Transfer(TransferRead, 0), 1);
  EXPECT_TRUE(NewCommands().empty()) << "the reset goes once";
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ParameterEngineTest, AnEditedHeadSerialEndsTheWriteOnceWritten) {
  model_.HeadSerialEdited = true;
  // Copies the eight characters without a terminator; the zero bytes already in the record end the
  // text.
  std::memcpy(model_.HeadSerialRecord.data(), "HD-NEW-7", 8);
  // Once the edited serial is written the call ends: neither group 0x4D04 (0x20000000) nor the
  // post-write command follows, although the mask asks for both.
  EXPECT_EQ(Transfer(TransferWrite, 0x2 | kHeadSerialBit | 0x20000000 | kPostWriteRequestBit), 1);
  EXPECT_TRUE(WaitForCommand("1D 57 06 11"));
  EXPECT_EQ(NewCommands(), (std::vector<std::string>{"1C 77 50 00", "1D 57 06 11"}));
  EXPECT_FALSE(model_.HeadSerialEdited);
  // The request was recorded even though its command was not sent, so it would end a later
  // transfer.
  EXPECT_EQ(state_.PostWritePending, 1);
  ASSERT_TRUE(printer_->WaitUntilAnswering(wt::kTestWaitMs));

  // Without an edit the step sends nothing.
  state_.PostWritePending = 0;
  EXPECT_EQ(Transfer(TransferWrite, kHeadSerialBit | 0x20000000), 1);
  EXPECT_EQ(NewCommands(), (std::vector<std::string>{"1C 77 4D 04"}));
  model_ = ParameterModel{};
  EXPECT_EQ(Transfer(TransferRead, kHeadSerialBit), 1);
  EXPECT_EQ(Text(model_.HeadSerialRecord.data(), 17), "HD-NEW-7");
}

// One row of the reply table: the steps to run, the command answered differently, and what the
// transfer must leave behind.
struct ReplyCase {
  const char* name;
  uint64_t mask;
  // The leading bytes of the command the override applies to; other commands get the printer's
  // normal reply.
  Bytes prefix;
  v820sim::OverrideKind kind;
  Bytes reply;
  uint64_t hidden;  // HiddenGroupMask afterwards
  int result;
  // Looks at the model after the transfer; null when the mask and the result say enough.
  std::function<void(const ParameterModel&)> check;
};

Bytes Filled(size_t size, uint8_t value) {
  return Bytes(size, value);
}

Bytes WithHead(const Bytes& head, const Bytes& data) {
  Bytes whole(head.size() + data.size());
  std::copy(head.begin(), head.end(), whole.begin());
  std::copy(data.begin(), data.end(), whole.begin() + static_cast<long>(head.size()));
  return whole;
}

// Each row's printer answers one command otherwise; the rest of the call goes on as it
// should.
TEST_F(ParameterEngineTest, RepliesAreCheckedAndTakenWithinTheirBounds) {
  using v820sim::OverrideKind;
  // Thirty-two zero bytes, long enough for a group but without any marks. Used for group 0x4701
  // and for group 0x4D05, so that only the missing marks can fail the step.
  Bytes noBa = Filled(32, 0);
  Bytes onlyN = Filled(32, 0);
  onlyN[4] = 'N';
  Bytes onlyP = Filled(32, 0);
  onlyP[5] = 'P';
  // A failed step sets its bit in hidden while the call still returns 1; only the busy row returns
  // 0. The counts in the negative and clean record rows are low byte first: FE FF is -2, 00 80 is
  // -32768, and 2C 01 is 300, which exceeds both the 80 bytes sent and the 72 taken.
  const ReplyCase cases[] = {
      {"a reply that does not echo still fills the block; the next group is read", 0x2 | 0x4,
       GroupRead(0x5000), OverrideKind::Reply,
       WithHead({'X', 'Y', 'Z', 0, 32, 0, 0, 0}, Filled(32, 0xAB)), 0x2, 1,
       [](const ParameterModel& m) {
         // The data is stored before the echo decides the outcome: all 32 bytes arrive, the byte
         // after them stays 0, and the step still counts as failed.
         EXPECT_EQ(m.Group(0x5000)[31], 0xAB);
         EXPECT_EQ(m.Group(0x5000)[32], 0);
       }},
      {"a reply of 71 bytes to block 5003 fails", 0x1'0000'0000, GroupRead(0x5003),
       OverrideKind::Reply, BlockReply(0x72, 0x5003, Filled(63, 0x11)), 0x1'0000'0000, 1,
       [](const ParameterModel& m) {
         // The 63 bytes fill indexes 0 to 62. With its header the reply has 71 bytes, one short of
         // the 72 that pass in the next row.
         EXPECT_EQ(m.Group(0x5003)[62], 0x11);
         EXPECT_EQ(m.Group(0x5003)[63], 0) << "the rest zero";
       }},
      {"a reply of 72 bytes to block 5004 passes", 0x2'0000'0000, GroupRead(0x5004),
       OverrideKind::Reply, BlockReply(0x72, 0x5004, Filled(64, 0x22)), 0, 1,
       [](const ParameterModel& m) { EXPECT_EQ(m.Group(0x5004)[63], 0x22); }},
      {"block 4701 without 'B' 'A' fails", 0x4'0000'0000, GroupRead(0x4701), OverrideKind::Reply,
       BlockReply(0x72, 0x4701, noBa), 0x4'0000'0000, 1, nullptr},
      {"block 4D05 passes with 'N' alone", 0x8'0000'0000, GroupRead(0x4D05), OverrideKind::Reply,
       BlockReply(0x72, 0x4D05, onlyN), 0, 1, nullptr},
      {"block 4D05 passes with 'P' alone", 0x8'0000'0000, GroupRead(0x4D05), OverrideKind::Reply,
       BlockReply(0x72, 0x4D05, onlyP), 0, 1, nullptr},
      {"block 4D05 without either fails", 0x8'0000'0000, GroupRead(0x4D05), OverrideKind::Reply,
       BlockReply(0x72, 0x4D05, noBa), 0x8'0000'0000, 1, nullptr},
      {"a group reply cut short gives its bytes and fails", 0x40, GroupRead(0x4300),
       OverrideKind::Reply, BlockReply(0x72, 0x4300, Filled(12, 0x33)), 0x40, 1,
       [](const ParameterModel& m) {
         // Twelve bytes fill indexes 0 to 11, and the bytes after them keep the empty model's
         // zeros.
         EXPECT_EQ(m.Group(0x4300)[11], 0x33);
         EXPECT_EQ(m.Group(0x4300)[12], 0);
       }},
      {"a busy reply ends the call: no later step, no end step",
       0x8 | 0x10 | kIdentityRereadBit,
       GroupRead(0x4900),
       OverrideKind::Busy,
       {},
       0x8,
       0,
       nullptr},
      {"no reply fails the step and the link stays for the next",
       0x200 | 0x400,
       GroupRead(0x4D01),
       OverrideKind::Silence,
       {},
       0x200,
       1,
       [](const ParameterModel& m) { EXPECT_EQ(m.Group(0x4D01)[5], 0); }},
      {"a model id count beyond the reply is clipped",
       0x4000000,
       GroupRead(0x8100),
       OverrideKind::Reply,
       {0x1C, 0x72, 0x81, 0x00, 20, 0, '0', '1', '.', '8'},
       0x4000000,
       1,
       [](const ParameterModel& m) { EXPECT_EQ(m.ModelIdText, "01.8"); }},
      {"a negative model id count gives no text",
       0x4000000,
       GroupRead(0x8100),
       OverrideKind::Reply,
       {0x1C, 0x72, 0x81, 0x00, 0xFE, 0xFF, '0', '1'},
       0,
       1,
       [](const ParameterModel& m) { EXPECT_FALSE(m.ModelIdText.has_value()); }},
      {"a negative hexadecimal-information count gives no data",
       0x10000000,
       {0x1D, 0x52, 0x83},
       OverrideKind::Reply,
       {0x1D, 0x52, 0x83, 0x00, 0x80, 1, 2, 3},
       0,
       1,
       [](const ParameterModel& m) { EXPECT_FALSE(m.HexInfoData.has_value()); }},
      {"a hexadecimal-information count beyond the reply is clipped",
       0x10000000,
       {0x1D, 0x52, 0x83},
       OverrideKind::Reply,
       {0x1D, 0x52, 0x83, 9, 0, 1, 2, 3},
       0x10000000,
       1,
       [](const ParameterModel& m) {
         // The count says 9 but three bytes follow. Those three are kept, and the step's bit is
         // set because the rest is missing.
         EXPECT_EQ(m.HexInfoData, (std::vector<uint8_t>{1, 2, 3}));
       }},
      {"a clean record count over 72 takes 72 bytes",
       0x40000000,
       {0x1D, 0x52, 0x88},
       OverrideKind::Reply,
       WithHead({0x1D, 0x52, 0x88, 0x2C, 0x01}, Filled(80, 0x44)),
       0,
       1,
       [](const ParameterModel& m) { EXPECT_EQ(m.CleanRecord[71], 0x44); }},
      {"the data word is taken from byte 5",
       0x100000,
       {0x1D, 0x52, 0x01},
       OverrideKind::Reply,
       {0x1D, 0x52, 0x01, 2, 0, 0x34, 0x12},
       0,
       1,
       [](const ParameterModel& m) {
         // Three echoed bytes and two more come first, so 0x34 and 0x12 at indexes 5 and 6 are the
         // data, kept in the order received.
         EXPECT_EQ(m.DataWord01, (std::array<uint8_t, 2>{0x34, 0x12}));
       }},
      {"a serial number reply gives at most 16 bytes",
       0x400000,
       {0x1D, 0x52, 0x09, 0x02},
       OverrideKind::Reply,
       WithHead({0x1D, 0x52, 0x09, 0x02, 20, 0}, Filled(20, 'S')),
       0,
       1,
       [](const ParameterModel& m) {
         // Compares the whole record, not the text up to a zero: the reply offers 20 bytes and the
         // record has room for 16.
         EXPECT_EQ(std::string(m.PrinterSerialRecord.begin(), m.PrinterSerialRecord.end()),
                   std::string(16, 'S'));
       }},
      {"a main version longer than the buffer keeps 58 bytes",
       kMainVersionBit,
       {0x1D, 0x03, 0x07, 0x01},
       OverrideKind::Reply,
       WithHead({0x1D, 0x03, 0x07, 0x01, 0, 100}, Filled(100, 'v')),
       0,
       1,
       [](const ParameterModel& m) { EXPECT_EQ(m.MainVersionText, std::string(58, 'v')); }},
      {"a main version cut short keeps what came and fails",
       kMainVersionBit,
       {0x1D, 0x03, 0x07, 0x01},
       OverrideKind::Reply,
       {0x1D, 0x03, 0x07, 0x01, 0, 10, 'V', '8', '2', '0'},
       kMainVersionBit,
       1,
       [](const ParameterModel& m) { EXPECT_EQ(m.MainVersionText, "V820"); }},
      {"a main version reply that does not echo is dropped",
       kMainVersionBit,
       {0x1D, 0x03, 0x07, 0x01},
       OverrideKind::Reply,
       {0x1D, 0x03, 0x00, 0x01, 0, 2, 'V', '8'},
       kMainVersionBit,
       1,
       [](const ParameterModel& m) { EXPECT_EQ(m.MainVersionText, ""); }},
  };
  // Every row starts without the previous row's override, with an empty model and with no hidden
  // steps, because the checks rely on untouched bytes being 0 and compare the mask as a whole.
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    printer_->ClearOverrides();
    printer_->SetOverride({.prefix = c.prefix, .kind = c.kind, .reply = c.reply});
    model_ = ParameterModel{};
    state_.HiddenGroupMask = 0;
    EXPECT_EQ(Transfer(TransferRead, c.mask), c.result);
    EXPECT_EQ(state_.HiddenGroupMask, c.hidden);
    if (c.check) c.check(model_);
    NewCommands();
  }
  EXPECT_TRUE(messages_.empty());
}

// A write's reply passes the same checks; nothing of it is taken into the model.
TEST_F(ParameterEngineTest, WriteRepliesAreCheckedAsReadRepliesAre) {
  // The first reply is 71 bytes long, one short for group 0x5003. The second has the full length
  // but lacks the marks group 0x4701 needs.
  printer_->SetOverride(
      {.prefix = {0x1C, 0x77, 0x50, 0x03}, .reply = BlockReply(0x77, 0x5003, Filled(63, 0x55))});
  printer_->SetOverride(
      {.prefix = {0x1C, 0x77, 0x47, 0x01}, .reply = BlockReply(0x77, 0x4701, Filled(32, 0x66))});
  // A value of the test's own in a group whose reply is normal, to show that a successful write
  // leaves the model unchanged too.
  model_.Group(0x5000)[1] = 0x77;
  EXPECT_EQ(Transfer(TransferWrite, 0x2 | 0x1'0000'0000 | 0x4'0000'0000), 1);
  // Bit 0x2 is absent because group 0x5000 was acknowledged properly. Failed writes, like failed
  // reads, leave the result at 1.
  EXPECT_EQ(state_.HiddenGroupMask, 0x1'0000'0000u | 0x4'0000'0000u);
  EXPECT_EQ(model_.Group(0x5003)[0], 0);
  EXPECT_EQ(model_.Group(0x4701)[0], 0);
  EXPECT_EQ(model_.Group(0x5000)[1], 0x77);
}

TEST_F(ParameterEngineTest, ABusyReplyEndsTheCallBeforeTheLaterSteps) {
  // Only group 0x4900 answers busy here. The second half makes the whole printer busy and repeats
  // the check for a write over TCP/IP.
  printer_->SetOverride({.prefix = GroupRead(0x4900), .kind = v820sim::OverrideKind::Busy});
  EXPECT_EQ(Transfer(TransferRead, 0x8 | 0x10), 0);
  EXPECT_EQ(NewCommands(), (std::vector<std::string>{"1C 72 49 00"}));
  printer_->ClearOverrides();
  printer_->SetFault(v820sim::Fault::Busy);
  // Clears the bit left by the first call, so the comparison below shows the second call alone.
  state_.HiddenGroupMask = 0;
  EXPECT_EQ(Transfer(TransferWrite, 0x2 | 0x4, kTcpPrinter), 0);
  // Only the step that met the busy reply is marked; step 0x4 was not reached and stays unmarked.
  EXPECT_EQ(state_.HiddenGroupMask, 0x2u);
}

// Every reply wait runs out; a write that saw no acknowledgement in time fails its step as well.
TEST_F(ParameterEngineTest, ASilentUsbPrinterHidesEveryStepWithoutAMessage) {
  printer_->SetFault(v820sim::Fault::Silent);
  ClockAt(kSilentScale);
  // Over USB a step without a reply does not end the call, so the steps all run and the result is
  // still 1.
  EXPECT_EQ(Transfer(TransferRead, kAllSteps), 1);
  // The post-write and reset bits are in the mask but not here, since a read sends nothing for
  // them that could fail.
  EXPECT_EQ(state_.HiddenGroupMask, kReadCommandSteps | kIdentityRereadBit)
      << "the identity re-read failed too";
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(state_.RibbonCode, 0);
}

TEST_F(ParameterEngineTest, ASilentTcpIpPrinterFailsTheMainVersionRead) {
  printer_->SetFault(v820sim::Fault::Silent);
  ClockAt(kSilentScale);
  // Over TCP/IP the silent main version read ends the call with -1, whereas the same silence over
  // USB gives 1.
  EXPECT_EQ(Transfer(TransferRead, 0x2 | kMainVersionBit, kTcpPrinter), -1);
  // Only the group's bit is compared; the test leaves open whether the main version bit is set as
  // well.
  EXPECT_EQ(state_.HiddenGroupMask & 0x2, 0x2u);
}

// A step that ends the TCP/IP connection makes the next step open it again.
TEST_F(ParameterEngineTest, ATcpIpLinkIsOpenedAgainAfterAFailedStep) {
  printer_->SetOverride({.prefix = GroupRead(0x5000), .kind = v820sim::OverrideKind::Silence});
  // Slower than the silent tests' clock, because the two steps after the failed one must still get
  // their replies in time.
  ClockAt(kTcpScale);
  EXPECT_EQ(Transfer(TransferRead, 0x2 | 0x4 | 0x80000, kTcpPrinter), 1);
  EXPECT_EQ(state_.HiddenGroupMask, 0x2u);
  EXPECT_EQ(NewCommands(), (std::vector<std::string>{"1C 72 50 00", "1C 72 50 01", "1C 72 50 02"}));
  // A value from the last group shows that the reopened link carried replies, not just commands.
  EXPECT_EQ(model_.Group(0x5002)[2], 2);
}

TEST_F(ParameterEngineTest, APrinterThatCannotBeOpenedGivesMinusOne) {
  // Opening fails before any step runs, so no command is logged and no step is marked as failed.
  EXPECT_EQ(Transfer(TransferRead, kAllSteps, TEXT("No Such Printer")), -1);
  // Even an empty mask needs a printer that can be opened; with a valid name the same call returns
  // 1.
  EXPECT_EQ(Transfer(TransferWrite, 0, TEXT("")), -1);
  EXPECT_TRUE(NewCommands().empty());
  EXPECT_EQ(state_.HiddenGroupMask, 0u);
}

// The printer drops the link at the group write: the closing command cannot be sent.
TEST_F(ParameterEngineTest, APostWriteThatCannotBeSentGivesMinusTwo) {
  printer_->SetFault(v820sim::Fault::Drop);
  EXPECT_EQ(Transfer(TransferWrite, 0x2 | kPostWriteRequestBit), -2);
  // Both the group write and the closing command are marked, since neither got through.
  EXPECT_EQ(state_.HiddenGroupMask, 0x2u | kPostWriteRequestBit);
  EXPECT_EQ(state_.PostWritePending, 1) << "it stays for the next transfer";
}

TEST_F(ParameterEngineTest, ABusyResetReplyGivesZero) {
  printer_->SetOverride({.prefix = {0x1B, 0x49}, .kind = v820sim::OverrideKind::Busy});
  // With no post-write request pending, the reset goes out at the end of the same transfer that
  // asked for it.
  EXPECT_EQ(Transfer(TransferWrite, kResetRequestBit), 0);
  EXPECT_EQ(NewCommands(), (std::vector<std::string>{"1B 49 00 00"}));
  // The flag is cleared although the printer answered busy, so a later transfer does not repeat
  // the reset.
  EXPECT_EQ(state_.ResetPending, 0);
}

}  // namespace
