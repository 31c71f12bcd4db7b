// The spooler's ports and the outside monitors' answers to "GetConfig".
#include <windows.h>
#include <winspool.h>

#include "winplat_testing/machine.h"
#include "winplat_testing/ports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each test fills a simulated machine with ports through the testing helpers and reads them back
// through the spooler's own calls: EnumPortsW for the list, OpenPrinterW and XcvDataW for one
// port's configuration. The fixture object is made anew for each test, so machine_ starts without
// the ports another test added. The calls follow the Windows pattern of a first call that reports
// the size needed and a second that fetches.
class Ports : public ::testing::Test {
 protected:
  winplat::testing::ScopedMachine machine_;
};

TEST_F(Ports, EnumPortsListsEachPortWithItsMonitor) {
  // The 7 makes sure that a needed of 0 below was written by the call and not merely left over.
  DWORD needed = 7, returned = 7;
  EXPECT_TRUE(EnumPortsW(nullptr, 2, nullptr, 0, &needed, &returned)) << "no ports";
  EXPECT_EQ(needed, 0u);
  winplat::testing::AddTcpIpPort(u"IP_127.0.0.5", "127.0.0.5");
  winplat::testing::AddPort(
      {.name = u"COM1:", .monitor = u"Local Port", .description = u"Local Port"});
  EXPECT_FALSE(EnumPortsW(nullptr, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The strings that the entries point to lie in this same buffer, behind the structures, so it
  // must outlive every use of ports.
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPortsW(nullptr, 2, buffer.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 2u);
  const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
  // COM1: was added second but is listed first, so the list does not follow the order of adding.
  EXPECT_EQ(std::u16string(ports[0].pPortName), u"COM1:");
  EXPECT_EQ(std::u16string(ports[1].pPortName), u"IP_127.0.0.5");
  EXPECT_EQ(std::u16string(ports[1].pMonitorName), u"TELVORINE V820 TCP/IP Port Monitor");
  EXPECT_EQ(std::u16string(ports[1].pDescription), u"TELVORINE V820 TCP/IP Port");
  EXPECT_EQ(ports[1].fPortType, static_cast<DWORD>(PORT_TYPE_WRITE | PORT_TYPE_READ));

  // Level 1 carries only names, so its size is asked for afresh rather than taken from level 2.
  ASSERT_TRUE(EnumPortsW(nullptr, 1, nullptr, 0, &needed, &returned) || needed > 0);
  std::vector<BYTE> names(needed);
  ASSERT_TRUE(EnumPortsW(nullptr, 1, names.data(), needed, &needed, &returned));
  EXPECT_EQ(std::u16string(reinterpret_cast<const PORT_INFO_1W*>(names.data())[1].pName),
            u"IP_127.0.0.5");
  // The buffer and its size are valid here, which leaves the level as the only ground for refusal.
  EXPECT_FALSE(EnumPortsW(nullptr, 3, names.data(), needed, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

TEST_F(Ports, TheMonitorsAnswerGetConfigFromThePortsEntry) {
  winplat::testing::AddTcpIpPort(u"IP_1", "127.0.0.5");
  winplat::testing::AddHidPort(u"HID1", 0x2867, 0x00AB);
  struct Case {
    const char16_t* port;
    DWORD size;
  } cases[] = {{u"IP_1", 1560}, {u"HID1", 528}};
  for (const Case& c : cases) {
    std::u16string name = std::u16string(u",XcvPort ") + c.port;
    HANDLE xcv = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &xcv, nullptr));
    // The ten spare bytes keep 0xEE unless the answer runs over its size.
    std::vector<BYTE> config(c.size + 10, 0xEE);
    DWORD needed = 0, status = 0;
    // XcvDataW itself succeeds even when the monitor refuses; the refusal arrives in status. One
    // byte too few, 1559 or 527, must still report the full size in needed.
    ASSERT_TRUE(
        XcvDataW(xcv, u"GetConfig", nullptr, 0, config.data(), c.size - 1, &needed, &status));
    EXPECT_EQ(status, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(needed, c.size);
    ASSERT_TRUE(XcvDataW(xcv, u"GetConfig", nullptr, 0, config.data(), c.size, &needed, &status));
    EXPECT_EQ(status, static_cast<DWORD>(ERROR_SUCCESS));
    if (c.size == 1560) {
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(config.data() + 520)),
                u"127.0.0.5");
    } else {
      // Two 32-bit little-endian numbers fill bytes 520 to 527: 0x2867 becomes 67 28 00 00 and
      // 0x00AB becomes AB 00 00 00.
      EXPECT_EQ((std::vector<BYTE>(config.begin() + 520, config.begin() + 528)),
                (std::vector<BYTE>{0x67, 0x28, 0, 0, 0xAB, 0, 0, 0}));
    }
    EXPECT_EQ(config[c.size], 0xEE) << "nothing written past the answer";
    ASSERT_TRUE(XcvDataW(xcv, u"AddPort", nullptr, 0, config.data(), c.size, &needed, &status));
    EXPECT_EQ(status, static_cast<DWORD>(ERROR_INVALID_FUNCTION));
    EXPECT_TRUE(ClosePrinter(xcv));
  }
}

TEST_F(Ports, OnlyAListedPortOfATransceivingMonitorOpens) {
  // This port is in the list, yet its monitor offers no Xcv access, while IP_3 below is not listed
  // at all. Both must fail to open.
  winplat::testing::AddPort({.name = u"IP_2",
                             .monitor = u"Standard TCP/IP Port",
                             .description = u"Standard TCP/IP Port"});
  HANDLE xcv = nullptr;
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u",XcvPort IP_2"), &xcv, nullptr));
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u",XcvPort IP_3"), &xcv, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  DWORD needed = 0, status = 0;
  EXPECT_FALSE(XcvDataW(reinterpret_cast<HANDLE>(0x1234), u"GetConfig", nullptr, 0, nullptr, 0,
                        &needed, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
