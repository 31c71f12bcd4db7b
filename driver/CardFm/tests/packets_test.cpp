/*
 * Checks the packet writers directly, without a page going through ZEndPage. The tests start a job
 * for its printer handle and byte counter, call the writers, and then read the output back through
 * the stream parser to compare fields and raw bodies. BytesWritten matters beyond bookkeeping: the
 * zero fill works out from it how much is left to the next boundary.
 */
#include "job_fixture.h"

#include "stream/output.h"
#include "stream/packets.h"

#include <gmock/gmock.h>

#include <cstring>

namespace cardfm_testing {
namespace {

using sim::stream::Command;
using ::testing::ElementsAre;

struct NameCase {
  BYTE panel;
  SHORT ribbon;
  const char* name;  // eight bytes, NUL-padded
};

TEST(PanelName, ByPanelAndRibbon) {
  const NameCase cases[] = {
      {0, 0, "Yellow\0\0"},        {1, 5, "Magenta\0"},   {2, 0, "Cyan\0\0\0\0"},
      {3, 1, "Black\0\0\0"},       {4, 1, "Black2\0\0"},  {5, 5, "HeatSeal"},
      {5, 6, "Fluor\0\0\0"},       {5, 7, "Interval"},    {5, 24, "Silver\0\0"},
      {5, 25, "Silver\0\0"},       {5, 26, "Silver\0\0"}, {5, 28, "Silver\0\0"},
      {5, 0, "\0\0\0\0\0\0\0\0"},  {6, 28, "Interval"},   {6, 7, "\0\0\0\0\0\0\0\0"},
      {7, 28, "\0\0\0\0\0\0\0\0"},
  };
  // Compared as eight raw bytes, because \"HeatSeal\" fills the field and leaves no room for a
  // NUL.
  for (const NameCase& c : cases) {
    // Left uninitialised, so PanelName has to write all eight bytes, the padding and the nameless
    // cases included.
    CHAR name[8];
    PanelName(c.panel, c.ribbon, name);
    EXPECT_EQ(std::memcmp(name, c.name, 8), 0) << int(c.panel) << " " << c.ribbon;
  }
}

class Packets : public JobFixture {};

TEST_F(Packets, PanelWithoutANameIsStillWritten) {
  ASSERT_NO_FATAL_FAILURE(StartJob(MakeDoc()));
  const RECT area = {.left = 0, .top = 2, .right = 4, .bottom = 3};
  ASSERT_TRUE(WritePanelData(Job(), 5, 2, area, 4, 3, 1, 0));
  const BYTE row[4] = {1, 2, 3, 4};
  ASSERT_TRUE(WritePacket(Job(), row, 4));
  const sim::stream::Stream stream = Stream();
  ASSERT_EQ(stream.cards.size(), 1u);
  const sim::stream::Panel& panel = stream.cards[0].sides[0].panels[0];
  EXPECT_EQ(panel.header.name, "");
  EXPECT_EQ(panel.header.face, 2);
  EXPECT_EQ(panel.header.firstLine, 2);
  EXPECT_EQ(panel.header.height, 1);
  EXPECT_THAT(panel.plane, ElementsAre(1, 2, 3, 4));
}

TEST_F(Packets, PacketsNoPrintPathSends) {
  ASSERT_NO_FATAL_FAILURE(StartJob(MakeDoc()));
  CRibbon& job = Job();
  WritePacketI(job);
  WritePacketS(job);
  WriteAreaPacket(job, 1, {.left = 1, .top = 2, .right = 0x304, .bottom = -1});
  WriteAreaPacket(job, 2, {.left = 5, .top = 6, .right = 7, .bottom = 8});
  // The first group supplies the height, 100 in its last element; the four groups after it are the
  // areas.
  const SHORT groups[5][4] = {{0, 0, 0, 100}, {10, 20, 30, 40}, {0, 0, 0, 0}, {0, 0, 0, 1}, {}};
  WriteAreaListPacket(job, groups);
  // The list packet takes 48 bytes: an 8-byte header and four areas of 10 bytes. The sum is 144,
  // from which the fills below continue.
  EXPECT_EQ(job.BytesWritten, 16 + 16 + 32 + 32 + 48u);
  WriteZeroFill(job, ZeroFill::kTo64);  // 144 -> 192
  WriteZeroFill(job, ZeroFill::kTo64);  // already a multiple
  WriteZeroFill(job, ZeroFill::k32Bytes);
  // The 32 bytes before this brought the count from 192 to 224, so 1824 zeros are added here.
  WriteZeroFill(job, ZeroFill::kTo2048);
  EXPECT_EQ(job.BytesWritten, 2048u);
  EXPECT_EQ(Output().size(), 2048u);

  const sim::stream::Stream stream = Stream();
  EXPECT_THAT(Describe(stream.packets), ElementsAre("I", "S", "M", "C", "N"));
  // Coordinates go out as 16-bit values with the low byte first: 0x304 becomes 4, 3 and -1 becomes
  // 0xFF, 0xFF.
  EXPECT_THAT(stream.packets[2].body, ElementsAre(1, 0, 2, 0, 4, 3, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0,
                                                  0, 0, 0, 0, 0, 0, 0, 0, 0));
  const std::vector<uint8_t>& n = stream.packets[4].body;
  // Area 0 starts with 100 - 40 - 20 = 40 and area 2 with 100 - 1 - 0 = 99. The empty area 1 is
  // sent as zeros, not as the 100 that the same sum would give.
  ASSERT_EQ(n.size(), 40u);
  // Area 0 (10, 20, 30, 40): H - a3 - a1, a0, a3, a2; area 1 empty; area 2 (0, 0, 0, 1).
  EXPECT_THAT(std::vector<uint8_t>(n.begin(), n.begin() + 10),
              ElementsAre('E', 0, 40, 0, 10, 0, 40, 0, 30, 0));
  EXPECT_THAT(std::vector<uint8_t>(n.begin() + 10, n.begin() + 20),
              ElementsAre('E', 1, 0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_THAT(std::vector<uint8_t>(n.begin() + 20, n.begin() + 30),
              ElementsAre('E', 2, 99, 0, 0, 0, 1, 0, 0, 0));
  EXPECT_EQ(n[30], 'E');
  EXPECT_EQ(n[31], 3);
}

}  // namespace
}  // namespace cardfm_testing
