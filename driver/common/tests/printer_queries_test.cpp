/*
 * Checks how a printer's port is classified and how a printer's answer about its ribbon, duplex
 * unit and laminators reaches the job's two records. The port tests need no more than entries in
 * the simulated spooler. The ribbon tests also run a simulated V820 that is attached over USB and
 * TCP/IP at once, so one identity block can be asked for by either path. Their table rows start
 * the printer, build new records, query, compare and stop the printer again, because the rows
 * share the same printer names.
 */
#include "printer_queries.h"

#include "private_devmode.h"
#include "printercomm/identity_block.h"
#include "unique_printer.h"
#include "v820sim/printer.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/net.h"
#include "winplat_testing/ports.h"
#include "winplat_testing/process.h"
#include "winplat_testing/spooler.h"

#include <gtest/gtest.h>

#include <winspool.h>

#include <memory>
#include <string>
#include <wide_string.h>

namespace {

using winplat::testing::AddPort;
using winplat::testing::AddPrinter;

// GoogleTest builds a new fixture for each test, so ports and printers added to the machine do not
// carry over. As a base-class member the machine also outlives what RibbonQuery adds, which takes
// its socket path from the machine's root.
class PrinterQueries : public ::testing::Test {
 protected:
  static void AddPrinterOn(const WideString& name, const WideString& port) {
    AddPrinter({.name = name, .port = port});
  }

  winplat::testing::ScopedMachine machine_;
};

// The kind comes from the start of the port name, or from the monitor or description in the port
// list. LAN_1 has the telling words in its monitor and LAN_2 only in its description, yet both
// must give 4; HID_1 and HID_2 do the same for 5.
TEST_F(PrinterQueries, PortKindFromThePortNameOrItsMonitor) {
  AddPort({.name = TEXT("LAN_1"),
           .monitor = TEXT("TELVORINE V820 TCP/IP Port Monitor"),
           .description = TEXT("Network")});
  AddPort({.name = TEXT("LAN_2"),
           .monitor = TEXT("Local Port"),
           .description = TEXT("TELVORINE V820 TCP/IP Port")});
  AddPort({.name = TEXT("HID_1"),
           .monitor = TEXT("V820 HID Port Monitor"),
           .description = TEXT("HID")});
  AddPort(
      {.name = TEXT("HID_2"), .monitor = TEXT("Local Port"), .description = TEXT("V820 HID Port")});
  AddPort({.name = TEXT("IP_10.0.0.9"),
           .monitor = TEXT("Standard TCP/IP Port"),
           .description = TEXT("Standard TCP/IP Port")});
  // A listed port whose monitor and description match nothing gives -1, while an unlisted port
  // with no known prefix gives 0. That is why usb002 is entered here and usb003 is not.
  AddPort({.name = TEXT("usb002"),
           .monitor = TEXT("USB Monitor"),
           .description = TEXT("Virtual printer port")});
  struct Case {
    WideString port;
    int kind;
  } cases[] = {
      {TEXT("USB001"), 1},  // not in the port list: the prefix decides
      {TEXT("LPT1:"), 2},
      {TEXT("COM3:"), 3},
      {TEXT("LAN_1"), 4},
      {TEXT("LAN_2"), 4},
      {TEXT("HID_1"), 5},
      {TEXT("HID_2"), 5},
      {TEXT("IP_10.0.0.9"), -1},
      {TEXT("usb002"), -1},  // the prefix is compared in capitals:
                             // the monitor decides
      {TEXT("usb003"), 0},   // nor is it in the list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.port.begin(), c.port.end()));
    // The rows share one machine and remove nothing, so each printer is named after its port to
    // keep the names apart.
    AddPrinterOn(TEXT("P ") + c.port, c.port);
    EXPECT_EQ(GetPortKind((TEXT("P ") + c.port).c_str(), kOpenPrinterByName), c.kind);
  }
  // An unknown printer and a null name give the same -1 as a port of a foreign monitor, so the
  // value alone does not tell these cases apart.
  EXPECT_EQ(GetPortKind(TEXT("No such printer"), kOpenPrinterByName), -1);
  EXPECT_EQ(GetPortKind(nullptr, kOpenPrinterByName), -1);
}

TEST_F(PrinterQueries, AGivenPrinterHandleStaysOpen) {
  AddPrinterOn(TEXT("V820"), TEXT("USB001"));
  UniquePrinterHandle printer;
  // OpenPrinterW takes a non-const name, hence the cast.
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), printer.Put(), nullptr));
  EXPECT_EQ(GetPortKind(TEXT("V820"), printer.Get()), 1);
  DWORD needed = 0;
  // With no buffer, GetPrinterW fails on a live handle with ERROR_INSUFFICIENT_BUFFER and on a
  // closed one with another error. The error code therefore shows whether GetPortKind left the
  // caller's handle open.
  GetPrinterW(printer.Get(), 2, nullptr, 0, &needed);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER)) << "the handle was closed";
}

