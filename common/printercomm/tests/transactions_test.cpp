#include "printercomm/printer_port.h"

#include "port_test_support.h"
#include "test_clock.h"
#include "test_names.h"
#include "winplat_testing/addresses.h"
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

const WCHAR* PrinterOf(PortKind kind) {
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
  return TEXT("");
}

// A printer attached over every kind of port, and the port that opens it.
class AttachedPrinter : public ::testing::Test {
 protected:
  void Attach() {
    printer_ = testing::AttachPrinter(machine_.Root(), wt::FreeLoopbackAddress());
    ASSERT_TRUE(printer_);
  }

  // Opens the printer of that kind for commands.
  void Open(PortKind kind, HANDLE* handle) {
    *handle = INVALID_HANDLE_VALUE;
    PortKind found = PortKindNone;
    ASSERT_EQ(port_.OpenByPrinterName(PrinterOf(kind), handle, &found, 0, kNetworkLocate), 1)
        << testing::PortKindName(kind);
    ASSERT_EQ(found, kind);
    ASSERT_NE(*handle, INVALID_HANDLE_VALUE) << testing::PortKindName(kind);
  }

  wt::ScopedMachine machine_;
  std::unique_ptr<v820sim::Printer> printer_;
  PrinterPort port_;
};

class Transactions : public AttachedPrinter {
 protected:
  // USB's reply waits of a second, which must not end, keep half a second.
  wt::ScopedClockScale fast_{testing::TestScale(2)};
};

const PortKind kKinds[] = {PortKindUsb, PortKindTcpIp, PortKindHid};

TEST_F(Transactions, ExchangeDeliversTheReplyIntoANewBufferOrTheCallersAndCloses) {
  ASSERT_NO_FATAL_FAILURE(Attach());
  for (PortKind kind : kKinds) {
    HANDLE handle;
    ASSERT_NO_FATAL_FAILURE(Open(kind, &handle));
    BYTE* reply = nullptr;
    DWORD length = 0;
    ASSERT_EQ(port_.Exchange(&handle, kind, kCommand.data(), 8, &reply, &length), kReplyLength)
        << kind;
    EXPECT_EQ(handle, INVALID_HANDLE_VALUE) << kind;
    ASSERT_EQ(length, static_cast<DWORD>(kReplyLength));
    EXPECT_EQ(Bytes(reply, reply + 3), Bytes(kCommand.begin(), kCommand.begin() + 3));
    delete[] reply;

    // A caller's buffer shorter than the reply gets what fits; the result is the reply's.
    ASSERT_NO_FATAL_FAILURE(Open(kind, &handle));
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
  ASSERT_NO_FATAL_FAILURE(Attach());
  printer_->QueueReply(Bytes(2000, 0x33));
  HANDLE handle;
  ASSERT_NO_FATAL_FAILURE(Open(PortKindUsb, &handle));
  BYTE* reply = nullptr;
  DWORD length = 0;
  EXPECT_EQ(port_.Exchange(&handle, PortKindUsb, kCommand.data(), 8, &reply, &length), 1024);
  EXPECT_EQ(length, 1024u);
  delete[] reply;
}

TEST_F(Transactions, WritesAndReadsKeepTheChannelUntilAClosingOne) {
  ASSERT_NO_FATAL_FAILURE(Attach());
  for (PortKind kind : kKinds) {
    HANDLE handle;
    ASSERT_NO_FATAL_FAILURE(Open(kind, &handle));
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

    ASSERT_NO_FATAL_FAILURE(Open(kind, &handle));
    EXPECT_EQ(port_.WriteAndClose(&handle, kind, kCommand.data(), 8, &written), 8);
    EXPECT_EQ(handle, INVALID_HANDLE_VALUE) << kind;
  }
}

TEST_F(Transactions, ATcpReplyIntoTheCallersBufferClosesTheSocket) {
  ASSERT_NO_FATAL_FAILURE(Attach());
  HANDLE handle;
  ASSERT_NO_FATAL_FAILURE(Open(PortKindTcpIp, &handle));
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
  ASSERT_NO_FATAL_FAILURE(Attach());
  HANDLE handle;
  ASSERT_NO_FATAL_FAILURE(Open(PortKindTcpIp, &handle));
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

// The clock of a case's transaction: as fast as the waits that must not end allow. USB's write
// and reply waits of a second keep half a second at 2. TCP's reply limit and HID's transfer
// waits of five seconds keep half a second at 10: a silent printer is waited out there. A split
// TCP reply's parts come 300 ms apart and the port polls every 200 ms: that the first part is
// read alone keeps its 100 ms of room at 1.
double TransactionScale(const FaultCase& c) {
  if (c.kind == PortKindUsb) return 2;
  if (c.fault == Fault::Silent) return 10;
  if (c.kind == PortKindTcpIp && c.fault == Fault::Split) return 1;
  return 2;
}

class FaultModes : public AttachedPrinter, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultModes, EndWithinTheirLimitWithTheirResult) {
  const FaultCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Attach());
  HANDLE handle;
  ASSERT_NO_FATAL_FAILURE(Open(c.kind, &handle));
  printer_->SetFault(c.fault);
  BYTE* reply = nullptr;
  DWORD length = 0;
  int result = 0;
  DWORD elapsed = 0;
  {
    wt::ScopedClockScale clock(testing::TestScale(TransactionScale(c)));
    const DWORD start = GetTickCount();
    switch (c.transaction) {
      case Transaction::Exchange:
        result = port_.Exchange(&handle, c.kind, kCommand.data(), 8, &reply, &length);
        break;
      case Transaction::ExchangeAfterDelay:
        result =
            port_.ExchangeAfterDelay(&handle, c.kind, kCommand.data(), 8, &reply, &length, 100);
        break;
      case Transaction::Read: {
        DWORD written = 0;
        ASSERT_EQ(port_.Write(&handle, c.kind, kCommand.data(), 8, &written), 8);
        result = port_.Read(&handle, c.kind, &reply, &length);
        break;
      }
    }
    elapsed = GetTickCount() - start;
  }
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
