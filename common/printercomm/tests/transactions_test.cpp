#include "printercomm/printer_port.h"

#include "port_test_support.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/machine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace printercomm {
namespace {

namespace wt = winplat::testing;
using Bytes = std::vector<BYTE>;
using v820sim::Fault;

// The status read: the simulated printer answers it with its status block, 40 bytes in all.
const Bytes kCommand = {0x1C, 0x41, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr int kReplyLength = 40;

const char16_t* PrinterOf(PortKind kind) {
  switch (kind) {
    case PortKindUsb:
      return testing::kUsbPrinter;
    case PortKindTcpIp:
      return testing::kTcpPrinter;
    case PortKindHid:
      return testing::kHidPrinter;
    case PortKindNone:
    case PortKindLpt:
    case PortKindCom:
      break;
  }
  return u"";
}

class Transactions : public ::testing::Test {
 protected:
  void Attach(const char* address) {
    printer_ = testing::AttachPrinter(machine_.Root(), address);
    ASSERT_TRUE(printer_);
  }

  HANDLE Open(PortKind kind) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    PortKind found = PortKindNone;
    EXPECT_EQ(port_.OpenByPrinterName(PrinterOf(kind), &handle, &found, 0, kNetworkLocate), 1);
    EXPECT_EQ(found, kind);
    return handle;
  }

  wt::ScopedMachine machine_;
  // Fast enough for the silent cases, slow enough for a loaded machine's replies.
  wt::ScopedClockScale fast_{2};
  std::unique_ptr<v820sim::Printer> printer_;
  PrinterPort port_;
};

const PortKind kKinds[] = {PortKindUsb, PortKindTcpIp, PortKindHid};

TEST_F(Transactions, ExchangeDeliversTheReplyIntoANewBufferOrTheCallersAndCloses) {
  ASSERT_NO_FATAL_FAILURE(Attach("127.66.1.1"));
  for (PortKind kind : kKinds) {
    HANDLE handle = Open(kind);
    BYTE* reply = nullptr;
    DWORD length = 0;
    ASSERT_EQ(port_.Exchange(&handle, kind, kCommand.data(), 8, &reply, &length), kReplyLength)
        << kind;
    EXPECT_EQ(handle, INVALID_HANDLE_VALUE) << kind;
    ASSERT_EQ(length, static_cast<DWORD>(kReplyLength));
    EXPECT_EQ(Bytes(reply, reply + 3), Bytes(kCommand.begin(), kCommand.begin() + 3));
    delete[] reply;

    // A caller's buffer shorter than the reply gets what fits; the result is the reply's.
    handle = Open(kind);
    BYTE small[20];
    std::fill(std::begin(small), std::end(small), 0xEE);
    BYTE* buffer = small;
    length = 16;
    EXPECT_EQ(port_.Exchange(&handle, kind, kCommand.data(), 8, &buffer, &length), kReplyLength);
    EXPECT_EQ(length, 16u);
    EXPECT_EQ(small[0], 0x1C);
    EXPECT_NE(small[15], 0xEE);
    EXPECT_EQ(small[16], 0xEE) << kind;
  }
  EXPECT_EQ(printer_->Commands().size(), 6u);
}

TEST_F(Transactions, OneReadTakesAtMost1024BytesOfAUsbReply) {
  ASSERT_NO_FATAL_FAILURE(Attach("127.66.1.2"));
  printer_->QueueReply(Bytes(2000, 0x33));
  HANDLE handle = Open(PortKindUsb);
  BYTE* reply = nullptr;
  DWORD length = 0;
  EXPECT_EQ(port_.Exchange(&handle, PortKindUsb, kCommand.data(), 8, &reply, &length), 1024);
  EXPECT_EQ(length, 1024u);
  delete[] reply;
}

TEST_F(Transactions, WritesAndReadsKeepTheChannelUntilAClosingOne) {
  ASSERT_NO_FATAL_FAILURE(Attach("127.66.1.3"));
  for (PortKind kind : kKinds) {
    HANDLE handle = Open(kind);
    DWORD written = 0;
    ASSERT_EQ(port_.Write(&handle, kind, kCommand.data(), 8, &written), 8) << kind;
    EXPECT_EQ(written, 8u);
    BYTE* reply = nullptr;
    DWORD length = 0;
    ASSERT_EQ(port_.Read(&handle, kind, &reply, &length), kReplyLength) << kind;
    delete[] reply;
    reply = nullptr;
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    ASSERT_EQ(port_.ExchangeAfterDelay(&handle, kind, kCommand.data(), 8, &reply, &length, 100),
              kReplyLength)
        << kind;
    delete[] reply;
    reply = nullptr;
    // Over TCP a reply into a new buffer leaves the socket open.
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << kind;
    ASSERT_EQ(port_.Write(&handle, kind, kCommand.data(), 8, &written), 8);
    EXPECT_EQ(port_.ReadAndClose(&handle, kind, &reply, &length), kReplyLength);
    delete[] reply;
    EXPECT_EQ(handle, INVALID_HANDLE_VALUE);

    handle = Open(kind);
    EXPECT_EQ(port_.WriteAndClose(&handle, kind, kCommand.data(), 8, &written), 8);
    EXPECT_EQ(handle, INVALID_HANDLE_VALUE) << kind;
  }
}

TEST_F(Transactions, ATcpReplyIntoTheCallersBufferClosesTheSocket) {
  ASSERT_NO_FATAL_FAILURE(Attach("127.66.1.4"));
  HANDLE handle = Open(PortKindTcpIp);
  BYTE buffer[64];
  BYTE* reply = buffer;
  DWORD length = sizeof buffer;
  EXPECT_EQ(
      port_.ExchangeAfterDelay(&handle, PortKindTcpIp, kCommand.data(), 8, &reply, &length, 0),
      kReplyLength);
  EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
  // A handle that names no socket.
  HANDLE stale = reinterpret_cast<HANDLE>(0x7777);
  EXPECT_EQ(port_.ExchangeAfterDelay(&stale, PortKindTcpIp, kCommand.data(), 8, &reply, &length, 0),
            -3);
}

// A reply longer than one read leaves its rest on a kept connection: the next command's reply
// is its own, not that rest.
TEST_F(Transactions, AKeptTcpChannelDropsWhatAnEarlierReplyLeft) {
  ASSERT_NO_FATAL_FAILURE(Attach("127.66.1.6"));
  HANDLE handle = Open(PortKindTcpIp);
  printer_->QueueReply(Bytes(1500, 0x77));
  BYTE* reply = nullptr;
  DWORD length = 0;
  ASSERT_EQ(port_.ExchangeAfterDelay(&handle, PortKindTcpIp, kCommand.data(), 8, &reply, &length,
                                     0),
            static_cast<int>(kReceiveLimit));
  delete[] reply;
  reply = nullptr;
  // The rest has come.
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(reinterpret_cast<SOCKET>(handle), &readable);
  timeval limit = {5, 0};
  ASSERT_EQ(select(0, &readable, nullptr, nullptr, &limit), 1);
  ASSERT_EQ(
      port_.ExchangeAfterDelay(&handle, PortKindTcpIp, kCommand.data(), 8, &reply, &length, 0),
      kReplyLength);
  EXPECT_EQ(Bytes(reply, reply + 3), Bytes(kCommand.begin(), kCommand.begin() + 3));
  delete[] reply;
  port_.Close(&handle, PortKindTcpIp, 0);
}

TEST_F(Transactions, KindsWithoutAChannelDoNothing) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  BYTE* reply = nullptr;
  DWORD length = 0, written = 0;
  for (PortKind kind : {PortKindNone, PortKindLpt, PortKindCom}) {
    EXPECT_EQ(port_.Exchange(&handle, kind, kCommand.data(), 8, &reply, &length), 0);
    EXPECT_EQ(port_.Read(&handle, kind, &reply, &length), 0);
    EXPECT_EQ(port_.Write(&handle, kind, kCommand.data(), 8, &written), 0);
    EXPECT_EQ(port_.Close(&handle, kind, 0), 0);
  }
  EXPECT_EQ(reply, nullptr);
  for (PortKind kind : kKinds)
    EXPECT_EQ(port_.Exchange(&handle, kind, kCommand.data(), 8, &reply, &length), -1) << kind;
}