// A V820 on USB001 whose identity block the test sets.
class RibbonQuery : public PrinterQueries {
 protected:
  // The defaults describe a printer whose answer is accepted, so a table row names only the fields
  // in which it differs.
  struct Identity {
    BYTE ribbon = 4;
    DWORD duplex = 1;
    // Bits 0 to 28 are set, one for each ribbon code from 0 to 28.
    DWORD mask = 0x1FFFFFFF;
    BYTE laminators = 0;
  };

  // Attaches the printer over USB (printer "V820") and TCP/IP (printer "V820 TCP").
  void StartPrinter(const Identity& identity, v820sim::Fault fault = v820sim::Fault::None,
                    size_t networkReplyLength = 64) {
    v820sim::PrinterConfig config;
    config.address = address_;
    // The socket lies under the machine's own root, and the same path goes to AddUsbPrinter below,
    // which ties the USB device to this simulated printer.
    config.usb_socket = (machine_.Root() / "usb.sock").string();
    config.fault = fault;
    config.device_info_reply_length = networkReplyLength;
    printercomm::PrinterIdentityBlock& block = printercomm::IdentityBlockIn(config.identity.data());
    block.ribbonType = identity.ribbon;
    // Both values are stored least significant byte first: the mask 0x1FFFFFFF becomes FF FF FF
    // 1F, and duplex 1 becomes 01 00 00 00.
    for (int i = 0; i < 4; ++i) {
      block.duplexUnit[i] = static_cast<BYTE>(identity.duplex >> (8 * i));
      block.ribbonMask[i] = static_cast<BYTE>(identity.mask >> (8 * i));
    }
    block.laminators = identity.laminators;
    printer_ = std::make_unique<v820sim::Printer>(config);
    // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore wrap
    // the call in ASSERT_NO_FATAL_FAILURE, or they would go on to query a printer that never
    // started.
    ASSERT_TRUE(printer_->Start()) << address_;
    winplat::testing::AddUsbPrinter({.name = "v820", .socket = config.usb_socket});
    AddPrinterOn(TEXT("V820"), TEXT("USB001"));
    winplat::testing::AddTcpIpPort(TEXT("LAN_1"), address_);
    AddPrinterOn(TEXT("V820 TCP"), TEXT("LAN_1"));
    // The search for the network interface is a broadcast.
    winplat::testing::SetBroadcastAddress(address_);
  }

  // Frees the device and printer names so that the next row can add them again. The port LAN_1 and
  // the broadcast address are not undone; the next start sets them to the same address, which
  // stays fixed for the whole test.
  void StopPrinter() {
    printer_.reset();
    winplat::testing::RemoveDevice("v820");
    winplat::testing::RemovePrinter(TEXT("V820"));
    winplat::testing::RemovePrinter(TEXT("V820 TCP"));
  }

  // Each test serves on an address of its own.
  std::string address_ = winplat::testing::FreeLoopbackAddress();

