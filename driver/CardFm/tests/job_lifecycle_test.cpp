/*
 * Drives the Z calls that open, fill and close a job and checks which are refused in which state.
 * Tests bring the job to a state through the fixture's StartJob and StartPage, make the call in
 * question, and read the outcome from the return value, the record behind Job() and the bytes or
 * packets that reached the printer. The record belongs to the calling thread: ZStartJob makes it,
 * ZEndJob removes it, and a refusal shows up in its LastError.
 */
#include "job_fixture.h"

#include "job/color_library.h"
#include "job/job_map.h"
#include "panels/panel_files.h"

#include <gmock/gmock.h>

#include <functional>

namespace cardfm_testing {
namespace {

using ::testing::ElementsAre;

class JobLifecycle : public JobFixture {};

TEST_F(JobLifecycle, CallsWithoutAJobDoNothing) {
  const DocSettings doc = MakeDoc();
  const PageSettings page = MakePage(8, 8);
  const std::pair<const char*, std::function<int()>> calls[] = {
      {"ZStartDoc", [&] { return ZStartDoc(&doc, printer_.Get(), nullptr); }},
      {"ZStartPage", [&] { return ZStartPage(&page); }},
      {"ZEndPage", [] { return ZEndPage(1); }},
      {"ZEndDoc", [] { return ZEndDoc(); }},
      {"ZEndJob", [] { return ZEndJob(); }},
      {"ZAbortJob", [] { return ZAbortJob(); }},
      {"ZGetLastError", [] { return ZGetLastError(); }},
  };
  for (const auto& [name, call] : calls) EXPECT_EQ(call(), 0) << name;
  // Looking in the map itself shows that no call inserted a record for this thread while finding
  // that there was none.
  EXPECT_EQ(ProcessJobMap().Find(GetCurrentThreadId()), nullptr);
  EXPECT_TRUE(Output().empty());
}

// A call that must be refused: before brings the job to the state the call does not fit, and state
// and pageCount are what the record must still hold after the refusal.
struct RefusedCall {
  const char* name;
  std::function<void(JobFixture&)> before;
  std::function<int(JobFixture&)> call;
  JobState state;
  SHORT pageCount;
};

TEST_F(JobLifecycle, CallsOutOfOrderAreRefused) {
  const DocSettings doc = MakeDoc();
  const PageSettings page = MakePage(8, 8);
  auto startDoc = [&](JobFixture& f) { f.StartJob(doc); };
  const RefusedCall cases[] = {
      {"second ZStartDoc", startDoc,
       [&](JobFixture& f) { return ZStartDoc(&doc, f.printer_.Get(), nullptr); },
       JobStateInDocument, 0},
      {"ZStartPage before ZStartDoc", [](JobFixture&) { ZStartJob(); },
       [&](JobFixture&) { return ZStartPage(&page); }, JobStateStarted, 0},
      {"ZStartPage twice",
       [&](JobFixture& f) {
         ASSERT_NO_FATAL_FAILURE(f.StartJob(doc));
         ASSERT_NO_FATAL_FAILURE(f.StartPage(page));
       },
       [&](JobFixture&) { return ZStartPage(&page); }, JobStatePageStarted, 1},
      {"ZStartDoc after ZEndDoc",
       [&](JobFixture& f) {
         ASSERT_NO_FATAL_FAILURE(f.StartJob(doc));
         ZEndDoc();
       },
       [&](JobFixture& f) { return ZStartDoc(&doc, f.printer_.Get(), nullptr); },
       JobStateDocumentEnded, 0},
  };
  for (const RefusedCall& c : cases) {
    ASSERT_NO_FATAL_FAILURE(c.before(*this)) << c.name;
    EXPECT_EQ(c.call(*this), 0) << c.name;
    // The return value alone proves nothing, since an accepted ZStartDoc returns 0 too; the
    // recorded error tells a refusal apart.
    EXPECT_EQ(ZGetLastError(), JobErrorOutOfOrder) << c.name;
    EXPECT_EQ(Job().JobState, c.state) << c.name;
    EXPECT_EQ(Job().PageCount, c.pageCount) << c.name;
    // Removes the record, so that the next case starts from a new one instead of inheriting this
    // case's state, page count and error.
    ZEndJob();
  }
}

TEST_F(JobLifecycle, RefusedStartDocStillTakesTheNewPrinterHandle) {
  const DocSettings doc = MakeDoc();
  ASSERT_NO_FATAL_FAILURE(StartJob(doc));
  HANDLE other = reinterpret_cast<HANDLE>(0x1234);
  EXPECT_EQ(ZStartDoc(&doc, other, nullptr), 0);
  EXPECT_EQ(Job().PrinterHandle, other);
  // The made-up value names no open printer, so the real handle goes back before the record is
  // used again.
  Job().PrinterHandle = printer_.Get();
}

TEST_F(JobLifecycle, RefusedStartPageLeavesThePageInProgress) {
  ASSERT_NO_FATAL_FAILURE(StartJob(MakeDoc()));
  ASSERT_NO_FATAL_FAILURE(StartPage(MakePage(8, 6)));
  Fill(0, 3, 1, 6);
  // A marker value: finding 77 again shows that the refused call did not reset the counter of the
  // page in progress.
  Job().BytesWritten = 77;
  const PageSettings other = MakePage(16, 12);
  EXPECT_EQ(ZStartPage(&other), 0);
  EXPECT_EQ(Job().Page.LineWidth, 8);
  EXPECT_EQ(Job().LineCount, 6);
  EXPECT_EQ(Job().BytesWritten, 77u);
  EXPECT_EQ(Job().PageCount, 1);
}

TEST_F(JobLifecycle, PagesStoreTheirSideByParity) {
  for (WORD duplex : {WORD{0}, WORD{2}}) {
    DocSettings doc = MakeDoc();
    doc.Duplex = duplex;
    doc.TotalPages = 5;
    ASSERT_NO_FATAL_FAILURE(StartJob(doc));
    for (SHORT number = 1; number <= 5; ++number) {
      PageSettings page = MakePage(8, 6);
      // The page number travels in Brightness, so a stored side tells which page it came from.
      // With duplex 2, page 4 must be in BackSide and page 5 in FrontSide; with duplex 0 all five
      // land in FrontSide.
      page.Side.Brightness = number;
      ASSERT_NO_FATAL_FAILURE(StartPage(page));
      ZEndPage(number == 5);
      const bool back = duplex == 2 && number % 2 == 0;
      EXPECT_EQ((back ? Job().BackSide : Job().FrontSide).Brightness, number)
          << "duplex " << duplex << " page " << number;
    }
    if (duplex < 2) {
      EXPECT_EQ(Job().BackSide.Brightness, 0);
    }
    ZEndDoc();
    ZEndJob();
  }
}

TEST_F(JobLifecycle, StartJobAgainKeepsTheRecord) {
  DocSettings doc = MakeDoc();
  doc.CardType = 3;
  ASSERT_NO_FATAL_FAILURE(StartJob(doc));
  ASSERT_NO_FATAL_FAILURE(StartPage(MakePage(8, 6)));
  ZEndPage(0);
  const PageSettings refused = MakePage(8, 6);
  ZEndDoc();
  // Refused because the document has ended; it leaves an error for the second ZStartJob to clear.
  EXPECT_EQ(ZStartPage(&refused), 0);
  EXPECT_EQ(ZGetLastError(), JobErrorOutOfOrder);

  // Starting again resets the state and the error, but the page count and the document settings of
  // the earlier run stay.
  EXPECT_EQ(ZStartJob(), 1);
  EXPECT_EQ(Job().JobState, JobStateStarted);
  EXPECT_EQ(ZGetLastError(), 0);
  EXPECT_EQ(Job().PageCount, 1);
  EXPECT_EQ(Job().Doc.CardType, 3);
  ASSERT_NE(Job().ColorLibrary, nullptr);
}

TEST_F(JobLifecycle, LastErrorStaysUntilTheNextStartJob) {
  ASSERT_NO_FATAL_FAILURE(StartJob(MakeDoc()));
  const PageSettings page = MakePage(8, 6);
  ASSERT_NO_FATAL_FAILURE(StartPage(page));
  EXPECT_EQ(ZStartPage(&page), 0);
  ZEndPage(0);
  // This start succeeds, yet the error of the refused one before it must survive.
  ASSERT_NO_FATAL_FAILURE(StartPage(page));
  EXPECT_EQ(ZGetLastError(), JobErrorOutOfOrder);
}

TEST_F(JobLifecycle, EndDocDropsAPageInProgress) {
  ASSERT_NO_FATAL_FAILURE(StartJob(MakeDoc()));
  ASSERT_NO_FATAL_FAILURE(StartPage(MakePage(8, 6)));
  FillPage(0, {0, 3});
  CHAR name[MAX_PATH];
  // The name is fetched while the page is in progress, to look for the file after ZEndDoc has
  // dropped the page.
  ASSERT_TRUE(PanelFileName(Job(), 0, name));
  EXPECT_EQ(ZEndDoc(), 0);
  EXPECT_EQ(Job().JobState, JobStateDocumentEnded);
  EXPECT_EQ(Job().LineBuffer, nullptr);
  EXPECT_EQ(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(Output().empty());
}

TEST_F(JobLifecycle, EndJobRightAfterStartDocClosesTheJob) {
  ASSERT_NO_FATAL_FAILURE(StartJob(MakeDoc()));
  EXPECT_EQ(ZEndJob(), 1);
  EXPECT_EQ(ProcessJobMap().Find(GetCurrentThreadId()), nullptr);
  EXPECT_THAT(Sequence(), ElementsAre("J end"));
}

TEST_F(JobLifecycle, RecordsOutOfRangeAreRefused) {
  ASSERT_EQ(ZStartJob(), 1);
  DocSettings doc = MakeDoc();
  // 28 is the highest ribbon accepted below, so 29 is the first one too high; -1 checks the lower
  // end.
  for (SHORT ribbon : {SHORT{-1}, SHORT{29}, SHORT{0x7FFF}}) {
    doc.Ribbon = ribbon;
    EXPECT_EQ(ZStartDoc(&doc, printer_.Get(), nullptr), 0) << ribbon;
    EXPECT_EQ(ZGetLastError(), JobErrorBadRecord) << ribbon;
  }
  EXPECT_EQ(ZStartDoc(nullptr, printer_.Get(), nullptr), 0);
  EXPECT_EQ(Job().JobState, JobStateStarted);
  doc.Ribbon = 28;
  EXPECT_EQ(ZStartDoc(&doc, printer_.Get(), nullptr), 0);
  // ZStartDoc returned 0 here as it did for the refusals, so the state is what shows that ribbon
  // 28 was accepted.
  EXPECT_EQ(Job().JobState, JobStateInDocument);

  EXPECT_EQ(ZStartPage(nullptr), 0);
  const PageSettings huge = MakePage(0xFFFF, 0xFFFF);
  EXPECT_EQ(ZStartPage(&huge), 0);
  EXPECT_EQ(ZGetLastError(), JobErrorBadRecord);
  EXPECT_EQ(Job().PageCount, 0);
  EXPECT_EQ(Job().JobState, JobStateInDocument);
  // A page of no width or height is a blank card, not an error.
  const PageSettings empty = MakePage(0, 0);
  ASSERT_NO_FATAL_FAILURE(StartPage(empty));
  ZEndPage(1);
  EXPECT_THAT(Sequence(), ElementsAre("P0", "J", "E"));
}

TEST_F(JobLifecycle, ColourLibraryComesFromTheLibrarysFolder) {
  ASSERT_NO_FATAL_FAILURE(StartJob(MakeDoc()));
  ASSERT_NE(Job().ColorLibrary, nullptr);
  EXPECT_TRUE(Job().ColorLibrary->IsLoaded());
  EXPECT_EQ(Job().ColorLibrary->Call("EndVTQCMS", 0), 0);
  // Call gives -1 for an entry the library does not have, the same as for a library that did not
  // load.
  EXPECT_EQ(Job().ColorLibrary->Call("NoSuchEntry", 0), -1);
  ZEndJob();

  ColorLibraryHolder missing("Z:\\nowhere\\pn820cl.dll");
  EXPECT_FALSE(missing.IsLoaded());
  EXPECT_EQ(missing.Call("EndVTQCMS", 0), -1);
}

}  // namespace
}  // namespace cardfm_testing