// Every transaction against every fault, over every kind of port: its result, and within its
// limit (simulated milliseconds).
enum class Transaction { Exchange, ExchangeAfterDelay, Read };

struct FaultCase {
  std::string name;
  PortKind kind;
  Fault fault;
  Transaction transaction;
  int result;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

DWORD LimitOf(PortKind kind) {
  // USB: a write and a read of 1000 ms each; TCP: 5000 ms of polls in 200 ms steps; HID: a
  // write and a read of 5000 ms each.
  return kind == PortKindUsb ? 2000 : kind == PortKindTcpIp ? 5200 : 10000;
}

class FaultModes : public Transactions, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultModes, EndWithinTheirLimitWithTheirResult) {
  const FaultCase& c = GetParam();
  // An address of the case's own, so that the cases run side by side.
  const int index = static_cast<int>(c.fault) * 4 + static_cast<int>(c.transaction) + 1;
  ASSERT_NO_FATAL_FAILURE(
      Attach(("127.67." + std::to_string(c.kind) + "." + std::to_string(index)).c_str()));
  HANDLE handle = Open(c.kind);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  printer_->SetFault(c.fault);
  BYTE* reply = nullptr;
  DWORD length = 0;
  const DWORD start = GetTickCount();
  int result = 0;
  switch (c.transaction) {
    case Transaction::Exchange:
      result = port_.Exchange(&handle, c.kind, kCommand.data(), 8, &reply, &length);
      break;
    case Transaction::ExchangeAfterDelay:
      result = port_.ExchangeAfterDelay(&handle, c.kind, kCommand.data(), 8, &reply, &length, 100);
      break;
    case Transaction::Read: {
      DWORD written = 0;
      ASSERT_EQ(port_.Write(&handle, c.kind, kCommand.data(), 8, &written), 8);
      result = port_.Read(&handle, c.kind, &reply, &length);
      break;
    }
  }
  const DWORD elapsed = GetTickCount() - start;
  EXPECT_EQ(result, c.result);
  // Bounded, not timed: a loaded machine may take up to twice as long.
  EXPECT_LE(elapsed, 2 * LimitOf(c.kind) + 1000);
  if (result > 0) {
    EXPECT_EQ(length, static_cast<DWORD>(result));
  }
  delete[] reply;
  port_.Close(&handle, c.kind, 0);
}

