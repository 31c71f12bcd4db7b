// The USB printer class and overlapped requests, against the simulated printer's endpoint.
#include <windows.h>
#include <setupapi.h>
#include <usbprint.h>

#include "core/text.h"
#include "v820sim/printer.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/waits.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Each test calls Start first, which sets path_, and then Open, which uses it. Requests are
// overlapped by default, so a test can look at them while they are still pending.
class UsbPrint : public ::testing::Test {
 protected:
  // Serves the printer on an address of the test's own.
  void Start() {
    v820sim::PrinterConfig config;
    config.address = winplat::testing::FreeLoopbackAddress();
    // The same socket path goes to the printer and to the device entry below, which is what
    // connects the opened device to this printer.
    config.usb_socket = (machine_.Root() / "usb.sock").string();
    // Each byte equals its index, so a test of the identity block can check any position, such as
    // 10 at offset 10.
    for (size_t i = 0; i < config.identity.size(); ++i) config.identity[i] = static_cast<BYTE>(i);
    printer_ = std::make_unique<v820sim::Printer>(config);
    ASSERT_TRUE(printer_->Start());
    path_ = winplat::ToUtf16(winplat::testing::AddUsbPrinter(
        {.name = "p", .socket = config.usb_socket, .port_number = 3}));
  }

  HANDLE Open(DWORD flags = FILE_FLAG_OVERLAPPED) {
    return CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
  }

  // Writes on an overlapped handle and waits for the write to end.
  void WriteAndWait(HANDLE device, const Bytes& data) {
    // The record and the caller's data must stay in place until the request ends, so this does not
    // return before the result is in.
    OVERLAPPED record{};
    record.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD done = 0;
    // FALSE with ERROR_IO_PENDING is how an overlapped call reports that it was started, not that
    // it failed.
    EXPECT_FALSE(WriteFile(device, data.data(), static_cast<DWORD>(data.size()), &done, &record));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    EXPECT_TRUE(GetOverlappedResult(device, &record, &done, TRUE));
    EXPECT_EQ(done, data.size());
    CloseHandle(record.hEvent);
  }

  // Members are destroyed in reverse order, so the printer, whose socket lies under the machine's
  // root, goes before the machine.
  winplat::testing::ScopedMachine machine_;
  std::unique_ptr<v820sim::Printer> printer_;
  std::u16string path_;
};

// Sent to make the printer reply: a reply queued by the test if there is one, otherwise 40 bytes
// that start with 0x1C.
const Bytes kInfoRead = {0x1C, 0x41, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00};

