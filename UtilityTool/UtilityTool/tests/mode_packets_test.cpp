#include "mode_packets.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

#include "printer_clock.h"
#include "v820sim/printer.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/dialogs.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/ports.h"
#include "winplat_testing/spooler.h"
#include "winplat_testing/waits.h"
#include <wide_string.h>

namespace {

namespace wt = winplat::testing;
using printercomm::PortKind;

constexpr WCHAR kUsbPrinter[] = TEXT("V820 USB");
constexpr WCHAR kTcpPrinter[] = TEXT("V820 TCP");

class ModePacketsTest : public ::testing::Test {
 protected:
  // One simulated printer on USB and TCP/IP, at an address of the test's own.
  void SetUp() override {
    const std::string address = wt::FreeLoopbackAddress();
    v820sim::PrinterConfig config;
    config.address = address;
    config.usb_socket = (machine_.Root() / "usb.sock").string();
    printer_ = std::make_unique<v820sim::Printer>(config);
    ASSERT_TRUE(printer_->Start()) << "no printer at " << address;
    wt::AddUsbPrinter({.name = "usb", .socket = config.usb_socket, .port_number = 1});
    wt::AddPrinter({.name = kUsbPrinter, .port = TEXT("USB001")});
    const WideString tcpPort = TEXT("IP_") + WideString(address.begin(), address.end());
    wt::AddTcpIpPort(tcpPort, address);
    wt::AddPrinter({.name = kTcpPrinter, .port = tcpPort});
  }

  // Sends on a thread of its own, as the workers do, so that a message box can be answered.
  BOOL Send(int n, const WCHAR* printer, HANDLE* link, PortKind* kind,
            WideString* message) {
    auto sent = std::async(std::launch::async, [&] {
      return SendModePacket(n, commandPort_, printer, nullptr, link, kind);
    });
    while (sent.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
      if (auto box = wt::WaitForMessageBox(200)) {
        EXPECT_EQ(box->caption, TEXT("Error"));
        *message = box->text;
        wt::AnswerMessageBox(box->hwnd, IDOK);
      }
    }
    return sent.get();
  }

  // Written packets reach the printer after the call: a bounded wait for the last command.
  bool LastCommandIs(const std::vector<uint8_t>& expected) {
    return wt::WaitUntil([&] {
      const auto commands = printer_->Commands();
      return !commands.empty() && commands.back() == expected;
    });
  }

  static std::vector<uint8_t> Packet(int n) {
    return {0x1D, 0x1A, 0x1B, 0x1C, 0x1D, 'M', 'O', 'D', 'E', static_cast<uint8_t>(n)};
  }

  wt::ScopedMachine machine_;
  // The printer's acknowledgement of a write must come within the 1000 ms USB wait also where
  // its reply is not to come. Twice the room: most packets go on a link of their own, whose
  // threads the printer and the stand-in start first.
  wt::ScopedClockScale fast_{printer_clock::kFor1000MsWaits / 2};
  std::unique_ptr<v820sim::Printer> printer_;
  printercomm::PrinterPort commandPort_;
};

TEST_F(ModePacketsTest, EachPacketReachesThePrinterOnItsOwnLink) {
  for (const WCHAR* printer : {kUsbPrinter, kTcpPrinter}) {
    for (int n : {1, 0, 2}) {
      HANDLE link = nullptr;
      PortKind kind = printercomm::PortKindNone;
      WideString message;
      EXPECT_TRUE(Send(n, printer, &link, &kind, &message)) << n;
      EXPECT_EQ(message, TEXT(""));
      EXPECT_EQ(link, nullptr) << "the call's own link is closed";
      EXPECT_TRUE(LastCommandIs(Packet(n))) << n;
    }
  }
}

TEST_F(ModePacketsTest, AnOpenLinkStaysOpen) {
  HANDLE link = INVALID_HANDLE_VALUE;
  PortKind kind = printercomm::PortKindNone;
  ASSERT_EQ(commandPort_.OpenByPrinterName(kTcpPrinter, &link, &kind, 0, 0), 1);
  WideString message;
  EXPECT_TRUE(Send(0, kTcpPrinter, &link, &kind, &message));
  EXPECT_TRUE(Send(2, kTcpPrinter, &link, &kind, &message));
  EXPECT_EQ(message, TEXT(""));
  EXPECT_NE(link, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(LastCommandIs(Packet(2)));
  commandPort_.Close(&link, kind, 0);
}

TEST_F(ModePacketsTest, FailuresShowTheirMessage) {
  HANDLE link = nullptr;
  PortKind kind = printercomm::PortKindNone;
  WideString message;
  EXPECT_FALSE(Send(1, TEXT("No Such Printer"), &link, &kind, &message));
  EXPECT_EQ(
      message,
      TEXT("The connection is interrupted. Check the cable and printer, then try again later. "));

  printer_->SetFault(v820sim::Fault::Busy);
  message.clear();
  EXPECT_FALSE(Send(0, kUsbPrinter, &link, &kind, &message));
  EXPECT_EQ(message, TEXT("The printer's interface is busy."));

  // A read that fails or times out still counts as sent.
  printer_->SetFault(v820sim::Fault::Silent);
  message.clear();
  link = nullptr;
  EXPECT_TRUE(Send(0, kUsbPrinter, &link, &kind, &message));
  EXPECT_EQ(message, TEXT(""));
}

}  // namespace
