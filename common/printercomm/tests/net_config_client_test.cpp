#include "printercomm/net_config_client.h"

#include "net_test_support.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/net.h"
#include "winplat_testing/process.h"

#include <gtest/gtest.h>

#include <cstring>

namespace printercomm {
namespace {

using testing::DiscoveryBytes;
using testing::FakeInterfaces;
using testing::StartPrinter;

// Takes the search's answers until its receive thread has gone idle.
std::vector<DiscoveryRecord> Drain(NetConfigClient& client) {
  std::vector<DiscoveryRecord> records;
  for (;;) {
    DiscoveryRecord r;
    if (client.PopDiscoveryRecord(&r)) {
      records.push_back(r);
      continue;
    }
    if (client.IsIdle() && !client.PopDiscoveryRecord(nullptr)) return records;
    Sleep(5);
  }
}

std::string AddressOf(const DiscoveryRecord& r) {
  return std::to_string(r.address[3]) + "." + std::to_string(r.address[2]) + "." +
         std::to_string(r.address[1]) + "." + std::to_string(r.address[0]);
}

class NetConfig : public ::testing::Test {
 protected:
  // The printer's network interface on its own address, reached by the machine's broadcast.
  std::unique_ptr<v820sim::Printer> Printer(const char* address, v820sim::Fault fault = v820sim::Fault::None,
                                            size_t configLength = 256, size_t infoLength = 64) {
    v820sim::PrinterConfig config;
    config.address = address;
    config.fault = fault;
    config.late_ms = 1500;
    config.config_reply_length = configLength;
    config.device_info_reply_length = infoLength;
    winplat::testing::SetBroadcastAddress(address);
    return StartPrinter(config);
  }

  // The record the printer answers a search with.
  DiscoveryRecord Found(NetConfigClient& client) {
    EXPECT_EQ(client.Search(), kNetConfigDone);
    std::vector<DiscoveryRecord> records = Drain(client);
    EXPECT_EQ(records.size(), 1u);
    return records.empty() ? DiscoveryRecord{} : records[0];
  }

