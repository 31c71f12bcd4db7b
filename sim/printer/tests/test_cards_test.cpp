// The two test cards as a host sends them: recognised whole, answered, logged and pictured.
#include "v820sim/printer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tcp_exchange.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/pictures.h"
#include "winplat_testing/waits.h"

namespace v820sim {
namespace {

namespace fs = std::filesystem;

// Byte 4 announces 8 data bytes, so the whole command is 8 + 8 = 16 bytes.
const Bytes kTestCard = {0x1C, 0x77, 0x54, 0x00, 0x08, 0x00, 0x00, 0x00,
                         'T',  'E',  'S',  'T',  'P',  0x00, 0x00, 0x00};
const Bytes kTechnologicalCard = {0x1D, 0x54, 0x04, 0x00};

// Returns a connected socket that the caller closes, or -1 with nothing left open. Its reads are
// bounded, which is what lets Receive end when the printer stays silent.
int ConnectTcp(const PrinterConfig& config) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(config.tcp_port);
  inet_pton(AF_INET, config.address.c_str(), &a.sin_addr);
  int fd = testing::BoundedSocket(AF_INET, SOCK_STREAM);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// TCP may deliver one reply in several pieces, so reading goes on until the length is reached.
// When the connection ends or the wait passes, what has come so far is returned and the caller's
// comparison fails.
Bytes Receive(int fd, size_t length) {
  Bytes got;
  uint8_t buffer[256];
  while (got.size() < length) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.insert(got.end(), buffer, buffer + n);
  }
  return got;
}

TEST(SimTestCards, EachCommandPrintsItsCardAndTheGroupIsAnsweredAsAnyOther) {
  // The cards' pictures go into the job folder.
  const fs::path dir = winplat::testing::TestPicturePath("v820sim-test-cards");
  // Pictures left by an earlier run would otherwise lie beside this run's.
  fs::remove_all(dir);
  PrinterConfig config;
  config.address = winplat::testing::FreeLoopbackAddress();
  config.job_dir = dir.string();
  Printer printer(config);
  ASSERT_TRUE(printer.Start()) << config.address;
  int fd = ConnectTcp(config);
  ASSERT_GE(fd, 0);

  // Sent in two pieces, each command split, as a spooler may write them.
  Bytes stream = kTestCard;
  stream.insert(stream.end(), kTechnologicalCard.begin(), kTechnologicalCard.end());
  // The 20 bytes go out as 10 and 10. The cut falls inside the 16-byte group, so the second piece
  // holds its last 6 bytes and the whole 4-byte command after it.
  ASSERT_EQ(::send(fd, stream.data(), 10, 0), 10);
  ASSERT_EQ(::send(fd, stream.data() + 10, stream.size() - 10, 0),
            static_cast<ssize_t>(stream.size() - 10));
  // The replies come in the order of the commands: the group is echoed unchanged, then the
  // technological card is answered with 40 bytes.
  const Bytes groupReply = Receive(fd, 16);
  EXPECT_EQ(groupReply, kTestCard);
  EXPECT_EQ(Receive(fd, 40).size(), 40u);

  std::vector<TestCardPrint> cards = printer.WaitForTestCards(2, winplat::testing::kTestWaitMs);
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].card, TestCard::Test);
  EXPECT_EQ(cards[1].card, TestCard::Technological);
  for (const TestCardPrint& card : cards) {
    // Checked first because file_size throws when the path names no file.
    ASSERT_FALSE(card.file.empty());
    EXPECT_GT(fs::file_size(card.file), 1000u) << card.file;
  }

  // The group reads back as written; neither command is print data.
  const Bytes read = {0x1C, 0x72, 0x54, 0x00, 0x00, 0x00, 0x00, 0x00};
  ASSERT_EQ(::send(fd, read.data(), read.size(), 0), 8);
  // A read reply differs from the written group in its second byte alone, 0x72 in place of 0x77.
  Bytes expected = kTestCard;
  expected[1] = 0x72;
  EXPECT_EQ(Receive(fd, 16), expected);
  ::close(fd);
  printer.Stop();
  // An empty job list shows that the card commands were consumed as commands and did not start a
  // print job.
  EXPECT_TRUE(printer.JobFiles().empty());
  EXPECT_TRUE(printer.ProtocolErrors().empty());
}

TEST(SimTestCards, CommandLengths) {
  EXPECT_EQ(CommandLength({0x1D, 0x54, 0x04, 0x00}), 4u);
  EXPECT_EQ(CommandLength({0x1C, 0x77, 0x54, 0x00, 0x08}), 16u);
}

}  // namespace
}  // namespace v820sim
