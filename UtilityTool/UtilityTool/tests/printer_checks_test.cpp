#include "printer_checks.h"

#include <gtest/gtest.h>

#include "winplat_testing/machine.h"
#include "winplat_testing/ports.h"
#include "winplat_testing/spooler.h"

namespace {

namespace wt = winplat::testing;

class PrinterChecksTest : public ::testing::Test {
 protected:
  wt::ScopedMachine machine_;
};

TEST_F(PrinterChecksTest, PortKindFollowsThePortNameAndItsMonitor) {
  wt::AddTcpIpPort(u"IP_10.0.0.5", "10.0.0.5");
  wt::AddHidPort(u"HID1", 0x2867, 0x00AB);
  wt::AddPort({.name = u"NETX", .monitor = u"telvorine v820 tcp/ip port monitor",
               .description = u"TELVORINE V820 TCP/IP Port"});
  wt::AddPort({.name = u"NETY", .monitor = u"telvorine v820 tcp/ip port monitor",
               .description = u"Other Port"});
  wt::AddPort({.name = u"FILE:", .monitor = u"Local Port", .description = u"Local Port"});
  struct Case {
    const char16_t* port;
    int kind;
  };
  const Case cases[] = {
      {u"USB001", 1},       // by name, not in the port list
      {u"LPT1:", 2},        {u"COM1:", 3},
      {u"IP_10.0.0.5", 4},  {u"NETX", 4},   // the description alone matches
      {u"NETY", -1},        // the monitor name differs in letter case only
      {u"HID1", -1},        {u"FILE:", -1},
      {u"usb001", 0},       // not in the port list
  };
  for (const Case& c : cases) {
    std::u16string name = std::u16string(u"V820 on ") + c.port;
    wt::AddPrinter({.name = name, .port = c.port});
    EXPECT_EQ(GetPrinterPortKind(name.c_str()), c.kind) << name.size();
  }
  EXPECT_EQ(GetPrinterPortKind(u""), -1);
  EXPECT_EQ(GetPrinterPortKind(nullptr), -1);
  EXPECT_EQ(GetPrinterPortKind(u"No Such Printer"), -1);
}

TEST_F(PrinterChecksTest, AQueuedJobCountsOnlyWhilePrinting) {
  wt::AddPrinter({.name = u"V820"});
  EXPECT_FALSE(HasQueuedJobs(u"V820")) << "empty queue";
  QueuedJobs queued;
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"V820", &printer, nullptr));
  EXPECT_TRUE(GetQueuedJobs(printer, queued));
  EXPECT_EQ(queued.jobCount, 0u);
  EXPECT_TRUE(queued.jobs.empty());

  wt::QueueJob({.document = u"first"});
  uint32_t second = wt::QueueJob({.document = u"second"});
  EXPECT_FALSE(HasQueuedJobs(u"V820")) << "jobs, none printing";
  wt::MarkJobPrinting(second);
  EXPECT_TRUE(HasQueuedJobs(u"V820")) << "the printing job is not the first";
  ASSERT_TRUE(GetQueuedJobs(printer, queued));
  EXPECT_EQ(queued.jobCount, 2u);
  EXPECT_EQ(queued.Printer()->cJobs, 2u);
  ClosePrinter(printer);
  EXPECT_FALSE(HasQueuedJobs(u"No Such Printer"));
}

}  // namespace
