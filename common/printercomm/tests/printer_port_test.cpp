/*
 * These tests drive one PrinterPort by printer name and check how the name leads, through the
 * spooler's printer and its port, to a port kind, a handle or a refusal. Each test first registers
 * printers and ports on a scoped simulated machine, then opens by name and compares the result
 * code, the handle and the kind separately, since a result of 1 does not by itself mean that a
 * handle was given. The command flag decides what an open does over TCP/IP: 0 asks for a command
 * link, while 1 works through the port's network client, whose matched record is located or
 * cleared.
 */
#include "printercomm/printer_port.h"

#include "port_test_support.h"
#include "printercomm/icmp_echo_client.h"
#include "test_clock.h"
#include "test_names.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/machine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <wide_string.h>

namespace printercomm {
namespace {

namespace wt = winplat::testing;
using testing::AttachPrinter;

// Tries a temporary client, so a test that depends on echoes can skip itself where the process may
// not send them.
bool EchoAvailable() {
  return IcmpEchoClient().ready();
}

class PortLookup : public ::testing::Test {
 protected:
  // Opens as the utility does for a command link.
  int Open(const WCHAR* printer, HANDLE* handle, PortKind* kind, int commandFlag = 0,
           int networkMode = kNetworkLocate) {
    return port_.OpenByPrinterName(printer, handle, kind, commandFlag, networkMode);
  }

