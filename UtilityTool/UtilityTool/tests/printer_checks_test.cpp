/*
 * Checks how a printer's name leads to its port kind and its print queue, on a simulated machine
 * that the tests fill with ports, printers and jobs. The ports are added before any printer on
 * them is looked up, since the result can depend on a port's monitor and description. The queue
 * test asks both by name and through an open handle while jobs arrive and one starts printing.
 */
#include "printer_checks.h"

#include <gtest/gtest.h>

#include "unique_printer.h"

#include "winplat_testing/machine.h"
#include "winplat_testing/ports.h"
#include "winplat_testing/spooler.h"
#include <wide_string.h>

namespace {

namespace wt = winplat::testing;

class PrinterChecksTest : public ::testing::Test {
 protected:
  wt::ScopedMachine machine_;
};

TEST_F(PrinterChecksTest, PortKindFollowsThePortNameAndItsMonitor) {
  wt::AddTcpIpPort(TEXT("IP_10.0.0.5"), "10.0.0.5");
  wt::AddHidPort(TEXT("HID1"), 0x2867, 0x00AB);
  wt::AddPort({.name = TEXT("NETX"), .monitor = TEXT("telvorine v820 tcp/ip port monitor"),
               .description = TEXT("TELVORINE V820 TCP/IP Port")});
  wt::AddPort({.name = TEXT("NETY"), .monitor = TEXT("telvorine v820 tcp/ip port monitor"),
               .description = TEXT("Other Port")});
  wt::AddPort(
      {.name = TEXT("FILE:"), .monitor = TEXT("Local Port"), .description = TEXT("Local Port")});
  struct Case {
    const WCHAR* port;
    int kind;
  };
  const Case cases[] = {
      {TEXT("USB001"), 1},       // by name, not in the port list
      {TEXT("LPT1:"), 2},        {TEXT("COM1:"), 3},
      {TEXT("IP_10.0.0.5"), 4},  {TEXT("NETX"), 4},   // the description alone matches
      {TEXT("NETY"), -1},        // the monitor name differs in letter case only
      {TEXT("HID1"), -1},        {TEXT("FILE:"), -1},
      {TEXT("usb001"), 0},       // not in the port list
  };
  // The lookup starts from a printer name, so each port gets a printer of its own. A failure shows
  // the name's length: 14 for USB001, 8 for the prefix and 6 for the port.
  for (const Case& c : cases) {
    WideString name = WideString(TEXT("V820 on ")) + c.port;
    wt::AddPrinter({.name = name, .port = c.port});
    EXPECT_EQ(GetPrinterPortKind(name.c_str()), c.kind) << name.size();
  }
  EXPECT_EQ(GetPrinterPortKind(TEXT("")), -1);
  EXPECT_EQ(GetPrinterPortKind(nullptr), -1);
  EXPECT_EQ(GetPrinterPortKind(TEXT("No Such Printer")), -1);
}

TEST_F(PrinterChecksTest, AQueuedJobCountsOnlyWhilePrinting) {
  wt::AddPrinter({.name = TEXT("V820")});
  EXPECT_FALSE(HasQueuedJobs(TEXT("V820"))) << "empty queue";
  QueuedJobs queued;
  UniquePrinterHandle opened;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), opened.Put(), nullptr));
  HANDLE printer = opened.Get();
  // An empty queue is a successful read with a count of 0, not a failure.
  EXPECT_TRUE(GetQueuedJobs(printer, queued));
  EXPECT_EQ(queued.jobCount, 0u);
  EXPECT_TRUE(queued.jobs.empty());

  wt::QueueJob({.document = TEXT("first")});
  uint32_t second = wt::QueueJob({.document = TEXT("second")});
  EXPECT_FALSE(HasQueuedJobs(TEXT("V820"))) << "jobs, none printing";
  wt::MarkJobPrinting(second);
  EXPECT_TRUE(HasQueuedJobs(TEXT("V820"))) << "the printing job is not the first";
  // The same object is filled again: the count goes from 0 to 2 and includes the job that is not
  // printing.
  ASSERT_TRUE(GetQueuedJobs(printer, queued));
  EXPECT_EQ(queued.jobCount, 2u);
  EXPECT_EQ(queued.Printer()->cJobs, 2u);
  opened.Reset();
  EXPECT_FALSE(HasQueuedJobs(TEXT("No Such Printer")));
}

}  // namespace