  // The job's records before the query.
  static PrivateDevmode Record(DWORD autoCheck) {
    // The mask 0x7, duplex value 5 and laminator value 9 occur in none of the identities the tests
    // send. A field that was overwritten and a field that was kept can thus be told apart.
    PrivateDevmode record{};
    record.Ribbon = 0;
    record.AutoRbCheck = autoCheck;
    record.PrinterRibbonMask = 0x7;
    record.HasDuplexUnit = 5;
    record.LaminatorConfig = 9;
    return record;
  }
  // The job starts two-sided, so a change to DMDUP_SIMPLEX can only come from the query.
  static DEVMODEW Public() {
    DEVMODEW dm{};
    lstrcpynW(dm.dmDeviceName, TEXT("V820"), CCHDEVICENAME);
    dm.dmDuplex = DMDUP_VERTICAL;
    return dm;
  }

  // The network search waits 1 s for answers, which the printer's answer must beat, and the
  // USB and network replies are awaited for a second: on this clock half a second of real
  // time, room for a loaded machine, while the searches that find nothing pass twice as fast.
  winplat::testing::ScopedClockScale clock_{2};
  // Declared last and so destroyed first: when a failed assertion skips StopPrinter, the printer
  // still stops while the clock scale and the machine exist.
  std::unique_ptr<v820sim::Printer> printer_;
};

