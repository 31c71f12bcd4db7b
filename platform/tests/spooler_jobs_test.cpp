// EnumJobsW over a printer's queue: Windows' sizing rules, the window of jobs asked for, and
// jobs whose state the device changes while they are queued.
#include <windows.h>
#include <winspool.h>

#include "winplat_testing/machine.h"
#include "winplat_testing/spooler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using winplat::testing::QueueJob;

// Runs the spooler calls against a test machine with two printers, keeping a handle to V820 open
// through each test. Jobs are put in a queue with `QueueJob` and read back through `Enum`, which
// sizes its buffer with a first call. The second printer is there to show that its jobs stay out
// of V820's list.
class SpoolerJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    winplat::testing::AddPrinter({.name = u"V820", .port = u"USB001", .driver = u"V820 Driver"});
    winplat::testing::AddPrinter({.name = u"Other"});
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"V820"), &printer_, nullptr));
  }
  void TearDown() override { ClosePrinter(printer_); }

  // EnumJobsW sized by a first call; the jobs' records.
  std::vector<BYTE> Enum(DWORD level, DWORD& returned, DWORD first = 0, DWORD count = 100) {
    DWORD needed = 0;
    // Without a buffer the call succeeds just when there is nothing to return, and an empty vector
    // is then the answer. Otherwise it fails and leaves the size in `needed`. Nothing may queue a
    // job between the two calls, or that size would be too small.
    if (EnumJobsW(printer_, first, count, level, nullptr, 0, &needed, &returned)) return {};
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(
        EnumJobsW(printer_, first, count, level, buffer.data(), needed, &needed, &returned));
    return buffer;
  }
  // The count comes from the printer's own record, not from EnumJobsW, so it checks the queue by a
  // second route.
  DWORD PrinterJobCount() {
    DWORD needed = 0;
    GetPrinterW(printer_, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetPrinterW(printer_, 2, buffer.data(), needed, &needed));
    return reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->cJobs;
  }

  // A member is constructed before SetUp and destroyed after TearDown, so the machine exists when
  // the printers are added and when the handle is closed.
  winplat::testing::ScopedMachine machine_;
  HANDLE printer_ = nullptr;
};

TEST_F(SpoolerJobs, SizingFollowsWindows) {
  // Both start at 7 so that the zeros expected below must have been written by the call.
  DWORD needed = 7, returned = 7;
  ASSERT_TRUE(EnumJobsW(printer_, 0, 10, 2, nullptr, 0, &needed, &returned)) << "no jobs";
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(returned, 0u);

  QueueJob({.document = u"Front.bmp", .user = u"alice"});
  QueueJob({.document = u"Back side of the card.bmp", .user = u"bob"});
  DWORD full = 0;
  EXPECT_FALSE(EnumJobsW(printer_, 0, 10, 2, nullptr, 0, &full, &returned));
  // The size is larger than two bare records because the strings they point to are stored in the
  // same buffer.
  ASSERT_GT(full, 2 * sizeof(JOB_INFO_2W));

  struct Case {
    const char* name;
    DWORD level;
    DWORD size;  // 0: the full size
    bool fits;
  };
  // The smallest buffer tried is 1 byte, since 0 in `size` is taken to mean the full size.
  // "Records only" leaves no room for the strings, and full - 1 shows that a single missing byte
  // is enough to fail.
  for (const Case& c :
       {Case{"level 2, no buffer", 2, 1, false},
        Case{"level 2, records only", 2, 2 * sizeof(JOB_INFO_2W), false},
        Case{"level 2, one byte short", 2, full - 1, false}, Case{"level 2, exact", 2, 0, true},
        Case{"level 1, records only", 1, 2 * sizeof(JOB_INFO_1W), false},
        Case{"level 1, exact", 1, 0, true}}) {
    SCOPED_TRACE(c.name);
    DWORD whole = 0;
    // Each level is measured on its own, as its records and strings take a different amount of
    // space.
    EnumJobsW(printer_, 0, 10, c.level, nullptr, 0, &whole, &returned);
    const DWORD size = c.size ? c.size : whole;
    // Sixteen bytes beyond the size passed to the call are filled with 0xCC. The first of them is
    // checked afterwards, so a write just past the end shows up.
    std::vector<BYTE> buffer(size + 16, 0xCC);
    needed = 0;
    // 9 is a count the queue can't give, so a failed call has to set it to 0 itself. The last
    // error is cleared for the same reason.
    returned = 9;
    SetLastError(0);
    const BOOL ok = EnumJobsW(printer_, 0, 10, c.level, buffer.data(), size, &needed, &returned);
    EXPECT_EQ(ok != FALSE, c.fits);
    EXPECT_EQ(needed, whole);
    if (!c.fits) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
      EXPECT_EQ(returned, 0u);
      continue;
    }
    ASSERT_EQ(returned, 2u);
    EXPECT_EQ(buffer[size], 0xCC) << "nothing written past the buffer";
    // The strings follow the records, inside the buffer.
    const BYTE* end = buffer.data() + size;
    // This is the first byte after the two records. The second job's document name must start at
    // or after it and before `end`; it is read from record [1], so the record spacing is tested
    // too.
    const BYTE* records =
        buffer.data() + returned * (c.level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W));
    const LPWSTR document = c.level == 1
                                ? reinterpret_cast<JOB_INFO_1W*>(buffer.data())[1].pDocument
                                : reinterpret_cast<JOB_INFO_2W*>(buffer.data())[1].pDocument;
    EXPECT_GE(reinterpret_cast<const BYTE*>(document), records);
    EXPECT_LT(reinterpret_cast<const BYTE*>(document), end);
    EXPECT_EQ(std::u16string(document), u"Back side of the card.bmp");
  }
}

