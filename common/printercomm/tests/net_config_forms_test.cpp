// The status monitor's and the plug-ins' forms of the network-interface client.
#include "printercomm/net_config_client.h"

#include "net_test_support.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/net.h"
#include "winplat_testing/waits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace printercomm {
namespace {

static_assert(kVariant != Variant::Utility);

TEST(NetConfigRequest, EachKindHasItsLength) {
  struct Case {
    int kind;
    bool prepared;
    DWORD payloadBytes;  // payload bytes of 0x01 that enter the checksum
  } cases[] = {{1, true, 0},  {2, true, 0},   {3, true, 0},  {4, true, 0},   {5, true, 65},
               {6, true, 63}, {7, false, 0},  {8, true, 63}, {16, true, 0},  {19, true, 0},
               {20, false, 0}};
  const BYTE payload[80] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                            1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                            1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                            1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  NetConfigClient client;
  for (const Case& c : cases) {
    NetConfigRequestRecord request{};
    for (int i = 0; i < 21; ++i) request.head[i] = static_cast<BYTE>(i);
    request.payload = payload;
    ASSERT_EQ(client.PrepareRequest(&request, c.kind), c.prepared) << c.kind;
    if (!c.prepared) continue;
    // The search carries bytes 1 and 2 of the head; the others all of bytes 1 to 20.
    unsigned sum = c.kind == 1 ? 1 + 2 : 210;
    EXPECT_EQ(request.checksum, static_cast<BYTE>(sum + c.payloadBytes)) << c.kind;
  }
}

TEST(NetConfigForms, ReadConfigurationKeepsThePayload) {
  namespace wt = winplat::testing;
  const std::string smallAddress = wt::FreeLoopbackAddress(),
                    fullAddress = wt::FreeLoopbackAddress(), local = wt::FreeLoopbackAddress();
  wt::ScopedMachine machine;
  wt::SetBroadcastAddress(smallAddress);
  v820sim::PrinterConfig small;
  small.address = smallAddress;
  small.config_reply_length = 69;
  v820sim::PrinterConfig full;
  full.address = fullAddress;
  auto a = testing::StartPrinter(small), b = testing::StartPrinter(full);
  ASSERT_TRUE(a && b);
  NetConfigClient client;
  client.SetLocalAddress(local.c_str());
  ASSERT_EQ(client.Search(), kNetConfigDone);
  DiscoveryRecord record{};
  ASSERT_TRUE(wt::WaitUntil([&] { return client.PopDiscoveryRecord(&record); }));
  ASSERT_TRUE(wt::WaitUntil([&] { return client.IsIdle(); }));
  ASSERT_EQ(client.ReadConfig(record), kNetConfigDone);
  EXPECT_EQ(client.Config().length, 65u);
  EXPECT_EQ(0, std::memcmp(client.Config().payload, "V820 Network", 12));
  // A reply longer than the 69 bytes waited for is none, and ends the wait at once rather
  // than after the second's time-out.
  ASSERT_TRUE(client.SetTargetAddress(fullAddress.c_str()));
  const DWORD start = GetTickCount();
  EXPECT_EQ(client.ReadConfig(record), kNetConfigNoReply);
  EXPECT_LT(GetTickCount() - start, 500u);
}

}  // namespace
}  // namespace printercomm