  // Declared before the port so that it is destroyed after it: the port is torn down while the
  // simulated machine still exists.
  wt::ScopedMachine machine_;
  PrinterPort port_;
};

TEST_F(PortLookup, OpensEachKindOfAttachment) {
  const std::string address = wt::FreeLoopbackAddress();
  auto printer = AttachPrinter(machine_.Root(), address);
  ASSERT_TRUE(printer);
  struct Case {
    const WCHAR* printer;
    PortKind kind;
  } cases[] = {{testing::kUsbPrinter, PortKindUsb},
               {testing::kTcpPrinter, PortKindTcpIp},
               {testing::kHidPrinter, PortKindHid}};
  // One port object serves all three turns, so each open also shows that the close before it left
  // the port usable.
  for (const Case& c : cases) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    PortKind kind = PortKindNone;
    ASSERT_EQ(Open(c.printer, &handle, &kind), 1) << c.kind;
    EXPECT_EQ(kind, c.kind);
    EXPECT_NE(handle, INVALID_HANDLE_VALUE) << c.kind;
    EXPECT_EQ(port_.Close(&handle, kind, 0), 1) << c.kind;
    EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
    // A second close finds nothing to close.
    EXPECT_EQ(port_.Close(&handle, kind, 0), kind == PortKindTcpIp ? -1 : 0) << c.kind;
  }
  // The address comes from the second turn and the HID ids from the third; they are read after
  // every handle is closed, so the port must keep them past a close.
  EXPECT_EQ(port_.printerAddress(), address);
  EXPECT_EQ(port_.hidVendorId(), 0x0471u);
  EXPECT_EQ(port_.hidProductId(), testing::kHidProduct);
}

TEST_F(PortLookup, TheUsbPortNameNamesTheInterfaceByItsPortNumber) {
  auto printer = AttachPrinter(machine_.Root(), wt::FreeLoopbackAddress());
  ASSERT_TRUE(printer);
  // Listed before the printer's own interface, with other numbers, and unplugged.
  wt::AddUsbPrinter({.name = "a-other", .socket = "/nowhere", .port_number = 2});
  // Shares the socket of the interface numbered 1, so USB003 reaches the same printer through
  // number 3.
  wt::AddUsbPrinter(
      {.name = "b-printer", .socket = printer->config().usb_socket, .port_number = 3});
  wt::AddPrinter({.name = TEXT("V820 third"), .port = TEXT("USB003")});
  HANDLE handle = INVALID_HANDLE_VALUE;
  PortKind kind = PortKindNone;
  ASSERT_EQ(Open(TEXT("V820 third"), &handle, &kind), 1);
  EXPECT_EQ(kind, PortKindUsb);
  port_.Close(&handle, kind, 0);
  // USB002 leads to the interface numbered 2, whose socket leads nowhere: a matching number alone
  // is not enough for an open.
  wt::AddPrinter({.name = TEXT("V820 second"), .port = TEXT("USB002")});
  EXPECT_EQ(Open(TEXT("V820 second"), &handle, &kind), 0) << "its device does not answer";
  wt::AddPrinter({.name = TEXT("V820 nowhere"), .port = TEXT("USB009")});
  EXPECT_EQ(Open(TEXT("V820 nowhere"), &handle, &kind), 0) << "no interface has its number";
}

TEST_F(PortLookup, RefusesWhatItCannotReach) {
  wt::AddPort({.name = TEXT("IP_os"),
               .monitor = TEXT("Standard TCP/IP Port"),
               .description = TEXT("Standard TCP/IP Port")});
  wt::AddHidPort(TEXT("HID0"), 0, 0x0055);
  struct Case {
    const char* name;
    const WCHAR* port;
    int result;
    HANDLE handle;  // what the handle variable holds afterwards
    PortKind kind;  // what the kind variable holds afterwards
  } cases[] = {
      {"a parallel port", TEXT("LPT1:"), 0, INVALID_HANDLE_VALUE, PortKindCom},
      {"a serial port", TEXT("COM2:"), 0, INVALID_HANDLE_VALUE, PortKindCom},
      {"the system's own TCP/IP monitor", TEXT("IP_os"), 0, nullptr, PortKindCom},
      {"a HID port without a vendor id", TEXT("HID0"), 0, nullptr, PortKindCom},
      {"a port the spooler does not list", TEXT("FILE:"), 1, nullptr, PortKindNone},
  };
  // The same printer name is given another port on each turn, and the open has to follow the
  // latest one.
  for (const Case& c : cases) {
    wt::AddPrinter({.name = TEXT("V820"), .port = c.port});
    // Both variables start with values that a refusal could visibly change. For LPT1: the handle
    // turns from null to INVALID_HANDLE_VALUE while the kind stays PortKindCom; for FILE: the
    // handle stays null and the kind becomes PortKindNone, though the result is 1.
    HANDLE handle = nullptr;
    PortKind kind = PortKindCom;
    EXPECT_EQ(Open(TEXT("V820"), &handle, &kind), c.result) << c.name;
    EXPECT_EQ(handle, c.handle) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
  }
  HANDLE handle = nullptr;
  PortKind kind = PortKindNone;
  EXPECT_EQ(Open(nullptr, &handle, &kind), 0);
  EXPECT_EQ(Open(TEXT("no such printer"), &handle, &kind), 0);
}

TEST_F(PortLookup, ATcpIpPrinterThatAnswersOnlyTheEchoIsFoundWithoutASocket) {
  if (!EchoAvailable()) GTEST_SKIP() << "raw ICMP sockets need root here";
  // Nothing listens on port 9100 of these addresses; the second answers no echo either.
  const std::string echo = wt::FreeLoopbackAddress(), silent = wt::FreeLoopbackAddress();
  wt::AddTcpIpPort(TEXT("IP_echo"), echo);
  wt::AddTcpIpPort(TEXT("IP_silent"), silent);
  // Makes the two addresses differ in the echo alone, which is then what decides between 1 and 0.
  wt::SetSilentHosts({silent});
  struct Case {
    const WCHAR* port;
    int result;
  } cases[] = {{TEXT("IP_echo"), 1}, {TEXT("IP_silent"), 0}};
  for (const Case& c : cases) {
    wt::AddPrinter({.name = TEXT("V820"), .port = c.port});
    HANDLE handle = nullptr;
    PortKind kind = PortKindNone;
    EXPECT_EQ(Open(TEXT("V820"), &handle, &kind), c.result);
    EXPECT_EQ(handle, nullptr) << "no socket is given";
    EXPECT_EQ(kind, c.result ? PortKindTcpIp : PortKindNone);
  }
}

TEST_F(PortLookup, WithoutACommandLinkATcpIpPrinterIsLocatedOrItsRecordCleared) {
  // The search's reply time-out, which must not end it before the answer, keeps half a second.
  wt::ScopedClockScale fast(testing::TestScale(2));
  auto printer = AttachPrinter(machine_.Root(), wt::FreeLoopbackAddress());
  ASSERT_TRUE(printer);
  HANDLE handle = nullptr;
  PortKind kind = PortKindNone;
  ASSERT_EQ(Open(testing::kTcpPrinter, &handle, &kind, 1, kNetworkLocate), 1);
  EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(kind, PortKindTcpIp);
  // Asserted first, because the record read next means something only after a match.
  ASSERT_TRUE(port_.networkClient().has_matched_record());
  EXPECT_EQ(
      std::memcmp(port_.networkClient().matched_record().mac, printer->config().mac.data(), 6), 0);

  // The open before left INVALID_HANDLE_VALUE here; null makes an untouched handle distinguishable
  // from one set again.
  handle = nullptr;
  ASSERT_EQ(Open(testing::kTcpPrinter, &handle, &kind, 1, kNetworkClearRecord), 1);
  EXPECT_EQ(handle, nullptr) << "the handle stays as it was";
  EXPECT_FALSE(port_.networkClient().has_matched_record());
  EXPECT_EQ(port_.Close(&handle, kind, 1), 1) << "the network client's socket";
}

TEST_F(PortLookup, FindPortCopiesTheRecordOfThatExactName) {
  wt::AddTcpIpPort(TEXT("IP_a"), "127.0.0.5");
  PORT_INFO_2W info{};
  // Must stop the test on failure: the structure starts zeroed, and the next line would build a
  // string from a null name.
  ASSERT_EQ(port_.FindPort(TEXT("IP_a"), &info), 1);
  EXPECT_EQ(WideString(info.pMonitorName), TEXT("TELVORINE V820 TCP/IP Port Monitor"));
  // Neither a prefix nor a name differing only in case counts as a match.
  EXPECT_EQ(port_.FindPort(TEXT("IP_"), &info), 0);
  EXPECT_EQ(port_.FindPort(TEXT("ip_a"), &info), 0);
}

}  // namespace
}  // namespace printercomm
