#include "printercomm/net_config_client.h"

#include "net_test_support.h"
#include "test_clock.h"
#include "test_names.h"
#include "unique_handle.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/net.h"
#include "winplat_testing/process.h"
#include "winplat_testing/waits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace printercomm {
namespace {

namespace wt = winplat::testing;
using testing::DiscoveryBytes;
using testing::FakeInterfaces;
using testing::StartPrinter;

// Takes the search's answers until its receive thread has gone idle (a failure when it does
// not within the test API's bound).
std::vector<DiscoveryRecord> Drain(NetConfigClient& client) {
  std::vector<DiscoveryRecord> records;
  const bool ended = wt::WaitUntil([&] {
    // Idle first: every answer queued before it is taken below.
    const bool idle = client.IsIdle();
    DiscoveryRecord r;
    while (client.PopDiscoveryRecord(&r)) records.push_back(r);
    return idle;
  });
  EXPECT_TRUE(ended) << "the search did not end";
  return records;
}

std::string AddressOf(const DiscoveryRecord& r) {
  return std::to_string(r.address[3]) + "." + std::to_string(r.address[2]) + "." +
         std::to_string(r.address[1]) + "." + std::to_string(r.address[0]);
}

class NetConfig : public ::testing::Test {
 protected:
  // The printer's network interface on its own address, reached by the machine's broadcast.
  std::unique_ptr<v820sim::Printer> Printer(const std::string& address,
                                            v820sim::Fault fault = v820sim::Fault::None,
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
  const std::string address = wt::FreeLoopbackAddress(), local = wt::FreeLoopbackAddress();
  auto printer = Printer(address);
  ASSERT_TRUE(printer);
  NetConfigClient client;
  client.SetLocalAddress(local.c_str());
  EXPECT_EQ(client.ReplyTimeout(), 500u);
  DiscoveryRecord record = Found(client);
  EXPECT_EQ(client.ReplyTimeout(), 1000u);
  EXPECT_EQ(AddressOf(record), address);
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
  const std::string first = wt::FreeLoopbackAddress(), second = wt::FreeLoopbackAddress(),
                    third = wt::FreeLoopbackAddress(), local = wt::FreeLoopbackAddress();
  wt::SetBroadcastAddress(first);
  FakeInterfaces interfaces(first, {first, second, third});
  ASSERT_TRUE(interfaces.serving());
  NetConfigClient client;
  client.SetLocalAddress(local.c_str());
  ASSERT_EQ(client.Search(), kNetConfigDone);
  std::vector<DiscoveryRecord> records = Drain(client);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(AddressOf(records[0]), first);
  EXPECT_EQ(AddressOf(records[1]), second);
  EXPECT_EQ(AddressOf(records[2]), third);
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
  const std::string address = wt::FreeLoopbackAddress(), local = wt::FreeLoopbackAddress();
  auto printer = Printer(address);
  ASSERT_TRUE(printer);
  NetConfigClient client;
  client.SetLocalAddress(local.c_str());
  ASSERT_EQ(client.Search(), kNetConfigDone);
  EXPECT_EQ(client.Search(), kNetConfigBusy);
  DiscoveryRecord record{};
  EXPECT_EQ(client.ReadConfig(record), kNetConfigBusy);
  EXPECT_EQ(client.QueryDeviceInfo(record, nullptr, 0, nullptr), kNetConfigBusy);
  ASSERT_EQ(Drain(client).size(), 1u);
  EXPECT_EQ(client.Search(), kNetConfigDone);
}

TEST_F(NetConfig, DeviceInformationCopiesAtMostTheBuffer) {
  const std::string address = wt::FreeLoopbackAddress(), local = wt::FreeLoopbackAddress();
  auto printer = Printer(address, v820sim::Fault::None, 256, 44);
  ASSERT_TRUE(printer);
  NetConfigClient client;
  client.SetLocalAddress(local.c_str());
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
  const std::string fullAddress = wt::FreeLoopbackAddress(),
                    shortAddress = wt::FreeLoopbackAddress(), local = wt::FreeLoopbackAddress();
  auto full = Printer(fullAddress, v820sim::Fault::None, 256);
  v820sim::PrinterConfig shortConfig;
  shortConfig.address = shortAddress;
  shortConfig.config_reply_length = 200;
  auto shorter = StartPrinter(shortConfig);
  ASSERT_TRUE(full && shorter);
  NetConfigClient client;
  client.SetLocalAddress(local.c_str());
  DiscoveryRecord record = Found(client);  // both share the factory MAC address
  ASSERT_EQ(client.ReadConfig(record), kNetConfigDone);
  const NetInterfaceConfigRecord before = client.Config();
  // The whole reply was kept, its checksum last.
  EXPECT_TRUE(IsFramedNetConfigPacket(reinterpret_cast<const BYTE*>(&before), sizeof before));
  ASSERT_TRUE(client.SetTargetAddress(shortAddress.c_str()));
  ASSERT_EQ(client.ReadConfig(record), kNetConfigDone);
  const NetInterfaceConfigRecord& after = client.Config();
  EXPECT_EQ(0, std::memcmp(after.tail1, before.tail1, sizeof before.tail1));
  EXPECT_EQ(after.tail2, before.tail2);
  // The head came from the 200-byte reply.
  EXPECT_EQ(before.block1[1], 253);
  EXPECT_EQ(after.block1[1], 197);
}

// Each fault of the printer's network interface ends every operation by its time-out: the
// bounds below are the time-outs and half a second of room.
class NetConfigFault : public NetConfig, public ::testing::WithParamInterface<v820sim::Fault> {};

TEST_P(NetConfigFault, EndsEveryOperationWithinTheTimeOut) {
  // On the clock as it is, the half second of room keeps its real time on a loaded machine;
  // under the thread sanitizer the clock runs at half speed, which gives it a second.
  std::optional<wt::ScopedClockScale> slow;
  if (testing::kThreadSanitizer) slow.emplace(0.5);
  const std::string address = wt::FreeLoopbackAddress(), local = wt::FreeLoopbackAddress();
  auto printer = Printer(address, GetParam());
  ASSERT_TRUE(printer);
  NetConfigClient client;
  client.SetLocalAddress(local.c_str());
  DWORD start = GetTickCount();
  ASSERT_EQ(client.Search(), kNetConfigDone);
  EXPECT_TRUE(Drain(client).empty());
  EXPECT_LT(GetTickCount() - start, 1000u + 500u);
  // Straight to the printer: the record is the one it would have sent.
  std::vector<BYTE> bytes = DiscoveryBytes(address.c_str(), 1);
  DiscoveryRecord record;
  std::memcpy(&record, bytes.data(), sizeof record);
  std::memcpy(record.mac, printer->config().mac.data(), 6);
  start = GetTickCount();
  EXPECT_EQ(client.ReadConfig(record), kNetConfigNoReply);
  EXPECT_EQ(client.QueryDeviceInfo(record, nullptr, 0, nullptr), kNetConfigNoReply);
  EXPECT_LT(GetTickCount() - start, 2 * 1000u + 500u);
  EXPECT_TRUE(client.IsIdle());
}

INSTANTIATE_TEST_SUITE_P(Each, NetConfigFault,
                         ::testing::Values(v820sim::Fault::Silent, v820sim::Fault::Late,
                                           v820sim::Fault::Short, v820sim::Fault::Garbage),
                         [](const ::testing::TestParamInfo<v820sim::Fault>& param) {
                           return testing::FaultName(param.param);
                         });

TEST_F(NetConfig, AUnicastReplyFromAnotherAddressIsIgnored) {
  const std::string target = wt::FreeLoopbackAddress(), other = wt::FreeLoopbackAddress();
  FakeInterfaces interfaces(target, {other});
  ASSERT_TRUE(interfaces.serving());
  std::vector<BYTE> config(69, 0x11);
  config[0] = 0xFF;
  config[1] = 66;
  config[2] = kNetConfigReadConfig;
  config.back() = NetConfigChecksum(config.data(), 69);
  interfaces.AnswerWith(config);
  NetConfigClient client;
  ASSERT_TRUE(client.SetTargetAddress(target.c_str()));
  DiscoveryRecord record{};
  EXPECT_EQ(client.ReadConfig(record), kNetConfigNoReply);
}

TEST_F(NetConfig, TheAccountWordIsASettingOfTheMachine) {
  v820sim::PrinterConfig config;
  config.address = wt::FreeLoopbackAddress();
  config.account_word = "qwert";
  auto printer = StartPrinter(config);
  ASSERT_TRUE(printer);
  auto store = [](const WCHAR* word) {
    UniqueRegistryKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\TELVORINE\\V820\\Network"), 0,
                              nullptr, 0, KEY_WRITE, nullptr, key.Put(), nullptr),
              ERROR_SUCCESS);
    DWORD size = static_cast<DWORD>((std::char_traits<WCHAR>::length(word) + 1) * 2);
    ASSERT_EQ(RegSetValueExW(key.Get(), TEXT("AccountWord"), 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(word), size),
              ERROR_SUCCESS);
  };
  NetConfigClient client;
  ASSERT_TRUE(client.SetTargetAddress(config.address.c_str()));
  DiscoveryRecord record{};
  std::memcpy(record.mac, printer->config().mac.data(), 6);
  EXPECT_EQ(client.ReadConfig(record), kNetConfigNoReply) << "the factory word";
  ASSERT_NO_FATAL_FAILURE(store(TEXT("qwert")));
  EXPECT_EQ(client.ReadConfig(record), kNetConfigDone);
  EXPECT_EQ(0, std::memcmp(printer->UdpRequests().back().data() + 9, "qwert\0qwert\0", 12));
  // A word the packets cannot carry falls back to the factory word.
  ASSERT_NO_FATAL_FAILURE(store(TEXT("qwertz")));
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

// A search ends by its reply time-out, or sooner when the client's socket is closed (as the
// port's close does). A thousand searches leave nothing behind: four clients side by side
// search 250 times each, and close each search once its answer is in but every 125th, which
// waits out its time-out and is joined by the next search or the client's end.
TEST_F(NetConfig, AThousandSearchesLeaveNoThreadOrDescriptorBehind) {
  constexpr int kClients = 4, kSearches = 250;
  // The receive thread's start limit keeps a second and a half, and the wait for the answer
  // half a second; each waited-out search takes half a second.
  wt::ScopedClockScale fast(testing::TestScale(2));
  const std::string address = wt::FreeLoopbackAddress(), local = wt::FreeLoopbackAddress();
  auto printer = Printer(address);
  ASSERT_TRUE(printer);
  const int descriptors = wt::OpenDescriptorCount();
  const int threads = wt::ThreadCount();
  std::atomic<int> answered{0};
  // A client's searches; the first that fails ends them.
  auto search = [&] {
    NetConfigClient client;
    client.SetLocalAddress(local.c_str());
    for (int i = 0; i < kSearches; ++i) {
      const int started = client.Search();
      if (started != kNetConfigDone) {
        ADD_FAILURE() << "search " << i << " gave " << started;
        return;
      }
      if (i % 125 == 124) {
        const size_t records = Drain(client).size();
        if (records != 1) {
          ADD_FAILURE() << "search " << i << " had " << records << " answers";
          return;
        }
      } else {
        DiscoveryRecord record;
        if (!wt::WaitUntil([&] { return client.PopDiscoveryRecord(&record); })) {
          ADD_FAILURE() << "search " << i << " had no answer";
          return;
        }
        client.CloseSocket();
      }
      ++answered;
    }
  };
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) clients.emplace_back(search);
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(answered.load(), kClients * kSearches);
  EXPECT_EQ(printer->UdpRequests().size(), static_cast<size_t>(kClients * kSearches));
  // A joined thread may take a moment to leave the process's task list.
  EXPECT_TRUE(wt::WaitUntil([&] { return wt::ThreadCount() == threads; }));
  EXPECT_EQ(wt::OpenDescriptorCount(), descriptors);
  EXPECT_EQ(wt::ThreadCount(), threads);
}

}  // namespace
}  // namespace printercomm