TEST_F(SpoolerJobs, RecordsNameTheQueuedJobs) {
  SYSTEMTIME before;
  GetSystemTime(&before);
  const DWORD first = QueueJob({.document = u"Front.bmp",
                                .user = u"alice",
                                .status = JOB_STATUS_PRINTING,
                                .pagesPrinted = 1,
                                .totalPages = 2});
  const DWORD second = QueueJob({.document = u"Back.bmp", .user = u"bob"});
  // This job goes to the other printer, so the count and the list for V820 must stay at two.
  QueueJob({.printer = u"Other", .document = u"Elsewhere"});
  EXPECT_EQ(PrinterJobCount(), 2u);

  DWORD returned = 0;
  std::vector<BYTE> buffer = Enum(2, returned);
  ASSERT_EQ(returned, 2u);
  const auto* jobs = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
  EXPECT_EQ(jobs[0].JobId, first);
  EXPECT_EQ(jobs[1].JobId, second);
  EXPECT_EQ(std::u16string(jobs[0].pPrinterName), u"V820");
  EXPECT_EQ(std::u16string(jobs[0].pMachineName), u"");
  EXPECT_EQ(std::u16string(jobs[0].pUserName), u"alice");
  EXPECT_EQ(std::u16string(jobs[0].pDocument), u"Front.bmp");
  EXPECT_EQ(std::u16string(jobs[0].pDatatype), u"RAW");
  EXPECT_EQ(std::u16string(jobs[0].pDriverName), u"V820 Driver");
  EXPECT_EQ(jobs[0].Status, static_cast<DWORD>(JOB_STATUS_PRINTING));
  EXPECT_EQ(jobs[0].Priority, 1u);
  // Positions count from 1 in the order the jobs were queued.
  EXPECT_EQ(jobs[0].Position, 1u);
  EXPECT_EQ(jobs[1].Position, 2u);
  EXPECT_EQ(jobs[0].TotalPages, 2u);
  EXPECT_EQ(jobs[0].PagesPrinted, 1u);
  EXPECT_EQ(jobs[1].Status, 0u);
  // Submitted in UTC, as GetSystemTime gives it.
  EXPECT_EQ(jobs[0].Submitted.wYear, before.wYear);
  EXPECT_EQ(jobs[0].Submitted.wMonth, before.wMonth);
  EXPECT_EQ(jobs[0].Submitted.wDay, before.wDay);
  EXPECT_EQ(jobs[0].Submitted.wHour, before.wHour);

  // Assigning the new buffer ends the life of the one `jobs` points into, so the level 2 checks
  // have to come before this line.
  buffer = Enum(1, returned);
  ASSERT_EQ(returned, 2u);
  const auto* brief = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  EXPECT_EQ(brief[1].JobId, second);
  EXPECT_EQ(std::u16string(brief[1].pUserName), u"bob");
  EXPECT_EQ(brief[0].PagesPrinted, 1u);
  EXPECT_EQ(brief[0].Status, static_cast<DWORD>(JOB_STATUS_PRINTING));
}

TEST_F(SpoolerJobs, FirstJobAndCountChooseTheWindow) {
  std::vector<DWORD> ids;
  for (const char16_t* name : {u"a", u"b", u"c", u"d"}) ids.push_back(QueueJob({.document = name}));
  struct Case {
    DWORD first, count;
    std::vector<DWORD> expect;  // indices into ids
  };
  // The window is cut to the jobs there are: 1+2 gives b and c, 3+10 gives just d, and 4+1 starts
  // past the end. In the last case first + count wraps in 32 bits to 0xFFFFFFFE, so a plain sum
  // can't be trusted as the end of the window.
  for (const Case& c : {Case{0, 4, {0, 1, 2, 3}}, Case{1, 2, {1, 2}}, Case{3, 10, {3}},
                        Case{4, 1, {}}, Case{0, 0, {}}, Case{0xFFFFFFFF, 0xFFFFFFFF, {}}}) {
    SCOPED_TRACE(testing::Message() << c.first << "+" << c.count);
    // An empty window is a success with no bytes needed. `returned` must still go from 99 to 0, as
    // `Enum` hands back an empty buffer without a second call.
    DWORD returned = 99;
    const std::vector<BYTE> buffer = Enum(2, returned, c.first, c.count);
    ASSERT_EQ(returned, c.expect.size());
    for (size_t i = 0; i < c.expect.size(); ++i) {
      const auto& job = reinterpret_cast<const JOB_INFO_2W*>(buffer.data())[i];
      EXPECT_EQ(job.JobId, ids[c.expect[i]]);
      // The position is the job's place in the whole queue, not in the window: b is first in the
      // window 1+2 but has position 2.
      EXPECT_EQ(job.Position, c.expect[i] + 1);
    }
  }
}

