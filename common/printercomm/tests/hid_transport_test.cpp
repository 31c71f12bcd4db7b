/*
 * Runs the HID transport against a simulated printer: path parsing, listing, report framing and
 * what closes a device. A typical test starts the printer, enumerates, opens by vendor and product
 * id, queues a reply, writes a command and then reads one report. The reply is queued before the
 * write, because the completed command is what brings it.
 */
#include "printercomm/hid_transport.h"

#include "hid_test_support.h"
#include "winplat_testing/machine.h"

#include <gtest/gtest.h>

#include <vector>
#include <wide_string.h>

namespace printercomm {
namespace {

using testing::StartHidPrinter;
using Bytes = std::vector<BYTE>;

// The two ids may come in either order. Both need four hex digits, so pid_00 at the end of the
// path and vid_04g1 fail, and a failure leaves both outputs 0 even when the other id was readable.
// The product's pointer goes first.
TEST(ParseHidVidPid, ReadsBothIdsInAnyLetterCase) {
  struct Case {
    const WCHAR* path;
    int result;
    USHORT vendor, product;
  } cases[] = {
      {TEXT("\\\\?\\hid#vid_0471&pid_0055#7&1&0#{4d1e55b2}"), 1, 0x0471, 0x0055},
      {TEXT("\\\\?\\HID#VID_2867&PID_00AB#x"), 1, 0x2867, 0x00AB},
      {TEXT("\\\\?\\hid#Pid_beef&vId_12cd#x"), 1, 0x12CD, 0xBEEF},
      {TEXT("\\\\?\\hid#vid_0471#x"), 0, 0, 0},
      {TEXT("\\\\?\\hid#vid_0471&pid_00"), 0, 0, 0},
      {TEXT("\\\\?\\hid#vid_04g1&pid_0055"), 0, 0, 0},
  };
  for (const Case& c : cases) {
    USHORT product = 0, vendor = 0;
    EXPECT_EQ(ParseHidVidPid(c.path, &product, &vendor), c.result);
    EXPECT_EQ(vendor, c.vendor);
    EXPECT_EQ(product, c.product);
  }
}

class HidTransport : public ::testing::Test {
 protected:
  winplat::testing::ScopedMachine machine_;
};

TEST_F(HidTransport, ListsThePrintersVendorsOnly) {
  winplat::testing::AddHidDevice({.name = "a", .socket = "/none", .vendor_id = 0x0471});
  winplat::testing::AddHidDevice({.name = "b", .socket = "/none", .vendor_id = 0x1234});
  winplat::testing::AddHidDevice({.name = "c", .socket = "/none", .vendor_id = 0x2867});
  HidDeviceList list;
  EXPECT_EQ(list.Enumerate(), 2);
  ASSERT_EQ(list.paths().size(), 2u);
  EXPECT_NE(list.paths()[0].find(TEXT("vid_0471")), WideString::npos);
  EXPECT_NE(list.paths()[1].find(TEXT("vid_2867")), WideString::npos);
  EXPECT_EQ(list.OpenByIds(0x1234, 0x0001), INVALID_HANDLE_VALUE);
}

// A report of 65 bytes has a 3-byte head, 0x80 and then the length high byte first, which leaves
// 62 (0x3E) for data. The 130 bytes therefore go out as 62, 62 and 6. The write of length 0 sends
// no report, or the count below would not be 3.
TEST_F(HidTransport, WritesACommandInFramedOutputReports) {
  auto hid = StartHidPrinter(machine_.Root(), "p", {.product_id = 0x0055});
  ASSERT_TRUE(hid.printer);
  HidDeviceList list;
  ASSERT_EQ(list.Enumerate(), 1);
  HANDLE handle = list.OpenByIds(0x0471, 0x0055);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  // A group write of 122 data bytes: 130 bytes in all.
  Bytes command = {0x1C, 0x77, 0x13, 0x89, 122, 0, 0, 0};
  for (int i = 0; i < 122; ++i) command.push_back(static_cast<BYTE>(i));
  EXPECT_EQ(list.WriteReports(handle, command.data(), 0), 0);
  hid.printer->QueueReply({0x45});
  EXPECT_EQ(list.WriteReports(handle, command.data(), static_cast<DWORD>(command.size())), 130);
  // The reply comes once the printer has the whole command.
  BYTE reply[kHidReplyLimit];
  ASSERT_EQ(list.ReadReport(handle, reply), 1);
  EXPECT_EQ(reply[0], 0x45);
  std::vector<v820sim::Bytes> reports = hid.printer->HidReports();
  ASSERT_EQ(reports.size(), 3u);
  const BYTE heads[][3] = {{0x80, 0x00, 0x3E}, {0x80, 0x00, 0x3E}, {0x80, 0x00, 0x06}};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(reports[i].size(), 65u);
    EXPECT_EQ(Bytes(reports[i].begin(), reports[i].begin() + 3), Bytes(heads[i], heads[i] + 3));
  }
  EXPECT_EQ(hid.printer->Commands().front(), command);
}

TEST_F(HidTransport, ReadsOneReportWithinItsLimits) {
  auto hid = StartHidPrinter(machine_.Root(), "p", {});
  ASSERT_TRUE(hid.printer);
  HidDeviceList list;
  list.Enumerate();
  HANDLE handle = list.OpenByIds(0x0471, 0x0001);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  // Bytes 1 and 2 hold the length, high byte first, so 1025 becomes 0x04, 0x01. The data part is
  // 65 - 3 = 62 bytes, which makes 63 the first length that is refused.
  auto report = [](WORD length) {
    v820sim::Bytes r(65, 0x5A);
    r[1] = static_cast<BYTE>(length >> 8);
    r[2] = static_cast<BYTE>(length);
    return r;
  };
  struct Case {
    const char* name;
    v820sim::Bytes report;
    int result;
  } cases[] = {
      {"an empty reply", report(0), 0},
      {"the longest a report holds", report(62), 62},
      {"longer than the report holds", report(63), -1},
      {"longer than any reply", report(1025), -1},
  };
  const BYTE post[] = {0x1D, 0x01, 0x30};
  for (const Case& c : cases) {
    hid.printer->QueueHidReport(c.report);
    // The command only serves to make the printer send the queued report. Its success also shows
    // that a refused report in the round before left the device open.
    ASSERT_EQ(list.WriteReports(handle, post, sizeof post), 3) << c.name;
    BYTE buffer[kHidReplyLimit] = {};
    EXPECT_EQ(list.ReadReport(handle, buffer), c.result) << c.name;
  }
  // A reply is one report: a long one arrives cut to what a report holds.
  hid.printer->QueueReply(v820sim::Bytes(100, 7));
  ASSERT_EQ(list.WriteReports(handle, post, sizeof post), 3);
  BYTE buffer[kHidReplyLimit];
  EXPECT_EQ(list.ReadReport(handle, buffer), 62);
  EXPECT_EQ(list.ReadReport(nullptr, buffer), -1);
  EXPECT_EQ(list.ReadReport(handle, nullptr), -1);
}

// After the failure the list holds no open device, and the old handle value is refused as well, so
// a caller has to open again.
TEST_F(HidTransport, AFailedWriteClosesTheDevice) {
  auto hid = StartHidPrinter(machine_.Root(), "p", {});
  ASSERT_TRUE(hid.printer);
  HidDeviceList list;
  list.Enumerate();
  HANDLE handle = list.OpenByIds(0x0471, 0x0001);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  hid.printer->Stop();
  const BYTE post[] = {0x1D, 0x01, 0x30};
  EXPECT_EQ(list.WriteReports(handle, post, sizeof post), -1);
  EXPECT_EQ(list.openDevice(), nullptr);
  EXPECT_EQ(list.WriteReports(handle, post, sizeof post), -1);
}

// The short fault turns the queued 40 bytes into 20, which counts as a shorter reply; garbage is
// refused.
TEST_F(HidTransport, FaultyRepliesEndAsTheReadsResult) {
  struct Case {
    const char* name;
    v820sim::Fault fault;
    int result;
  } cases[] = {{"short", v820sim::Fault::Short, 20}, {"garbage", v820sim::Fault::Garbage, -1}};
  for (const Case& c : cases) {
    auto hid = StartHidPrinter(machine_.Root(), c.name, {});
    ASSERT_TRUE(hid.printer);
    hid.printer->SetFault(c.fault);
    hid.printer->QueueReply(v820sim::Bytes(40, 1));
    HidDeviceList list;
    list.Enumerate();
    HANDLE handle = list.OpenByIds(0x0471, 0x0001);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    const BYTE post[] = {0x1D, 0x01, 0x30};
    ASSERT_EQ(list.WriteReports(handle, post, sizeof post), 3);
    BYTE buffer[kHidReplyLimit];
    EXPECT_EQ(list.ReadReport(handle, buffer), c.result) << c.name;
    // Both rounds use the same ids, so a device left from the first could be the one the next
    // OpenByIds finds.
    winplat::testing::RemoveDevice(c.name);
  }
}

// A length of 3 is all head: 3 - 3 leaves no data bytes, so a write could make no progress. It
// must fail before a report goes out, though the device opens normally.
TEST_F(HidTransport, RefusesReportsTooShortToCarryAnything) {
  auto hid = StartHidPrinter(machine_.Root(), "p", {.input_length = 3, .output_length = 3});
  ASSERT_TRUE(hid.printer);
  HidDeviceList list;
  list.Enumerate();
  HANDLE handle = list.OpenByIds(0x0471, 0x0001);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  const BYTE post[] = {0x1D, 0x01, 0x30};
  BYTE buffer[kHidReplyLimit];
  EXPECT_EQ(list.WriteReports(handle, post, sizeof post), -1);
  EXPECT_EQ(list.ReadReport(handle, buffer), -1);
  EXPECT_TRUE(hid.printer->HidReports().empty());
}

}  // namespace
}  // namespace printercomm
