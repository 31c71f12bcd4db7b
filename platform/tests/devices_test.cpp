/*
 * Drives HID devices through the calls an application makes: SetupAPI enumeration yields interface
 * paths, CreateFileW opens one, and the HidD, HidP, ReadFile and WriteFile calls work on the
 * handle. The fixture gives each test its own simulated machine, so devices added by one test are
 * not listed in another. Listing and describing need no endpoint, so those tests name a socket
 * that nobody serves. Reading and writing do need one: a bare socket listener in one test, a
 * simulated printer in another, and it must be listening before the device is opened.
 */
#include <windows.h>
#include <hidsdi.h>
#include <setupapi.h>

#include "core/text.h"
#include "v820sim/printer.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/machine.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

class Devices : public ::testing::Test {
 protected:
  GUID HidGuid() {
    GUID guid;
    HidD_GetHidGuid(&guid);
    return guid;
  }

  // The interface paths of the present HID devices, in the set's order.
  std::vector<std::u16string> ListHidPaths() {
    GUID guid = HidGuid();
    HDEVINFO set = SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    EXPECT_NE(set, INVALID_HANDLE_VALUE);
    std::vector<std::u16string> paths;
    // The loop has no count to go by: it ends when enumeration fails, and the error check keeps
    // another failure from passing for the end of the list.
    for (DWORD i = 0;; ++i) {
      SP_DEVICE_INTERFACE_DATA data{};
      data.cbSize = sizeof data;
      if (!SetupDiEnumDeviceInterfaces(set, nullptr, &guid, i, &data)) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
        break;
      }
      // Sizing call: without a buffer it must fail, but it still stores the number of bytes the
      // second call needs.
      DWORD size = 0;
      EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
      std::vector<BYTE> buffer(size);
      auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(buffer.data());
      // cbSize takes the size of the fixed structure, not of the allocated buffer, which is longer
      // by the rest of the path.
      detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
      EXPECT_TRUE(SetupDiGetDeviceInterfaceDetailW(set, &data, detail, size, nullptr, nullptr));
      // The null-terminated path starts right after the 4-byte cbSize field.
      paths.emplace_back(reinterpret_cast<const char16_t*>(buffer.data() + 4));
    }
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    return paths;
  }

  // Gives INVALID_HANDLE_VALUE on failure, with the reason in GetLastError; the caller closes the
  // handle. Access 0 opens the device for queries only.
  HANDLE Open(const std::u16string& path, DWORD access) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  winplat::testing::ScopedMachine machine_;
};

TEST_F(Devices, ListsTheMachinesHidDevicesByName) {
  EXPECT_TRUE(ListHidPaths().empty());
  // "b" is added before "a", so the expected order can only come from sorting by name, not from
  // the order of adding.
  std::string second = winplat::testing::AddHidDevice({.name = "b", .socket = "/none", .product_id = 0x0002});
  std::string first = winplat::testing::AddHidDevice({.name = "a", .socket = "/none", .vendor_id = 0x2867});
  std::vector<std::u16string> paths = ListHidPaths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(winplat::ToUtf8(paths[0]), first);
  EXPECT_EQ(winplat::ToUtf8(paths[1]), second);
  EXPECT_NE(first.find("vid_2867&pid_0001"), std::string::npos) << first;
  winplat::testing::RemoveDevice("a");
  EXPECT_EQ(ListHidPaths().size(), 1u);
}

