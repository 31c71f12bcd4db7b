// The ribbon check at the start of a document, against the simulated printer's identity block
// over USB and the status monitor stand-in.
#include "start_doc_check.h"

#include <winplat_testing/addresses.h>
#include <winplat_testing/devices.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "printercomm/identity_block.h"
#include "status_monitor_standin.h"
#include "v820sim/printer.h"
#include <wide_string.h>

namespace {

// Runs the ribbon check once per table row, with the job's ribbon fixed and the simulated
// printer's varied. Setup starts the simulator with the row's ribbon in its identity block,
// attaches it over USB and opens a real print job. The test then fills in the job's settings,
// calls the check and compares its result with the settings left behind, the job's survival and
// the monitor's messages.
constexpr SHORT kYmck = 0;
constexpr SHORT kYmckk = 1;
constexpr SHORT kKo = 4;

struct RibbonCase {
  const char* name;
  DWORD autoRbCheck;
  SHORT duplex;  // the public duplex mode
  SHORT printerRibbon;
  // Bit n allows ribbon n.
  uint64_t allowedMask;  // 0: the default
  bool monitor;          // whether a status monitor runs
  BOOL result;
  SHORT ribbonAfter;
  SHORT ribbonModeAfter;
  std::vector<WideString> messages;
  WideString printer = TEXT("V820");  // longer than a DEVMODE's device name holds
};
void PrintTo(const RibbonCase& c, std::ostream* out) { *out << c.name; }

class RibbonCheckTest : public DeviceTest, public ::testing::WithParamInterface<RibbonCase> {
 protected:
  void SetUp() override {
    // Set before the base setup runs, so that it sees this row's printer name.
    printerName_ = GetParam().printer;
    DeviceTest::SetUp();
    v820sim::PrinterConfig config;
    config.address = winplat::testing::FreeLoopbackAddress();
    config.udp_port = 0;
    config.tcp_port = 0;
    config.usb_socket = (machine_.Root() / "usb.sock").string();
    // Written before the simulator is built, since the configuration is handed to its constructor.
    printercomm::IdentityBlockIn(config.identity.data()).ribbonType =
        static_cast<BYTE>(GetParam().printerRibbon);
    printer_sim_ = std::make_unique<v820sim::Printer>(config);
    ASSERT_TRUE(printer_sim_->Start());
    winplat::testing::AddUsbPrinter({.name = "v820", .socket = config.usb_socket});
    DOC_INFO_1W doc = {const_cast<LPWSTR>(TEXT("Card")), nullptr, nullptr};
    pdev_.JobId = StartDocPrinterW(printer_.Get(), 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(pdev_.JobId, 0u);
  }

  // Asks with no buffer, so the call fails either way and its return value tells nothing. A job
  // that exists reports the size it needs; a deleted one leaves 0.
  bool JobExists() {
    DWORD needed = 0;
    GetJobW(printer_.Get(), pdev_.JobId, 1, nullptr, 0, &needed);
    return needed != 0;
  }

  std::unique_ptr<v820sim::Printer> printer_sim_;
};

TEST_P(RibbonCheckTest, ComparesThePrinterRibbonWithTheJobs) {
  const RibbonCase& c = GetParam();
  std::optional<v820::testing::StatusMonitorStandIn> monitor;
  // Has to be running before the check is called, and lives until the test ends.
  if (c.monitor) monitor.emplace();
  private_.AutoRbCheck = c.autoRbCheck;
  public_.dmDuplex = c.duplex;
  private_.Ribbon = kYmck;
  if (c.allowedMask != 0) private_.AllowedRibbonMask = c.allowedMask;

  EXPECT_EQ(CheckRibbonAtStartDoc(&devobj_), c.result);
  EXPECT_EQ(private_.Ribbon, c.ribbonAfter);
  EXPECT_EQ(private_.RibbonMode, c.ribbonModeAfter);
  // The public duplex mode must come through unchanged, even when the printer's ribbon is adopted.
  EXPECT_EQ(public_.dmDuplex, c.duplex);
  EXPECT_EQ(JobExists(), c.result == TRUE);
  if (monitor) {
    EXPECT_EQ(monitor->Messages(c.messages.size()), c.messages);
  }
}

// Clears bit 4 of the 29 low bits, giving 0x1FFFFFEF.
constexpr uint64_t kAllButKo = ~(uint64_t{1} << kKo) & 0x1FFFFFFF;

// With AutoRbCheck at 1 the job takes over the printer's ribbon, and duplex with kYmckk gives
// RibbonMode 1. A disallowed ribbon is still left in the settings, although the check returns
// FALSE and the job is deleted. The last row's name has 60 characters, where a DEVMODE holds 32
// with the terminator.
INSTANTIATE_TEST_SUITE_P(
    Cases, RibbonCheckTest,
    ::testing::Values(
        RibbonCase{"AdoptedRibbonTakesItsRules", 1, DMDUP_VERTICAL, kYmckk, 0, true, TRUE,
                   kYmckk, 1, {}},
        RibbonCase{"SameRibbonAsksNothing", 0, DMDUP_SIMPLEX, kYmck, 0, true, TRUE, kYmck, 0, {}},
        RibbonCase{"MismatchWithoutMonitorDeletesTheJob", 0, DMDUP_SIMPLEX, kKo, 0, false, FALSE,
                   kYmck, 0, {}},
        RibbonCase{"DisallowedPrinterRibbonDeletesTheJobOnOk", 1, DMDUP_SIMPLEX, kKo, kAllButKo,
                   true, FALSE, kKo, 0, {TEXT("UnknowRbn/V820/")}},
        RibbonCase{"LongPrinterNameIsAskedWhole", 1, DMDUP_VERTICAL, kYmckk, 0, true, TRUE,
                   kYmckk, 1, {}, WideString(60, TEXT('P'))}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