TEST_F(UsbPrint, ListsTheInterfaceWithItsPortNumber) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr,
                                      DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  ASSERT_NE(set, INVALID_HANDLE_VALUE);
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USBPRINT, 0, &data));
  // Index 0 succeeds and index 1 fails, so exactly one interface is listed.
  EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USBPRINT, 1, &data));
  SetupDiDestroyDeviceInfoList(set);

  HKEY classKey = SetupDiOpenClassRegKeyExW(&GUID_DEVINTERFACE_USBPRINT, KEY_READ, DIOCR_INTERFACE,
                                            nullptr, nullptr);
  // This call reports failure with INVALID_HANDLE_VALUE, not with a null key.
  ASSERT_NE(classKey, static_cast<HKEY>(INVALID_HANDLE_VALUE));
  std::u16string name = path_;
  for (char16_t& c : name)
    if (c == u'\\') c = u'#';
  name += u"\\#\\Device Parameters";
  HKEY parameters = nullptr;
  ASSERT_EQ(RegOpenKeyExW(classKey, name.c_str(), 0, KEY_READ, &parameters), ERROR_SUCCESS);
  DWORD number = 0, size = sizeof number;
  EXPECT_EQ(RegQueryValueExW(parameters, u"Port Number", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(&number), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(number, 3u);
  RegCloseKey(parameters);
  RegCloseKey(classKey);

  GUID hid{};
  EXPECT_EQ(SetupDiOpenClassRegKeyExW(&hid, KEY_READ, DIOCR_INTERFACE, nullptr, nullptr),
            static_cast<HKEY>(INVALID_HANDLE_VALUE));
}

TEST_F(UsbPrint, AnOverlappedReadPendsUntilTheReplyAndTakesATransferInParts) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // Longer than one read of 1024 bytes, so the transfer is split into 1024 and 976.
  printer_->QueueReply(Bytes(2000, 0x5A));
  HANDLE device = Open();
  ASSERT_NE(device, INVALID_HANDLE_VALUE) << GetLastError();
  OVERLAPPED record{};
  record.hEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  Bytes reply(1024, 0);
  DWORD done = 0;
  EXPECT_FALSE(ReadFile(device, reply.data(), 1024, &done, &record));
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  // FALSE asks for the state without waiting. Nothing has been sent to the printer yet, so the
  // read must still be pending.
  EXPECT_FALSE(GetOverlappedResult(device, &record, &done, FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_INCOMPLETE));
  // The write has a record and an event of its own and must complete while the read is still
  // outstanding on the same handle.
  WriteAndWait(device, kInfoRead);
  ASSERT_EQ(WaitForSingleObject(record.hEvent, winplat::testing::kTestWaitMs),
            WAIT_OBJECT_0);
  EXPECT_TRUE(GetOverlappedResult(device, &record, &done, FALSE));
  EXPECT_EQ(done, 1024u);
  EXPECT_EQ(record.InternalHigh, 1024u);
  // The rest of the transfer is what the next read gets.
  Bytes rest(1024, 0);
  EXPECT_FALSE(ReadFile(device, rest.data(), 1024, &done, &record));
  EXPECT_TRUE(GetOverlappedResult(device, &record, &done, TRUE));
  // 2000 - 1024 = 976, so the last byte of the reply is at index 975.
  EXPECT_EQ(done, 976u);
  EXPECT_EQ(rest[975], 0x5A);
  CloseHandle(record.hEvent);
  CloseHandle(device);
  // The two reads put nothing on the wire as commands: the printer saw the one write and no more.
  EXPECT_EQ(printer_->Commands(), std::vector<v820sim::Bytes>{kInfoRead});
}

// A transfer of no bytes (a zero-length packet) ends a read with nothing read.
TEST_F(UsbPrint, AnEmptyTransferEndsAReadWithNothing) {
  ASSERT_NO_FATAL_FAILURE(Start());
  printer_->QueueReply({});
  HANDLE device = Open();
  ASSERT_NE(device, INVALID_HANDLE_VALUE) << GetLastError();
  WriteAndWait(device, kInfoRead);
  OVERLAPPED record{};
  record.hEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  Bytes reply(64, 0xEE);
  // Neither 99 nor the 0xEE filler can come from an empty transfer, so the checks below show that
  // the count was set and the buffer left alone.
  DWORD done = 99;
  // The command went out before this read, so the empty transfer may already be there. The read
  // may then complete at once or pend, and both are accepted.
  if (!ReadFile(device, reply.data(), 64, &done, &record)) {
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    ASSERT_EQ(WaitForSingleObject(record.hEvent, winplat::testing::kTestWaitMs),
            WAIT_OBJECT_0);
    EXPECT_TRUE(GetOverlappedResult(device, &record, &done, FALSE));
  }
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(reply[0], 0xEE);
  CloseHandle(record.hEvent);
  CloseHandle(device);
}