TEST_F(Devices, RefusesBadCalls) {
  GUID guid = HidGuid();
  // 0x8000 is none of the DIGCF flags.
  EXPECT_EQ(SetupDiGetClassDevsW(&guid, nullptr, nullptr, 0x8000), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  EXPECT_FALSE(SetupDiDestroyDeviceInfoList(reinterpret_cast<HDEVINFO>(0x1234)));
  HDEVINFO set = SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  SP_DEVICE_INTERFACE_DATA data{};
  // The machine has no devices here, so a correct size would end in ERROR_NO_MORE_ITEMS; the error
  // expected below shows that the size is checked first.
  data.cbSize = 3;
  EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &guid, 0, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
  SetupDiDestroyDeviceInfoList(set);
}

TEST_F(Devices, DescribesAnOpenHidDevice) {
  // The input and output lengths differ (129 and 65), so a mix-up of the two would show in the
  // capabilities.
  std::string path = winplat::testing::AddHidDevice({.name = "caps",
                                                     .socket = "/none",
                                                     .vendor_id = 0x0471,
                                                     .product_id = 0x0055,
                                                     .input_length = 129,
                                                     .output_length = 65,
                                                     .usage_min = 1,
                                                     .usage_max = 3,
                                                     .button_caps = 1});
  // Attributes and capabilities need no access rights and no endpoint.
  HANDLE device = Open(winplat::ToUtf16(path), 0);
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  HIDD_ATTRIBUTES attributes{};
  ASSERT_TRUE(HidD_GetAttributes(device, &attributes));
  EXPECT_EQ(attributes.VendorID, 0x0471);
  EXPECT_EQ(attributes.ProductID, 0x0055);
  PHIDP_PREPARSED_DATA preparsed = nullptr;
  ASSERT_TRUE(HidD_GetPreparsedData(device, &preparsed));
  HIDP_CAPS caps{};
  ASSERT_EQ(HidP_GetCaps(preparsed, &caps), HIDP_STATUS_SUCCESS);
  EXPECT_EQ(caps.InputReportByteLength, 129);
  EXPECT_EQ(caps.OutputReportByteLength, 65);
  EXPECT_EQ(caps.FeatureReportByteLength, 0);
  ASSERT_EQ(caps.NumberInputValueCaps, 1);
  ASSERT_EQ(caps.NumberInputButtonCaps, 1);
  HIDP_VALUE_CAPS value{};
  USHORT count = 1;
  ASSERT_EQ(HidP_GetValueCaps(HidP_Input, &value, &count, preparsed), HIDP_STATUS_SUCCESS);
  EXPECT_EQ(value.Range.UsageMin, 1);
  EXPECT_EQ(value.Range.UsageMax, 3);
  HIDP_BUTTON_CAPS button{};
  // With room for 0 entries the call fails but sets count to the 1 it needs, which the next call
  // then passes back as its capacity.
  count = 0;
  EXPECT_EQ(HidP_GetButtonCaps(HidP_Input, &button, &count, preparsed), HIDP_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(HidP_GetButtonCaps(HidP_Input, &button, &count, preparsed), HIDP_STATUS_SUCCESS);
  EXPECT_EQ(HidP_MaxUsageListLength(HidP_Input, button.UsagePage, preparsed), 8u);
  EXPECT_TRUE(HidD_FreePreparsedData(preparsed));
  EXPECT_TRUE(CloseHandle(device));
  // The closed handle must be refused, not answered from what was known while it was open.
  EXPECT_FALSE(HidD_GetAttributes(device, &attributes));
}

// Reports that came and were not read (the late part of an earlier reply) are dropped; the
// next read gets what comes after.
TEST_F(Devices, FlushQueueDropsTheReportsNotYetRead) {
  const std::string path = (machine_.Root() / "raw.sock").string();
  // A sequenced-packet socket keeps message boundaries, so one send is one whole report.
  int listener = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  const std::u16string device =
      winplat::ToUtf16(winplat::testing::AddHidDevice({.name = "raw", .socket = path}));
  HANDLE file = Open(device, GENERIC_READ | GENERIC_WRITE);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  // The open has already returned: its connection waits in the listen queue, which is why a single
  // thread can play both sides.
  const int endpoint = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(endpoint, 0);
  // Byte 1 carries the mark that tells reports apart. The ASSERT inside leaves only this lambda,
  // not the test.
  auto sendReport = [&](BYTE mark) {
    std::vector<BYTE> report(65, 0);
    report[1] = mark;
    ASSERT_EQ(::send(endpoint, report.data(), report.size(), 0), 65);
  };
  sendReport(0xA1);
  sendReport(0xA2);
  // Both earlier reports are already sent but unread. If the flush dropped only one, the read
  // below would give 0xA2 instead of 0xC3.
  EXPECT_TRUE(HidD_FlushQueue(file));
  sendReport(0xC3);
  std::vector<BYTE> input(65, 0);
  DWORD done = 0;
  ASSERT_TRUE(ReadFile(file, input.data(), 65, &done, nullptr));
  EXPECT_EQ(input[1], 0xC3);
  CloseHandle(file);
  ::close(endpoint);
  ::close(listener);
  EXPECT_FALSE(HidD_FlushQueue(INVALID_HANDLE_VALUE));
}

TEST_F(Devices, CarriesWholeReportsToTheEndpoint) {
  std::string socket = (machine_.Root() / "hid.sock").string();
  v820sim::PrinterConfig config;
  config.address = winplat::testing::FreeLoopbackAddress();
  config.hid_socket = socket;
  v820sim::Printer printer(config);
  ASSERT_TRUE(printer.Start());
  // Queued before the device is opened, so the reply is ready when the read comes.
  printer.QueueReply({0x1B, 0x2B});
  std::u16string path = winplat::ToUtf16(winplat::testing::AddHidDevice({.name = "p", .socket = socket}));

  // The interface path is the device's whatever its letter case.
  for (char16_t& c : path)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  HANDLE device = Open(path, GENERIC_READ | GENERIC_WRITE);
  ASSERT_NE(device, INVALID_HANDLE_VALUE) << GetLastError();
  // Byte 2 counts the payload bytes that follow: 3, then 1D 01 30. The printer must see just those
  // three as one command, without the padding.
  std::vector<BYTE> report(65, 0);
  report[0] = 0x80;
  report[2] = 3;
  report[3] = 0x1D;
  report[4] = 0x01;
  report[5] = 0x30;
  DWORD done = 0;
  // One byte short of the 65-byte report. The single command counted further down shows that
  // nothing of this attempt reached the printer.
  EXPECT_FALSE(WriteFile(device, report.data(), 64, &done, nullptr)) << "a short report";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ASSERT_TRUE(WriteFile(device, report.data(), 65, &done, nullptr));
  EXPECT_EQ(done, 65u);
  // The 0xEE filling makes the zero expected in byte 1 proof that the read wrote it.
  std::vector<BYTE> input(65, 0xEE);
  // The refused read must not use up the queued reply, since the next read expects it whole.
  EXPECT_FALSE(ReadFile(device, input.data(), 64, &done, nullptr)) << "a short buffer";
  // A request with an OVERLAPPED completes before the call returns and says so.
  OVERLAPPED overlapped{};
  // Manual-reset and initially unsignalled, so the zero-time wait below succeeds only if the read
  // itself set the event.
  overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(ReadFile(device, input.data(), 65, &done, &overlapped)) << GetLastError();
  EXPECT_EQ(done, 65u);
  EXPECT_EQ(overlapped.InternalHigh, 65u);
  EXPECT_EQ(WaitForSingleObject(overlapped.hEvent, 0), WAIT_OBJECT_0);
  CloseHandle(overlapped.hEvent);
  // The reply is laid out like the command: byte 2 holds the count 2, then come 1B 2B.
  EXPECT_EQ(input[1], 0);
  EXPECT_EQ(input[2], 2);
  EXPECT_EQ(input[3], 0x1B);
  EXPECT_EQ(input[4], 0x2B);
  ASSERT_EQ(printer.Commands().size(), 1u);
  EXPECT_EQ(printer.Commands()[0], (v820sim::Bytes{0x1D, 0x01, 0x30}));
  EXPECT_TRUE(CloseHandle(device));

  // Opening without access rights works, but the handle must not allow writing.
  HANDLE queryOnly = Open(path, 0);
  ASSERT_NE(queryOnly, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteFile(queryOnly, report.data(), 65, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(queryOnly);

  // The device stays registered after its endpoint stops, so opening it reports "not connected"; a
  // path that was never registered reports "file not found".
  printer.Stop();
  EXPECT_EQ(Open(path, GENERIC_READ | GENERIC_WRITE), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  EXPECT_EQ(Open(u"\\\\?\\hid#vid_0471&pid_0001#gone#{x}", 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
