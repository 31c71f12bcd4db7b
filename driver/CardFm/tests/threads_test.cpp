// Jobs of two threads at once, each on its own printer, with copies.
#include "job_fixture.h"

#include "job/job_map.h"

#include <winplat_testing/spooler.h>

#include <winspool.h>

#include "unique_printer.h"

#include <gmock/gmock.h>

#include <thread>
#include <wide_string.h>

namespace cardfm_testing {
namespace {

using ::testing::ElementsAreArray;

constexpr WORD kWidth = 64;
constexpr WORD kLines = 48;
constexpr int kPages = 4;

// One thread's job: kPages one-sided pages, two uncollated copies of each, K planes of
// PlaneByte(first + page).
void RunJob(const WideString& printerName, BYTE first, int* failures) {
  UniquePrinterHandle owned;
  DOC_INFO_1W info = {
      .pDocName = const_cast<LPWSTR>(TEXT("Card")), .pOutputFile = nullptr, .pDatatype = nullptr};
  // The counter belongs to this thread alone until the test joins it, so plain increments need no
  // lock. Without an open printer and a started document the job ends here with one failure
  // counted.
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName.c_str()), owned.Put(), nullptr) ||
      StartDocPrinterW(owned.Get(), 1, reinterpret_cast<LPBYTE>(&info)) == 0) {
    ++*failures;
    return;
  }
  const HANDLE printer = owned.Get();
  DocSettings doc = MakeDoc(printerName);
  doc.Copies = 2;
  doc.TotalPages = kPages;
  doc.CompressData = 1;
  ZStartJob();
  // Success is 0 here, 1 for ZStartPage and any value above 0 for ZEndPage, hence three different
  // checks.
  if (ZStartDoc(&doc, printer, nullptr) != 0) ++*failures;
  const PageSettings page = MakePage(kWidth, kLines);
  for (int p = 0; p < kPages; ++p) {
    if (ZStartPage(&page) != 1) ++*failures;
    // The map is keyed by thread id, so every call of one job has to come from the thread that
    // started it.
    CRibbon* job = ProcessJobMap().Find(GetCurrentThreadId());
    std::vector<BYTE> rows(size_t{kWidth} * kLines);
    for (DWORD r = 0; r < kLines; ++r)
      for (DWORD x = 0; x < kWidth; ++x)
        rows[r * kWidth + x] = PlaneByte(static_cast<BYTE>(first + p), r, x);
    DWORD written = 0;
    // The plane goes straight into the panel file without ZOutputStrip, so the used flags and the
    // row count are set by hand below.
    WriteFile(job->PanelFiles[3], rows.data(), static_cast<DWORD>(rows.size()), &written, nullptr);
    job->PlaneUsed[0][3] = job->SideHasData[0] = 1;
    job->RowsWritten = kLines;
    if (ZEndPage(p == kPages - 1) <= 0) ++*failures;
  }
  ZEndDoc();
  ZEndJob();
  EndDocPrinter(printer);
}

// One value per card in stream order: the first byte of its first plane, enough to tell which job
// and page it came from.
std::vector<int> FirstBytes(const WideString& printer) {
  sim::stream::Stream stream;
  sim::stream::Error error;
  EXPECT_TRUE(sim::stream::ReadStream(winplat::testing::PrinterOutput(printer), stream, error))
      << error.message;
  std::vector<int> values;
  for (const sim::stream::Card& card : stream.cards)
    values.push_back(card.sides.at(0).panels.at(0).plane.at(0));
  return values;
}

TEST(JobThreads, TwoJobsRunSideBySide) {
  winplat::testing::ScopedMachine machine;
  winplat::testing::AddPrinter({.name = TEXT("A")});
  winplat::testing::AddPrinter({.name = TEXT("B"), .port = TEXT("USB002")});
  int failuresA = 0;
  int failuresB = 0;
  std::thread a(RunJob, TEXT("A"), BYTE{10}, &failuresA);
  std::thread b(RunJob, TEXT("B"), BYTE{100}, &failuresB);
  // Both joins come before the counters and the printers' output are read, as the threads write to
  // them until then.
  a.join();
  b.join();
  EXPECT_EQ(failuresA, 0);
  EXPECT_EQ(failuresB, 0);
  std::vector<int> expectedA;
  std::vector<int> expectedB;
  for (int p = 0; p < kPages; ++p) {
    // Uncollated copies lie next to each other: A gives 10, 10, 11, 11 up to 13, 13. B's 100 to
    // 103 never overlap these, so a card on the wrong printer shows.
    expectedA.insert(expectedA.end(), 2, 10 + p);
    expectedB.insert(expectedB.end(), 2, 100 + p);
  }
  EXPECT_THAT(FirstBytes(TEXT("A")), ElementsAreArray(expectedA));
  EXPECT_THAT(FirstBytes(TEXT("B")), ElementsAreArray(expectedB));
}

}  // namespace
}  // namespace cardfm_testing
