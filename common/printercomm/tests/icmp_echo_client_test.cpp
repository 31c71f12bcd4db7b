#include "printercomm/icmp_echo_client.h"

#include "icmp_packet.h"

#include "winplat_testing/addresses.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace printercomm {
namespace {

// An echo reply as the IPv4 layer hands it over: a header of headerLength bytes, then the
// ICMP message.
std::vector<BYTE> Reply(int headerLength, BYTE type, WORD identifier, WORD sequence,
                        DWORD timestamp) {
  std::vector<BYTE> d(static_cast<size_t>(headerLength) + 44, 0);
  d[0] = static_cast<BYTE>(0x40 | (headerLength / 4));
  d[8] = 57;  // time to live
  BuildEchoRequest(d.data() + headerLength, identifier, sequence, timestamp);
  d[static_cast<size_t>(headerLength)] = type;
  return d;
}

TEST(EchoRequest, IsChecksummedAsRfc1071Asks) {
  BYTE request[44];
  BuildEchoRequest(request, 0x1234, 7, 0xA0B0C0D0);
  EXPECT_EQ(request[0], 8);
  EXPECT_EQ(request[1], 0);
  EXPECT_EQ(request[4], 0x34);  // host byte order
  EXPECT_EQ(request[6], 7);
  // The checksum makes the folded sum over the whole request all ones.
  EXPECT_EQ(IcmpChecksum(request, sizeof request), 0);
  for (int i = 12; i < 44; ++i) EXPECT_EQ(request[i], 0);
}

TEST(EchoReply, MatchesOnlyItsOwnRequest) {
  struct Case {
    const char* name;
    std::vector<BYTE> datagram;
    bool matches;
  } cases[] = {
      {"its reply", Reply(20, 0, 0x55, 9, 1000), true},
      {"behind a header with options", Reply(24, 0, 0x55, 9, 1000), true},
      {"another process's", Reply(20, 0, 0x56, 9, 1000), false},
      {"an earlier request's", Reply(20, 0, 0x55, 8, 1000), false},
      {"the request itself", Reply(20, 8, 0x55, 9, 1000), false},
      {"cut before its time stamp", Reply(20, 0, 0x55, 9, 1000), false},
      {"a header length below 20", Reply(20, 0, 0x55, 9, 1000), false},
  };
  cases[5].datagram.resize(28);
  cases[6].datagram[0] = 0x44;
  for (const Case& c : cases) {
    EchoResult result{};
    EXPECT_EQ(MatchEchoReply(c.datagram.data(), static_cast<int>(c.datagram.size()), 0x55, 9,
                             1042, &result),
              c.matches)
        << c.name;
    if (!c.matches) continue;
    EXPECT_EQ(result.sequence, 9) << c.name;
    EXPECT_EQ(result.replyTimeMs, 42) << c.name;
    EXPECT_EQ(result.payloadLength, 32) << c.name;
    EXPECT_EQ(result.timeToLive, 57) << c.name;
  }
}

class IcmpEcho : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!client_.ready()) GTEST_SKIP() << "raw ICMP sockets need root here";
  }
  winplat::testing::ScopedMachine machine_;
  IcmpEchoClient client_;
};

TEST_F(IcmpEcho, ALoopbackAddressAnswersInSequence) {
  const ULONG address = inet_addr(winplat::testing::FreeLoopbackAddress().c_str());
  EchoResult result{};
  ASSERT_EQ(client_.Ping(address, &result), 1);
  EXPECT_EQ(result.sequence, 1);
  EXPECT_EQ(result.payloadLength, 32);
  EXPECT_GE(result.replyTimeMs, 0);
  EXPECT_GT(result.timeToLive, 0);
  // The sequence counter is the process's, not the client's.
  IcmpEchoClient other;
  ASSERT_EQ(other.Ping(address, &result), 1);
  EXPECT_EQ(result.sequence, 2);
}

TEST_F(IcmpEcho, WithoutAResultItOnlySends) {
  const ULONG address = inet_addr(winplat::testing::FreeLoopbackAddress().c_str());
  DWORD start = GetTimestampMs();
  EXPECT_EQ(client_.Ping(address, nullptr), 1);
  EXPECT_LT(GetTimestampMs() - start, 100u);
}

// Without the privilege of raw sockets the client says so on the standard error stream, the
// code right after the colon.
TEST(IcmpEchoSocketDeathTest, AFailedSocketIsReportedAsTheTextReads) {
  winplat::testing::ScopedMachine machine;
  EXPECT_EXIT(
      {
        winplat::testing::DropRawSockets();
        IcmpEchoClient client;
        std::exit(client.ready() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "WSASocket\\(\\) failed:[0-9]+\n");
}

}  // namespace
}  // namespace printercomm