// The last two rows belong together. Duplex 0 with a mask turns the job simplex, but duplex 0 with
// mask 0 is not believed: HasDuplexUnit becomes 1, the mask stays 0x7 and the job stays two-sided.
TEST_F(RibbonQuery, TheAnswerFillsTheRecordInPlace) {
  struct Case {
    const char* what;
    Identity identity;
    const WCHAR* printer;
    DWORD autoCheck;
    SHORT ribbon;
    UINT64 mask;
    DWORD duplexUnit;
    SHORT dmDuplex;
  } cases[] = {
      {"the printer's ribbon taken",
       {.laminators = 3},
       TEXT("V820"),
       1,
       4,
       0x1FFFFFFF,
       1,
       DMDUP_VERTICAL},
      {"the answer over the network",
       {.laminators = 3},
       TEXT("V820 TCP"),
       1,
       4,
       0x1FFFFFFF,
       1,
       DMDUP_VERTICAL},
      {"the ribbon kept without AutoRbCheck",
       {.laminators = 3},
       TEXT("V820"),
       0,
       0,
       0x1FFFFFFF,
       1,
       DMDUP_VERTICAL},
      {"no duplex unit makes the job simplex",
       {.duplex = 0, .laminators = 3},
       TEXT("V820"),
       1,
       4,
       0x1FFFFFFF,
       0,
       DMDUP_SIMPLEX},
      {"no mask: the mask stays and a duplex unit is assumed",
       {.duplex = 0, .mask = 0, .laminators = 3},
       TEXT("V820"),
       1,
       4,
       0x7,
       1,
       DMDUP_VERTICAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(StartPrinter(c.identity));
    // The query writes into both records, so each row needs new ones.
    PrivateDevmode record = Record(c.autoCheck);
    DEVMODEW dm = Public();
    ASSERT_EQ(QueryPrinterRibbon(&record, &dm, c.printer, kOpenPrinterByName), 1);
    EXPECT_EQ(record.Ribbon, c.ribbon);
    EXPECT_EQ(record.PrinterRibbonMask, c.mask);
    EXPECT_EQ(record.HasDuplexUnit, c.duplexUnit);
    // Three laminators are accepted here, while the test of unusable answers has four refused.
    EXPECT_EQ(record.LaminatorConfig, 3);
    EXPECT_EQ(dm.dmDuplex, c.dmDuplex);
    StopPrinter();
  }
}

TEST_F(RibbonQuery, ALongPrinterNameIsAskedWhole) {
  // Sixty characters do not fit dmDeviceName, which holds 31 and a terminator. No printer has the
  // shortened name, so a query that cut the name would find nothing to ask.
  const WideString name(60, TEXT('N'));
  ASSERT_NO_FATAL_FAILURE(StartPrinter({}));
  AddPrinterOn(name, TEXT("USB001"));
  PrivateDevmode record = Record(1);
  DEVMODEW dm = Public();
  EXPECT_EQ(QueryPrinterRibbon(&record, &dm, name.c_str(), kOpenPrinterByName), 1);
  EXPECT_EQ(record.Ribbon, 4);
  EXPECT_EQ(dm.dmDuplex, DMDUP_VERTICAL);
}

// A refused answer must change nothing, not even in part. In the laminator rows the ribbon, mask
// and duplex values are acceptable, so a query that stored them before checking the laminators
// would fail here.
TEST_F(RibbonQuery, NoUsableAnswerLeavesTheRecordAlone) {
  struct Case {
    const char* what;
    const WCHAR* printer;
    v820sim::Fault fault;
    size_t networkReplyLength;
    Identity identity = {.ribbon = 4};
  } cases[] = {
      {"a block shorter than 40 bytes", TEXT("V820 TCP"), v820sim::Fault::None, 30},
      {"no answer", TEXT("V820"), v820sim::Fault::Silent, 64},
      // A block no printer sends: codes outside their ranges.
      {"a ribbon code above 28", TEXT("V820"), v820sim::Fault::None, 64, {.ribbon = 29}},
      {"200 laminators", TEXT("V820"), v820sim::Fault::None, 64, {.laminators = 200}},
      {"four laminators", TEXT("V820 TCP"), v820sim::Fault::None, 64, {.laminators = 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A printer that answers nothing is waited for on a fast clock.
    winplat::testing::ScopedClockScale caseClock(c.fault == v820sim::Fault::Silent ? 20 : 2);
    // Counted before the printer starts and again after it stops, so the simulated printer's own
    // descriptors cancel out and what remains was left open by the query.
    int descriptors = winplat::testing::OpenDescriptorCount();
    ASSERT_NO_FATAL_FAILURE(StartPrinter(c.identity, c.fault, c.networkReplyLength));
    PrivateDevmode record = Record(1);
    DEVMODEW dm = Public();
    EXPECT_EQ(QueryPrinterRibbon(&record, &dm, c.printer, kOpenPrinterByName), 0);
    EXPECT_EQ(record.Ribbon, 0);
    EXPECT_EQ(record.PrinterRibbonMask, 0x7u);
    EXPECT_EQ(record.HasDuplexUnit, 5u);
    EXPECT_EQ(record.LaminatorConfig, 9);
    EXPECT_EQ(dm.dmDuplex, DMDUP_VERTICAL);
    StopPrinter();
    EXPECT_EQ(winplat::testing::OpenDescriptorCount(), descriptors) << "left open";
  }

  // A HID printer answers nothing here (waited for on a fast clock); a port of another monitor
  // is not asked.
  winplat::testing::ScopedClockScale fastClock(20);
  winplat::testing::AddHidPort(TEXT("HID_1"), 0x0471, 0x0001);
  AddPort(
      {.name = TEXT("IP_1"), .monitor = TEXT("Standard TCP/IP Port"), .description = TEXT("TCP")});
  for (const WCHAR* port : {TEXT("HID_1"), TEXT("IP_1")}) {
    AddPrinterOn(TEXT("V820"), port);
    PrivateDevmode record = Record(1);
    DEVMODEW dm = Public();
    // This overload gets no printer name; the name is in dmDeviceName, which Public() sets to
    // V820.
    EXPECT_EQ(QueryPrinterRibbon(&record, &dm, kOpenPrinterByName), 0);
    EXPECT_EQ(record.PrinterRibbonMask, 0x7u);
    // The next port is tried under the same printer name, so the name must be free again.
    winplat::testing::RemovePrinter(TEXT("V820"));
  }
}

}  // namespace