  winplat::testing::ScopedMachine machine_;
};

TEST(NetConfigChecksum, SumsEveryByteButTheMarkerAndTheChecksum) {
  const BYTE search[] = {0xFF, 0x01, 0x01, 0x00};
  EXPECT_EQ(NetConfigChecksum(search, 4), 0x02);
  BYTE request[22];
  unsigned sum = 0;
  for (int i = 0; i < 22; ++i) request[i] = static_cast<BYTE>(0xF0 + i);
  for (int i = 1; i <= 20; ++i) sum += request[i];
  EXPECT_EQ(NetConfigChecksum(request, 22), sum & 0xFF);
}

TEST_F(NetConfig, FindsThePrinterAndReadsItsConfigurationAndIdentity) {
  auto printer = Printer("127.63.1.1");
  ASSERT_TRUE(printer);
  NetConfigClient client;
  client.SetLocalAddress("127.63.1.2");
  EXPECT_EQ(client.ReplyTimeout(), 500u);
  DiscoveryRecord record = Found(client);
  EXPECT_EQ(client.ReplyTimeout(), 1000u);
  EXPECT_EQ(AddressOf(record), "127.63.1.1");
  EXPECT_EQ(0, std::memcmp(record.mac, printer->config().mac.data(), 6));

  ASSERT_EQ(client.ReadConfig(record), kNetConfigDone);
  // The request named the interface by its MAC address and carried the account word twice.
  v820sim::Bytes request = printer->UdpRequests().back();
  ASSERT_EQ(request.size(), 22u);
  EXPECT_EQ((v820sim::Bytes(request.begin(), request.begin() + 3)), (v820sim::Bytes{0xFF, 19, 0x03}));
  EXPECT_EQ(0, std::memcmp(request.data() + 3, record.mac, 6));
  EXPECT_EQ(0, std::memcmp(request.data() + 9, "tevul\0tevul\0", 12));
  EXPECT_EQ(request[21], NetConfigChecksum(request.data(), 22));
  // The utility keeps the reply whole, in its own layout.
  const auto& config = client.Config();
  EXPECT_EQ(config.block1[0], 0xFF);
  EXPECT_EQ(config.block1[2], 0x03);
  EXPECT_EQ(0, std::memcmp(config.block1 + 3, "V820 Network", 12));

  BYTE identity[256] = {};
  DWORD length = 0;
  ASSERT_EQ(client.QueryDeviceInfo(record, identity, sizeof identity, &length), kNetConfigDone);
  EXPECT_EQ(length, 60u);
  EXPECT_EQ(0, std::memcmp(identity, printer->config().identity.data(), 60));
  EXPECT_TRUE(client.IsIdle());
}

TEST_F(NetConfig, ThreeInterfacesComeOutInArrivalOrder) {
  winplat::testing::SetBroadcastAddress("127.63.2.1");
  FakeInterfaces interfaces("127.63.2.1", {"127.63.2.1", "127.63.2.7", "127.63.2.9"});
  NetConfigClient client;
  client.SetLocalAddress("127.63.2.2");
  ASSERT_EQ(client.Search(), kNetConfigDone);
  std::vector<DiscoveryRecord> records = Drain(client);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(AddressOf(records[0]), "127.63.2.1");
  EXPECT_EQ(AddressOf(records[1]), "127.63.2.7");
  EXPECT_EQ(AddressOf(records[2]), "127.63.2.9");
  DiscoveryRecord none;
  EXPECT_FALSE(client.PopDiscoveryRecord(&none));
}

TEST(DiscoveryRecord, HoldsTheAddressLastOctetFirst) {
  std::vector<BYTE> bytes = DiscoveryBytes("192.168.1.10", 1);
  DiscoveryRecord record;
  std::memcpy(&record, bytes.data(), sizeof record);
  EXPECT_EQ((std::vector<BYTE>(record.address, record.address + 4)),
            (std::vector<BYTE>{0x0A, 0x01, 0xA8, 0xC0}));
  EXPECT_EQ(AddressOf(record), "192.168.1.10");
}

TEST_F(NetConfig, IsBusyWhileTheSearchRuns) {
  auto printer = Printer("127.63.3.1");
  ASSERT_TRUE(printer);
  NetConfigClient client;
  client.SetLocalAddress("127.63.3.2");
  ASSERT_EQ(client.Search(), kNetConfigDone);
  EXPECT_EQ(client.Search(), kNetConfigBusy);
  DiscoveryRecord record{};
  EXPECT_EQ(client.ReadConfig(record), kNetConfigBusy);
  EXPECT_EQ(client.QueryDeviceInfo(record, nullptr, 0, nullptr), kNetConfigBusy);
  ASSERT_EQ(Drain(client).size(), 1u);
  EXPECT_EQ(client.Search(), kNetConfigDone);
}

TEST_F(NetConfig, DeviceInformationCopiesAtMostTheBuffer) {
  auto printer = Printer("127.63.4.1", v820sim::Fault::None, 256, 44);
  ASSERT_TRUE(printer);
  NetConfigClient client;
  client.SetLocalAddress("127.63.4.2");
  DiscoveryRecord record = Found(client);
  for (DWORD size : {256u, 16u}) {
    BYTE buffer[256];
    std::memset(buffer, 0xEE, sizeof buffer);
    DWORD length = 0;
    ASSERT_EQ(client.QueryDeviceInfo(record, buffer, size, &length), kNetConfigDone);
    EXPECT_EQ(length, 40u);
    DWORD copied = size < 40 ? size : 40;
    EXPECT_EQ(0, std::memcmp(buffer, printer->config().identity.data(), copied)) << size;
    EXPECT_EQ(buffer[copied], 0xEE) << size;
  }
}

TEST_F(NetConfig, AShorterConfigurationLeavesTheTailAsItWas) {
  auto full = Printer("127.63.5.1", v820sim::Fault::None, 256);
  v820sim::PrinterConfig shortConfig;
  shortConfig.address = "127.63.5.3";
  shortConfig.config_reply_length = 200;
  auto shorter = StartPrinter(shortConfig);
  ASSERT_TRUE(full && shorter);
  NetConfigClient client;
  client.SetLocalAddress("127.63.5.2");
  DiscoveryRecord record = Found(client);  // both share the factory MAC address
  ASSERT_EQ(client.ReadConfig(record), kNetConfigDone);
  const NetInterfaceConfigRecord before = client.Config();
  EXPECT_NE(before.tail2, 0);
  ASSERT_TRUE(client.SetTargetAddress("127.63.5.3"));
  ASSERT_EQ(client.ReadConfig(record), kNetConfigDone);
  const NetInterfaceConfigRecord& after = client.Config();
  EXPECT_EQ(0, std::memcmp(after.tail1, before.tail1, sizeof before.tail1));
  EXPECT_EQ(after.tail2, before.tail2);
  // The head came from the 200-byte reply.
  EXPECT_EQ(before.block1[1], 253);
  EXPECT_EQ(after.block1[1], 197);
}

TEST_F(NetConfig, EveryFaultEndsWithinTheTimeOut) {
  struct Case {
    v820sim::Fault fault;
    const char* address;
  } cases[] = {{v820sim::Fault::Silent, "127.63.6.1"},
               {v820sim::Fault::Late, "127.63.6.3"},
               {v820sim::Fault::Short, "127.63.6.5"},
               {v820sim::Fault::Garbage, "127.63.6.7"}};
  for (const Case& c : cases) {
    auto printer = Printer(c.address, c.fault);
    ASSERT_TRUE(printer);
    NetConfigClient client;
    client.SetLocalAddress("127.63.6.2");
    DWORD start = GetTickCount();
    ASSERT_EQ(client.Search(), kNetConfigDone);
    EXPECT_TRUE(Drain(client).empty()) << c.address;
    EXPECT_LT(GetTickCount() - start, 1500u) << c.address;
    // Straight to the printer: the record is the one it would have sent.
    std::vector<BYTE> bytes = DiscoveryBytes(c.address, 1);
    DiscoveryRecord record;
    std::memcpy(&record, bytes.data(), sizeof record);
    std::memcpy(record.mac, printer->config().mac.data(), 6);
    start = GetTickCount();
    EXPECT_EQ(client.ReadConfig(record), kNetConfigNoReply) << c.address;
    EXPECT_EQ(client.QueryDeviceInfo(record, nullptr, 0, nullptr), kNetConfigNoReply) << c.address;
    EXPECT_LT(GetTickCount() - start, 2 * 1000u + 500u) << c.address;
    EXPECT_TRUE(client.IsIdle());
  }
}

TEST_F(NetConfig, AUnicastReplyFromAnotherAddressIsIgnored) {
  FakeInterfaces interfaces("127.63.7.1", {"127.63.7.5"});
  std::vector<BYTE> config(69, 0x11);
  config[0] = 0xFF;
  config[1] = 66;
  config[2] = kNetConfigReadConfig;
  config.back() = NetConfigChecksum(config.data(), 69);
  interfaces.AnswerWith(config);
  NetConfigClient client;
  ASSERT_TRUE(client.SetTargetAddress("127.63.7.1"));
  DiscoveryRecord record{};
  EXPECT_EQ(client.ReadConfig(record), kNetConfigNoReply);
}

TEST_F(NetConfig, TheAccountWordIsASettingOfTheMachine) {
  v820sim::PrinterConfig config;
  config.address = "127.63.20.1";
  config.account_word = "qwert";
  auto printer = StartPrinter(config);
  ASSERT_TRUE(printer);
  auto store = [](const char16_t* word) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\TELVORINE\\V820\\Network", 0,
                              nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    DWORD size = static_cast<DWORD>((std::char_traits<char16_t>::length(word) + 1) * 2);
    ASSERT_EQ(RegSetValueExW(key, u"AccountWord", 0, REG_SZ, reinterpret_cast<const BYTE*>(word), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
  };
  NetConfigClient client;
  ASSERT_TRUE(client.SetTargetAddress("127.63.20.1"));
  DiscoveryRecord record{};
  std::memcpy(record.mac, printer->config().mac.data(), 6);
  EXPECT_EQ(client.ReadConfig(record), kNetConfigNoReply) << "the factory word";
  store(u"qwert");
  EXPECT_EQ(client.ReadConfig(record), kNetConfigDone);
  EXPECT_EQ(0, std::memcmp(printer->UdpRequests().back().data() + 9, "qwert\0qwert\0", 12));
  // A word the packets cannot carry falls back to the factory word.
  store(u"qwertz");
  EXPECT_EQ(client.ReadConfig(record), kNetConfigNoReply);
  EXPECT_EQ(0, std::memcmp(printer->UdpRequests().back().data() + 9, "tevul\0tevul\0", 12));
}

TEST_F(NetConfig, ATargetThatIsNoAddressFails) {
  NetConfigClient client;
  EXPECT_FALSE(client.SetTargetAddress(nullptr));
  ASSERT_TRUE(client.SetTargetAddress("printer.local"));
  DiscoveryRecord record{};
  EXPECT_EQ(client.ReadConfig(record), kNetConfigFailed);
  EXPECT_EQ(client.Search(), kNetConfigFailed);
  EXPECT_TRUE(client.IsIdle());
}

TEST_F(NetConfig, AThousandSearchesLeaveNoThreadOrDescriptorBehind) {
  auto printer = Printer("127.63.8.1");
  ASSERT_TRUE(printer);
  winplat::testing::ScopedClockScale fast(100);
  const int descriptors = winplat::testing::OpenDescriptorCount();
  const int threads = winplat::testing::ThreadCount();
  size_t answers = 0;
  {
    NetConfigClient client;
    client.SetLocalAddress("127.63.8.2");
    for (int i = 0; i < 1000; ++i) {
      ASSERT_EQ(client.Search(), kNetConfigDone);
      answers += Drain(client).size();
    }
  }
  EXPECT_GT(answers, 0u);
  // A joined thread may take a moment to leave the process's task list.
  for (int i = 0; i < 100 && winplat::testing::ThreadCount() != threads; ++i) Sleep(1000);
  EXPECT_EQ(winplat::testing::OpenDescriptorCount(), descriptors);
  EXPECT_EQ(winplat::testing::ThreadCount(), threads);
}

}  // namespace
}  // namespace printercomm