TEST_F(UsbPrint, CancelIoEndsThePendingRequestsOfTheCallingThread) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HANDLE device = Open();
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  OVERLAPPED record{};
  record.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Bytes reply(64, 0xEE);
  // The byte count pointer may be null here because the count is fetched later through the record.
  EXPECT_FALSE(ReadFile(device, reply.data(), 64, nullptr, &record));
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  EXPECT_TRUE(CancelIo(device));
  DWORD done = 7;
  // Asked without waiting, so the cancelled read must already have ended when CancelIo returns.
  // The count goes from 7 to 0.
  EXPECT_FALSE(GetOverlappedResult(device, &record, &done, FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
  EXPECT_EQ(done, 0u);
  // A reply that comes now goes to the next read, not to the cancelled one's buffer.
  WriteAndWait(device, kInfoRead);
  Bytes next(64, 0);
  // The record can be used again because its earlier request has ended.
  EXPECT_FALSE(ReadFile(device, next.data(), 64, nullptr, &record));
  EXPECT_TRUE(GetOverlappedResult(device, &record, &done, TRUE));
  EXPECT_EQ(done, 40u);
  EXPECT_EQ(next[0], 0x1C);
  // The filler is intact, so the late reply did not reach the cancelled read's buffer.
  EXPECT_EQ(reply, Bytes(64, 0xEE));
  CloseHandle(record.hEvent);
  CloseHandle(device);
  // The handle is closed by now, so there is no device left to cancel on.
  EXPECT_FALSE(CancelIo(device));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(UsbPrint, TheVendorRequestGivesTheIdentityBlock) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // The same request is made on an overlapped and on a synchronous handle. The first must pend and
  // the second must finish within the call, with the same block in the end.
  for (DWORD flags : {DWORD{FILE_FLAG_OVERLAPPED}, DWORD{FILE_ATTRIBUTE_NORMAL}}) {
    HANDLE device = Open(flags);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    OVERLAPPED record{};
    record.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Larger than the block, so the count of 256 comes from the reply and not from the buffer's
    // size.
    Bytes block(300, 0);
    DWORD done = 0;
    BOOL completed = DeviceIoControl(device, IOCTL_USBPRINT_VENDOR_GET_COMMAND, nullptr, 0,
                                     block.data(), 300, &done, &record);
    if (flags & FILE_FLAG_OVERLAPPED) {
      EXPECT_FALSE(completed);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
      EXPECT_TRUE(GetOverlappedResult(device, &record, &done, TRUE));
    } else {
      EXPECT_TRUE(completed) << "a synchronous handle completes before the call returns";
      // The event is signalled on a synchronous handle too, so a zero timeout is enough.
      EXPECT_EQ(WaitForSingleObject(record.hEvent, 0), WAIT_OBJECT_0);
    }
    EXPECT_EQ(done, 256u);
    EXPECT_EQ(block[10], 10);
    EXPECT_EQ(block[255], 255);
    // A control code the device does not support fails in the call itself, on both kinds of
    // handle.
    EXPECT_FALSE(DeviceIoControl(device, 0x00220034, nullptr, 0, block.data(), 16, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
    CloseHandle(record.hEvent);
    CloseHandle(device);
  }
}

TEST_F(UsbPrint, AHungUpEndpointFailsWhatWaitsAndWhatFollows) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HANDLE device = Open();
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  // Set after the open, so the handle is good and only the requests made on it meet the fault.
  printer_->SetFault(v820sim::Fault::Drop);
  OVERLAPPED record{};
  record.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Bytes reply(64, 0);
  DWORD done = 0;
  // Started before the write, so that it is already waiting when the endpoint hangs up.
  EXPECT_FALSE(ReadFile(device, reply.data(), 64, &done, &record));
  // The write itself still succeeds in full. It is the waiting read that then ends with the error.
  WriteAndWait(device, kInfoRead);
  EXPECT_FALSE(GetOverlappedResult(device, &record, &done, TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  // Once the endpoint has gone, a new request fails in the call itself instead of pending.
  EXPECT_FALSE(WriteFile(device, kInfoRead.data(), 8, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  CloseHandle(record.hEvent);
  CloseHandle(device);
}

TEST_F(UsbPrint, AnOverlappedHidReadPendsToo) {
  ASSERT_NO_FATAL_FAILURE(Start());
  std::string socket = (machine_.Root() / "hid.sock").string();
  v820sim::PrinterConfig config;
  config.address = winplat::testing::FreeLoopbackAddress();
  config.hid_socket = socket;
  // A second printer, serving a HID socket on its own address. It is local to the test, so it
  // stops before the fixture's machine goes.
  v820sim::Printer hidPrinter(config);
  ASSERT_TRUE(hidPrinter.Start());
  std::u16string path =
      winplat::ToUtf16(winplat::testing::AddHidDevice({.name = "h", .socket = socket}));
  HANDLE device =
      CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  OVERLAPPED record{};
  record.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Bytes report(65, 0);
  EXPECT_FALSE(ReadFile(device, report.data(), 65, nullptr, &record));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  // Nothing was sent that would bring a report, so the event must stay unsignalled for these 50
  // ms.
  EXPECT_EQ(WaitForSingleObject(record.hEvent, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(CancelIo(device));
  DWORD done = 0;
  // TRUE would wait without limit for a read still pending. The cancel has to end the read for
  // this to return.
  EXPECT_FALSE(GetOverlappedResult(device, &record, &done, TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
  CloseHandle(record.hEvent);
  CloseHandle(device);
}

}  // namespace
