// A print whose ribbon differs from the printer's, with the real monitor asking the user: the
// answer OK after the ribbon change lets the job print.
#include "installed_monitor.h"
#include "status_monitor_services.h"
#include "status_pipe.h"
#include "unique_handle.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <printer_stream/stream.h>
#include <winplat_testing/addresses.h>
#include <winplat_testing/built_files.h>
#include <winplat_testing/clock.h>
#include <winplat_testing/devices.h>
#include <winplat_testing/dialogs.h>
#include <winplat_testing/logon.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/spooler.h>
#include <winplat_testing/waits.h>

#include <filesystem>
#include <future>
#include <memory>

#include "printer_core/printer_core.h"
#include "printercomm/identity_block.h"
#include "private_devmode.h"
#include "v820sim/printer.h"

namespace {

namespace fs = std::filesystem;
using namespace printer_core;

constexpr SIZEL kCard = {1324, 2112};
constexpr BYTE kRibbonYmck = 0;
constexpr BYTE kRibbonKo = 4;
constexpr DWORD kLongWaitMs = 60000;

class RibbonQuestionPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPrinter(kRibbonKo));
    winplat::testing::AddUsbPrinter({.name = "v820", .socket = UsbSocket()});
    winplat::testing::AddPrinter({});
    std::string error;
    core_ = PrinterCore::Load(TEXT("TLV820.dll"), &error);
    ASSERT_NE(core_, nullptr) << error;

    ASSERT_EQ(status_monitor_testing::InstallStatusMonitor(machine_.Root(), STATUS_MONITOR_PROGRAM),
              "");
    std::vector<winplat::testing::LoggedOnProgram> started;
    {
      // The monitor on a fast clock: the input that answers its box waits for the box's thread
      // to fall idle, 5 s of the monitor's clock, and that thread goes back to its pipe
      // instead. This process keeps real time for the printer's answers over USB.
      winplat::testing::ScopedClockScale monitorClock(20);
      started = winplat::testing::LogOn();
    }
    ASSERT_EQ(started.size(), 1u);
    monitor_.Reset(started[0].process);
    ASSERT_TRUE(monitor_);
    ASSERT_TRUE(winplat::testing::WaitUntil([] { return WaitNamedPipeW(kStatusPipeName, 100); },
                                            kLongWaitMs))
        << "the monitor serves its pipe";
  }
  void TearDown() override {
    if (!monitor_) return;
    SendPipeMessage(kExitStatusMessage, WantReply::No);
    EXPECT_TRUE(winplat::testing::WaitForProcessEnd(monitor_.Get(), kLongWaitMs));
  }

  std::string UsbSocket() const { return (machine_.Root() / "usb.sock").string(); }

  void StartPrinter(BYTE ribbon) {
    printer_.reset();
    v820sim::PrinterConfig config;
    config.address = winplat::testing::FreeLoopbackAddress();
    config.udp_port = 0;
    config.tcp_port = 0;
    config.usb_socket = UsbSocket();
    config.job_dir = (machine_.Root() / "printed").string();
    printercomm::IdentityBlockIn(config.identity.data()).ribbonType = ribbon;
    fs::create_directories(config.job_dir);
    auto printer = std::make_unique<v820sim::Printer>(config);
    ASSERT_TRUE(printer->Start());
    printer_ = std::move(printer);
  }

  winplat::testing::ScopedMachine machine_;
  std::unique_ptr<v820sim::Printer> printer_;
  std::unique_ptr<PrinterCore> core_;
  UniqueKernelHandle monitor_;
};

TEST_F(RibbonQuestionPrint, AnsweredOkAfterTheRibbonChangePrintsTheCard) {
  auto printed = std::async(std::launch::async, [this] {
    JobOptions options;
    options.configure = [](DEVMODEW& publicDm, BYTE* privateDm) {
      publicDm.dmOrientation = DMORIENT_PORTRAIT;
      publicDm.dmDuplex = DMDUP_SIMPLEX;
      auto& dm = *reinterpret_cast<PrivateDevmode*>(privateDm);
      dm.AutoRbCheck = 0;
      dm.Ribbon = kRibbonYmck;
    };
    Page page{.objects = {RectObject{{400, 900, 700, 1200}, 0x000000}}};
    Document document{.name = TEXT("Card"), .pageSize = kCard, .pages = {page}};
    return Print(*core_, document, options);
  });
  std::optional<winplat::testing::MessageBoxInfo> box =
      winplat::testing::WaitForMessageBox(kLongWaitMs);
  if (!box) {
    // The job's question ends unanswered with the monitor, so that the print returns.
    TerminateProcess(monitor_.Get(), 1);
    FAIL() << "the monitor asked nothing";
  }
  EXPECT_EQ(box->caption, TEXT("V820"));
  EXPECT_EQ(box->flags, 0x41011u);
  // The user changes the ribbon, then answers. (Without the new printer, Cancel ends the job.)
  StartPrinter(kRibbonYmck);
  ASSERT_TRUE(winplat::testing::AnswerMessageBox(box->hwnd, printer_ ? IDOK : IDCANCEL));
  ASSERT_TRUE(printer_);
  const PrintResult result = printed.get();
  ASSERT_TRUE(result.ok) << result.failedCall;
  EXPECT_TRUE(winplat::testing::OpenMessageBoxes().empty());

  const std::vector<std::string> files = printer_->WaitForJobFiles(1, kLongWaitMs);
  ASSERT_EQ(files.size(), 1u);
  const v820sim::Bytes data = v820sim::JobFileBytes(files[0]);
  sim::stream::Stream stream;
  sim::stream::Error error;
  ASSERT_TRUE(sim::stream::ReadStream(data, stream, error)) << error.message;
  ASSERT_EQ(stream.cards.size(), 1u);
  EXPECT_FALSE(stream.cards[0].sides.empty());
}

}  // namespace