std::vector<FaultCase> AllFaultCases() {
  struct Row {
    Fault fault;
    const char* name;
    int usb[3], tcp[3], hid[3];  // Exchange, ExchangeAfterDelay, Read after a Write
  } rows[] = {
      {Fault::None, "None", {40, 40, 40}, {40, 40, 40}, {40, 40, 40}},
      {Fault::Silent, "Silent", {-2, -2, -2}, {-2, -1, -1}, {0, 0, 0}},
      {Fault::Busy, "Busy", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
      {Fault::Short, "Short", {20, 20, 20}, {20, 20, 20}, {20, 20, 20}},
      {Fault::Split, "Split", {20, 20, 20}, {20, 20, 20}, {20, 20, 20}},
      {Fault::Drop, "Drop", {-2, -2, -1}, {-2, -2, -1}, {0, 0, 0}},
  };
  const char* transactions[] = {"Exchange", "ExchangeAfterDelay", "Read"};
  std::vector<FaultCase> cases;
  for (const Row& r : rows)
    for (int t = 0; t < 3; ++t) {
      const auto transaction = static_cast<Transaction>(t);
      cases.push_back({std::string("Usb") + r.name + transactions[t], PortKindUsb, r.fault,
                       transaction, r.usb[t]});
      cases.push_back({std::string("Tcp") + r.name + transactions[t], PortKindTcpIp, r.fault,
                       transaction, r.tcp[t]});
      cases.push_back({std::string("Hid") + r.name + transactions[t], PortKindHid, r.fault,
                       transaction, r.hid[t]});
    }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FaultModes, ::testing::ValuesIn(AllFaultCases()),
                         [](const ::testing::TestParamInfo<FaultCase>& param) {
                           return param.param.name;
                         });

}  // namespace
}  // namespace printercomm
