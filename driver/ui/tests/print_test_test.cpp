// The print test's job, sent through the spooler to the simulated printer on USB.
#include "print_test.h"

#include "sheet_context.h"
#include "v820sim/printer.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <wide_string.h>

namespace {

using Bytes = std::vector<uint8_t>;
// Simulated milliseconds for a test card to reach the printer, ample on a loaded machine.
constexpr int kTestCardWaitMs = 30000;

class PrintTest : public ::testing::Test {
 protected:
  // Each test a printer at an address of its own: tests run side by side.
  void StartPrinter() {
    v820sim::PrinterConfig config;
    config.address = winplat::testing::FreeLoopbackAddress();
    config.usb_socket = (machine_.Root() / "usb.sock").string();
    config.job_dir = (machine_.Root() / "printed").string();
    std::filesystem::create_directories(config.job_dir);
    printer_ = std::make_unique<v820sim::Printer>(config);
    ASSERT_TRUE(printer_->Start());
    winplat::testing::AddUsbPrinter(
        {.name = "v820", .socket = config.usb_socket, .port_number = 3});
  }

  // A sheet for `printerName` whose public DEVMODE names `deviceName`.
  void MakeContext(const WideString& printerName, const WideString& deviceName) {
    std::fill(std::begin(context_.PrinterName), std::end(context_.PrinterName), TEXT('\0'));
    std::memset(&devmode_, 0, sizeof devmode_);
    std::copy_n(deviceName.begin(), std::min<size_t>(deviceName.size(), 31),
                devmode_.dmDeviceName);
    std::copy(printerName.begin(), printerName.end(), context_.PrinterName);
    context_.PublicDm = &devmode_;
  }

  // The commands the printer received after the first `from`.
  Bytes CommandBytesSince(size_t from) const {
    Bytes all;
    const auto commands = printer_->Commands();
    for (size_t i = from; i < commands.size(); ++i)
      all.insert(all.end(), commands[i].begin(), commands[i].end());
    return all;
  }

  winplat::testing::ScopedMachine machine_;
  std::unique_ptr<v820sim::Printer> printer_;
  SheetContext context_{};
  DEVMODEW devmode_{};
};

TEST_F(PrintTest, EachChoiceSendsExactlyItsCommandAndTheCardIsPrinted) {
  ASSERT_NO_FATAL_FAILURE(StartPrinter());
  winplat::testing::AddPrinter({.name = TEXT("V820"), .port = TEXT("USB003")});
  MakeContext(TEXT("V820"), TEXT("V820"));
  WCHAR name[260];
  PrintTestPrinterName(context_, name);
  EXPECT_EQ(WideString(name), TEXT("V820"));

  const Bytes testCard = {0x1C, 0x77, 0x54, 0x00, 0x08, 0x00, 0x00, 0x00,
                          'T',  'E',  'S',  'T',  'P',  0x00, 0x00, 0x00};
  const Bytes technological = {0x1D, 0x54, 0x04, 0x00};
  struct Case {
    bool test, technological;
    Bytes bytes;
    v820sim::TestCard card;
  } cases[] = {
      {true, false, testCard, v820sim::TestCard::Test},
      {false, true, technological, v820sim::TestCard::Technological},
      {false, false, {}, v820sim::TestCard::None},
  };
  size_t printed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.card));
    const auto chosen = PrintTestBytes(c.test, c.technological);
    EXPECT_EQ(Bytes(chosen.begin(), chosen.end()), c.bytes);
    const size_t before = printer_->Commands().size();
    EXPECT_TRUE(SendPrintTestJob(name, chosen));
    if (c.card == v820sim::TestCard::None) {
      EXPECT_EQ(printer_->Commands().size(), before);
      continue;
    }
    const auto cards = printer_->WaitForTestCards(++printed, kTestCardWaitMs);
    ASSERT_EQ(cards.size(), printed);
    EXPECT_EQ(cards.back().card, c.card);
    EXPECT_TRUE(std::filesystem::exists(cards.back().file));
    EXPECT_EQ(CommandBytesSince(before), c.bytes);
  }
  EXPECT_EQ(printer_->TestCards().size(), 2u);
  EXPECT_TRUE(printer_->JobFiles().empty());  // nothing was taken as print data

  // The job as the spooler keeps it, on a port that holds it: one page, no bytes.
  winplat::testing::AddPrinter({.name = TEXT("Held"), .port = TEXT("LPT1:")});
  EXPECT_TRUE(SendPrintTestJob(TEXT("Held"), PrintTestBytes(false, false)));
  const auto jobs = winplat::testing::PrinterJobs(TEXT("Held"));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].document, TEXT("Print Test"));
  EXPECT_EQ(jobs[0].pages, 1u);
  EXPECT_TRUE(jobs[0].complete);
  EXPECT_TRUE(jobs[0].data.empty());
}

// The device name holds 31 characters: a longer printer is found by the sheet's full name.
TEST_F(PrintTest, APrinterOfALongNameStillGetsItsCard) {
  const WideString longName = TEXT("V820 in the card office, second floor 40");
  ASSERT_EQ(longName.size(), 40u);
  ASSERT_NO_FATAL_FAILURE(StartPrinter());
  winplat::testing::AddPrinter({.name = longName, .port = TEXT("USB003")});
  MakeContext(longName, longName);
  WCHAR name[260];
  PrintTestPrinterName(context_, name);
  EXPECT_EQ(WideString(name), longName);
  EXPECT_TRUE(SendPrintTestJob(name, PrintTestBytes(true, false)));
  ASSERT_EQ(printer_->WaitForTestCards(1, kTestCardWaitMs).size(), 1u);

  // Without the sheet's name the device name stands in; no printer: nothing is sent.
  MakeContext(TEXT(""), TEXT("V820"));
  PrintTestPrinterName(context_, name);
  EXPECT_EQ(WideString(name), TEXT("V820"));
  EXPECT_FALSE(SendPrintTestJob(name, PrintTestBytes(true, false)));
  MakeContext(TEXT(""), TEXT(""));
  PrintTestPrinterName(context_, name);
  EXPECT_FALSE(SendPrintTestJob(name, PrintTestBytes(true, false)));
  EXPECT_EQ(printer_->TestCards().size(), 1u);
}

}  // namespace
