// The simulated printer as the printer utility reaches it: attached over USB and TCP/IP in a
// machine of its own, with the utility's commands built by the communication layer and run
// through its PrinterPort.
#pragma once

#include "printercomm/command_builder.h"
#include "printercomm/printer_port.h"

#include "port_test_support.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/waits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace v820sim::testing {

using printercomm::PortKind;
using printercomm::PortKindTcpIp;
using printercomm::PortKindUsb;

inline const PortKind kLinkKinds[] = {PortKindUsb, PortKindTcpIp};

inline const char16_t* PrinterOf(PortKind kind) {
  return kind == PortKindUsb ? printercomm::testing::kUsbPrinter
                             : printercomm::testing::kTcpPrinter;
}

// The command the utility builds.
inline Bytes Command(DWORD id, WORD sub = 0, const Bytes& data = {}) {
  BYTE* buffer = nullptr;
  DWORD length = 0;
  const int n = BuildPrinterCommand(id, sub, data.empty() ? nullptr : data.data(),
                                    static_cast<DWORD>(data.size()), &buffer, &length);
  Bytes command = n > 0 ? Bytes(buffer, buffer + n) : Bytes();
  delete[] buffer;
  return command;
}

class UtilityLink : public ::testing::Test {
 protected:
  // The clock's scales: the layer's waits that must not run out keep about a second of real
  // time, as most exchanges here open a link of their own, whose threads the printer and the
  // stand-in start first; twice that under the thread sanitizer, which slows each hop between
  // threads many times over. The 1000 ms USB waits and the network search's 1000 ms reply
  // window at 1, the 5000 ms TCP/IP reply limit at 5.
#if defined(__SANITIZE_THREAD__)
  static constexpr double kRoom = 4;
#else
  static constexpr double kRoom = 2;
#endif
  static constexpr double kUsbScale = 2 / kRoom;
  static constexpr double kTcpScale = 10 / kRoom;

  // The printer at an address of the test's own.
  void Attach(PrinterConfig config = {}) {
    address_ = winplat::testing::FreeLoopbackAddress();
    printer_ = printercomm::testing::AttachPrinter(machine_.Root(), address_, std::move(config));
    ASSERT_TRUE(printer_) << "no printer at " << address_;
  }

  // The clock's scale from now on.
  void ClockAt(double scale) {
    clock_.reset();
    clock_.emplace(scale);
  }
  // The scale for exchanges over the link (not for the identity read over TCP/IP, which
  // searches the network).
  void ClockFor(PortKind kind) {
    ClockAt(kind == PortKindUsb ? kUsbScale : kTcpScale);
  }

  HANDLE Open(PortKind kind) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    PortKind found = printercomm::PortKindNone;
    EXPECT_EQ(port_.OpenByPrinterName(PrinterOf(kind), &handle, &found, 0, 3), 1);
    EXPECT_EQ(found, kind);
    return handle;
  }

  // One transaction on a link of its own; the reply, empty when there is none.
  Bytes Exchange(PortKind kind, const Bytes& command) {
    HANDLE handle = Open(kind);
    return ReplyOf(port_.Exchange(&handle, kind, command.data(), static_cast<DWORD>(command.size()),
                                  &reply_, &length_));
  }

  // A transaction on an open link that stays open, as the parameter-group engine runs it.
  Bytes ExchangeOnLink(HANDLE* handle, PortKind kind, const Bytes& command) {
    return ReplyOf(port_.ExchangeAfterDelay(
        handle, kind, command.data(), static_cast<DWORD>(command.size()), &reply_, &length_, 0));
  }

  bool Write(HANDLE* handle, PortKind kind, const Bytes& data) {
    DWORD written = 0;
    return port_.Write(handle, kind, data.data(), static_cast<DWORD>(data.size()), &written) ==
           static_cast<int>(data.size());
  }

  // Writes on a link of its own, as the utility writes the commands that get no reply, and
  // waits until the printer has taken them, so that what comes next on another link comes
  // after them.
  bool WriteAlone(PortKind kind, const Bytes& data) {
    const size_t before = printer_->Commands().size();
    HANDLE handle = Open(kind);
    DWORD written = 0;
    if (port_.WriteAndClose(&handle, kind, data.data(), static_cast<DWORD>(data.size()),
                            &written) != static_cast<int>(data.size()))
      return false;
    return winplat::testing::WaitUntil([&] { return printer_->Commands().size() > before; });
  }

  // 1 when the identity block was read, with at least 40 bytes.
  int ReadIdentity(PortKind kind) {
    BYTE block[256] = {};
    DWORD length = 0;
    const int result = port_.ReadIdentityBlock(PrinterOf(kind), block, sizeof block, &length);
    return result == 1 && length >= 40 ? 1 : 0;
  }

  winplat::testing::ScopedMachine machine_;
  std::optional<winplat::testing::ScopedClockScale> clock_{std::in_place, kUsbScale};
  std::string address_;
  std::unique_ptr<Printer> printer_;
  printercomm::PrinterPort port_;

 private:
  Bytes ReplyOf(int result) {
    Bytes reply;
    if (result > 0 && reply_) reply.assign(reply_, reply_ + length_);
    delete[] reply_;
    reply_ = nullptr;
    length_ = 0;
    return reply;
  }

  BYTE* reply_ = nullptr;
  DWORD length_ = 0;
};

// The parts one after the other.
inline Bytes Concat(std::initializer_list<Bytes> parts) {
  size_t size = 0;
  for (const Bytes& p : parts) size += p.size();
  Bytes all(size);
  auto at = all.begin();
  for (const Bytes& p : parts) at = std::copy(p.begin(), p.end(), at);
  return all;
}

// Whether a reply begins with the first three bytes of its command, as the utility checks.
inline bool Echoes(const Bytes& reply, const Bytes& command) {
  return reply.size() >= 3 && std::equal(command.begin(), command.begin() + 3, reply.begin());
}

}  // namespace v820sim::testing
