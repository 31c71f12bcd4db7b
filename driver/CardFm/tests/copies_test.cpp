#include "job_fixture.h"

#include <winplat_testing/spooler.h>

#include <gmock/gmock.h>
#include <wide_string.h>

namespace cardfm_testing {
namespace {

using ::testing::ElementsAre;

constexpr WORD kPageWidth = 8;
constexpr WORD kPageLines = 6;

// The K plane of each card in the stream, by its first byte.
std::vector<int> CardValues(const sim::stream::Stream& stream) {
  std::vector<int> values;
  for (const sim::stream::Card& card : stream.cards)
    values.push_back(card.sides.empty() ? -1 : card.sides[0].panels[0].plane[0]);
  return values;
}

class Copies : public JobFixture {
 public:
  DocSettings CopiesDoc(WORD copies, WORD collate, DWORD pages) {
    DocSettings doc = MakeDoc();
    doc.Copies = copies;
    doc.Collate = collate;
    doc.TotalPages = pages;
    return doc;
  }
  // A page whose K plane starts with value; -1 (and the test failed) when it did not start.
  int Page(BYTE value, int lastPage) {
    StartPage(MakePage(kPageWidth, kPageLines));
    if (HasFatalFailure()) return -1;
    Fill(0, 3, value, kPageLines);
    return ZEndPage(lastPage);
  }
  bool CopiesFileExists() {
    return GetFileAttributesW(Job().CopiesFileName) != INVALID_FILE_ATTRIBUTES;
  }
};

TEST_F(Copies, OneCopyKeepsNoCopiesFile) {
  ASSERT_NO_FATAL_FAILURE(StartJob(CopiesDoc(1, 0, 1)));
  Page(10, 1);
  EXPECT_EQ(Job().CopiesFile, nullptr);
  EXPECT_THAT(CardValues(Stream()), ElementsAre(10));
}

TEST_F(Copies, EachCardIsRepeatedRightAfterItEnds) {
  ASSERT_NO_FATAL_FAILURE(StartJob(CopiesDoc(3, 0, 2)));
  const int first = Page(10, 0);
  EXPECT_FALSE(CopiesFileExists());
  EXPECT_EQ(first * 3, static_cast<int>(Output().size()));  // copies are not counted
  Page(20, 1);
  ZEndDoc();
  ZEndJob();
  const sim::stream::Stream stream = Stream();
  EXPECT_THAT(CardValues(stream), ElementsAre(10, 10, 10, 20, 20, 20));
  EXPECT_EQ(Describe(stream.packets).back(), "J end");
  EXPECT_EQ(Describe(stream.cards[1].packets), Describe(stream.cards[0].packets));
}

TEST_F(Copies, CollatedCopiesRepeatTheJobAtItsEnd) {
  ASSERT_NO_FATAL_FAILURE(StartJob(CopiesDoc(3, 1, 2)));
  Page(10, 0);
  Page(20, 1);
  EXPECT_THAT(CardValues(Stream()), ElementsAre(10, 20));
  ZEndDoc();
  ZEndJob();
  const sim::stream::Stream stream = Stream();
  EXPECT_THAT(CardValues(stream), ElementsAre(10, 20, 10, 20, 10, 20));
  std::vector<std::string> sequence = Describe(stream.packets);
  EXPECT_EQ(std::count(sequence.begin(), sequence.end(), "J end"), 1);
  EXPECT_EQ(sequence.back(), "J end");
}

TEST_F(Copies, CardLeftInThePrinterGoesOnceAndItsFileWithTheJob) {
  DocSettings doc = CopiesDoc(2, 0, 1);
  doc.ManualEject = 1;
  ASSERT_NO_FATAL_FAILURE(StartJob(doc));
  Page(10, 1);
  EXPECT_TRUE(CopiesFileExists());
  const WideString copiesFile = Job().CopiesFileName;
  ZEndDoc();
  ZEndJob();
  EXPECT_EQ(GetFileAttributesW(copiesFile.c_str()), INVALID_FILE_ATTRIBUTES);
  const sim::stream::Stream stream = Stream();
  ASSERT_EQ(stream.cards.size(), 1u);
  EXPECT_FALSE(stream.cards[0].ejected);
}

TEST_F(Copies, FailedReplayDropsTheCardsCopies) {
  ASSERT_NO_FATAL_FAILURE(StartJob(CopiesDoc(2, 0, 2)));
  // The printer takes the first card once and fails its copy.
  constexpr uint64_t kCard = 16 + 16 + 32 + kPageWidth * kPageLines + 16 + 16;
  winplat::testing::FailWritePrinter(TEXT("V820"), kCard);
  Page(10, 0);
  EXPECT_FALSE(CopiesFileExists());
  winplat::testing::FailWritePrinter(TEXT("V820"), UINT64_MAX);
  Page(20, 1);
  EXPECT_THAT(CardValues(Stream()), ElementsAre(10, 20, 20));
}

TEST_F(Copies, CopiesFileThatCannotBeCreatedCostsOnlyTheCopies) {
  ASSERT_NO_FATAL_FAILURE(StartJob(CopiesDoc(2, 0, 1)));
  // A folder where the copies file would be.
  WCHAR folder[MAX_PATH];
  WCHAR name[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
  ASSERT_NE(GetTempFileNameW(folder, TEXT("pel"), GetCurrentThreadId(), name), 0u);
  ASSERT_TRUE(CreateDirectoryW(name, nullptr));
  EXPECT_GT(Page(10, 1), 0);
  EXPECT_THAT(CardValues(Stream()), ElementsAre(10));
  RemoveDirectoryW(name);
}

}  // namespace
}  // namespace cardfm_testing