TEST_F(SpoolerJobs, StatusAndPagesChangedLaterAreSeen) {
  const DWORD id = QueueJob({.document = u"Card.bmp", .totalPages = 3});
  struct Step {
    const char* name;
    DWORD status;
    DWORD pages;
  };
  for (const Step& s : {Step{"waiting", 0, 0}, Step{"printing", JOB_STATUS_PRINTING, 1},
                        Step{"card out", JOB_STATUS_ERROR | JOB_STATUS_PAPEROUT, 1},
                        Step{"paused offline", JOB_STATUS_PAUSED | JOB_STATUS_OFFLINE, 2},
                        Step{"printed", JOB_STATUS_PRINTED, 3},
                        Step{"deleting", JOB_STATUS_DELETING | JOB_STATUS_DELETED, 3}}) {
    SCOPED_TRACE(s.name);
    // The new status replaces the old one, so "printing" leaves no flag behind in "card out". The
    // total of 3 pages given at queueing stays as it was through each step.
    winplat::testing::SetJobState(id, s.status, s.pages);
    DWORD returned = 0;
    const std::vector<BYTE> buffer = Enum(2, returned);
    ASSERT_EQ(returned, 1u);
    const auto& job = *reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
    EXPECT_EQ(job.Status, s.status);
    EXPECT_EQ(job.PagesPrinted, s.pages);
    EXPECT_EQ(job.TotalPages, 3u);
  }
  winplat::testing::SetJobState(id, JOB_STATUS_PAUSED, 0);
  // Unlike SetJobState, this adds its flag to those already set: a paused job becomes paused and
  // printing.
  winplat::testing::MarkJobPrinting(id);
  DWORD needed = 0;
  GetJobW(printer_, id, 1, nullptr, 0, &needed);
  std::vector<BYTE> one(needed);
  ASSERT_TRUE(GetJobW(printer_, id, 1, one.data(), needed, &needed));
  EXPECT_EQ(reinterpret_cast<const JOB_INFO_1W*>(one.data())->Status,
            static_cast<DWORD>(JOB_STATUS_PAUSED | JOB_STATUS_PRINTING));
}

TEST_F(SpoolerJobs, AQueuedJobIsDeletedAsASpooledOne) {
  const DWORD kept = QueueJob({.document = u"Kept"});
  const DWORD gone = QueueJob({.document = u"Gone", .status = JOB_STATUS_PRINTING});
  EXPECT_EQ(PrinterJobCount(), 2u);
  // Level 0 with no record sends just the control code. It works on a job that is already
  // printing, and the job leaves the count at once.
  ASSERT_TRUE(SetJobW(printer_, gone, 0, nullptr, JOB_CONTROL_DELETE));
  EXPECT_EQ(PrinterJobCount(), 1u);
  DWORD returned = 0;
  const std::vector<BYTE> buffer = Enum(2, returned);
  ASSERT_EQ(returned, 1u);
  EXPECT_EQ(reinterpret_cast<const JOB_INFO_2W*>(buffer.data())->JobId, kept);
  // The id is no longer in the queue, so deleting it again fails with an error about the
  // parameter, not the handle.
  EXPECT_FALSE(SetJobW(printer_, gone, 0, nullptr, JOB_CONTROL_DELETE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(SpoolerJobs, SpooledJobsAreListedWhileSpooling) {
  DOC_INFO_1W doc = {const_cast<LPWSTR>(u"Spooling"), nullptr, nullptr};
  // The document is started but not ended, which keeps the job in the spooling state while it is
  // listed.
  const DWORD id = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(id, 0u);
  DWORD returned = 0;
  std::vector<BYTE> buffer = Enum(2, returned);
  ASSERT_EQ(returned, 1u);
  EXPECT_EQ(reinterpret_cast<const JOB_INFO_2W*>(buffer.data())->Status,
            static_cast<DWORD>(JOB_STATUS_SPOOLING));
  // The open document is given up here, before TearDown closes the handle it belongs to.
  AbortPrinter(printer_);
}

TEST_F(SpoolerJobs, BadArguments) {
  DWORD needed = 0, returned = 0;
  // The queue is empty, so a valid level would succeed with no buffer, as SizingFollowsWindows
  // shows. The failures here therefore come from the level and from the null handle.
  EXPECT_FALSE(EnumJobsW(printer_, 0, 1, 3, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  EXPECT_FALSE(EnumJobsW(nullptr, 0, 1, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // The test helpers report an unknown printer or job id by throwing, so a mistake in a test's
  // setup doesn't pass unnoticed.
  EXPECT_THROW(QueueJob({.printer = u"Nowhere"}), std::invalid_argument);
  EXPECT_THROW(winplat::testing::SetJobState(12345, 0, 0), std::invalid_argument);
}

}  // namespace
