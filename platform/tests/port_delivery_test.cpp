#include <windows.h>
#include <winspool.h>

#include "v820sim/printer.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/ports.h"
#include "winplat_testing/spooler.h"
#include "winplat_testing/waits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Print data the printer takes as data throughout: letters only, so no byte begins a command.
// Longer than one chunk of the delivery, so the order of the chunks shows.
std::vector<uint8_t> JobBytes() {
  std::vector<uint8_t> bytes(200003);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>('A' + i % 23);
  return bytes;
}

class PortDelivery : public ::testing::Test {
 protected:
  // A printer at `address` with a USB endpoint, listed as the device of port USB003.
  void StartPrinter(const std::string& address, v820sim::Fault fault = v820sim::Fault::None) {
    v820sim::PrinterConfig config;
    config.fault = fault;
    config.address = address;
    config.usb_socket = (machine_.Root() / "usb.sock").string();
    config.job_dir = (machine_.Root() / "printed").string();
    std::filesystem::create_directories(config.job_dir);
    printer_ = std::make_unique<v820sim::Printer>(config);
    ASSERT_TRUE(printer_->Start()) << address;
    winplat::testing::AddUsbPrinter(
        {.name = "v820", .socket = config.usb_socket, .port_number = 3});
  }

  // Prints the bytes as one job on a printer of that port; the job's id.
  static DWORD PrintOn(const std::u16string& port, const std::vector<uint8_t>& bytes) {
    winplat::testing::AddPrinter({.name = u"V820", .port = port});
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"V820"), &printer, nullptr));
    DOC_INFO_1W info = {const_cast<LPWSTR>(u"Card"), nullptr, nullptr};
    const DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    EXPECT_NE(id, 0u);
    DWORD written = 0;
    EXPECT_TRUE(WritePrinter(printer, const_cast<uint8_t*>(bytes.data()),
                             static_cast<DWORD>(bytes.size()), &written));
    EXPECT_TRUE(EndDocPrinter(printer));
    ClosePrinter(printer);
    return id;
  }

  winplat::testing::ScopedMachine machine_;
  std::unique_ptr<v820sim::Printer> printer_;
};

TEST_F(PortDelivery, AFinishedJobReachesThePrinterAndLeavesTheQueue) {
  const std::string address = winplat::testing::FreeLoopbackAddress();
  ASSERT_NO_FATAL_FAILURE(StartPrinter(address));
  winplat::testing::AddTcpIpPort(u"LAN_1", address);
  const std::vector<uint8_t> bytes = JobBytes();
  for (const std::u16string port : {u"USB003", u"LAN_1"}) {
    SCOPED_TRACE(std::string(port.begin(), port.end()));
    const size_t before = printer_->JobFiles().size();
    PrintOn(port, bytes);
    const std::vector<std::string> files =
        printer_->WaitForJobFiles(before + 1, winplat::testing::kTestWaitMs);
    ASSERT_EQ(files.size(), before + 1);
    EXPECT_EQ(v820sim::JobFileBytes(files.back()), bytes);
    EXPECT_TRUE(winplat::testing::PrinterJobs(u"V820").empty());
  }
}

// Whatever stops a delivery, the job stays whole in the queue, its status telling why.
TEST_F(PortDelivery, AJobThatCannotBeDeliveredStaysMarkedFailed) {
  ASSERT_NO_FATAL_FAILURE(StartPrinter(winplat::testing::FreeLoopbackAddress()));
  winplat::testing::AddTcpIpPort(u"LAN_NOBODY", winplat::testing::FreeLoopbackAddress());
  winplat::testing::AddTcpIpPort(u"LAN_OUTSIDE", "10.1.2.3");
  winplat::testing::AddTcpIpPort(u"LAN_BAD", "printer.example");
  struct Case {
    std::u16string port;
    DWORD status;
  } cases[] = {
      {u"USB002", JOB_STATUS_ERROR},       // no device with that port number
      {u"LAN_NOBODY", JOB_STATUS_ERROR},   // nothing listens at the address
      {u"LAN_OUTSIDE", JOB_STATUS_ERROR},  // beyond the machine's network
      {u"LAN_BAD", JOB_STATUS_ERROR},      // no address at all
      {u"LPT1:", 0},                       // reaches no device here: spooled as it is
  };
  const std::vector<uint8_t> bytes = JobBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.port.begin(), c.port.end()));
    const DWORD id = PrintOn(c.port, bytes);
    const auto jobs = winplat::testing::PrinterJobs(u"V820");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].complete);
    EXPECT_EQ(jobs[0].data, bytes);

    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"V820"), &printer, nullptr));
    std::vector<BYTE> buffer(4096);
    DWORD needed = 0;
    ASSERT_TRUE(GetJobW(printer, id, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed));
    const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    EXPECT_EQ(info->Status, c.status);
    EXPECT_EQ(info->pStatus != nullptr && info->pStatus[0] != 0, c.status != 0);
    SetJobW(printer, id, 0, nullptr, JOB_CONTROL_DELETE);
    ClosePrinter(printer);
  }
  EXPECT_TRUE(printer_->JobFiles().empty());
}

// A printer that stops reading in the middle of a job (here: it drops the link at a command
// among the data) has not printed it, over either link.
TEST_F(PortDelivery, AJobThePrinterStoppedReadingStaysMarkedFailed) {
  const std::string address = winplat::testing::FreeLoopbackAddress();
  ASSERT_NO_FATAL_FAILURE(StartPrinter(address, v820sim::Fault::Drop));
  winplat::testing::AddTcpIpPort(u"LAN_1", address);
  std::vector<uint8_t> bytes = JobBytes();
  const uint8_t status[] = {0x1C, 0x41, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00};
  std::copy(std::begin(status), std::end(status), bytes.begin() + 30000);
  for (const std::u16string port : {u"USB003", u"LAN_1"}) {
    SCOPED_TRACE(std::string(port.begin(), port.end()));
    const DWORD id = PrintOn(port, bytes);
    const auto jobs = winplat::testing::PrinterJobs(u"V820");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].data, bytes);
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"V820"), &printer, nullptr));
    std::vector<BYTE> buffer(4096);
    DWORD needed = 0;
    ASSERT_TRUE(GetJobW(printer, id, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed));
    EXPECT_EQ(reinterpret_cast<const JOB_INFO_1W*>(buffer.data())->Status,
              static_cast<DWORD>(JOB_STATUS_ERROR));
    SetJobW(printer, id, 0, nullptr, JOB_CONTROL_DELETE);
    ClosePrinter(printer);
  }
}

}  // namespace
