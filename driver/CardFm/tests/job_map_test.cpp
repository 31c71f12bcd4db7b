/*
 * Checks the map that holds one job record per thread id: a new record starts zeroed, an existing
 * one is handed back as it stands, and erasing one leaves the others alone. Most tests use plain
 * numbers as thread ids on a single thread; the last one runs two real threads against one map.
 * The records are reached through pointers, which must stay valid while other ids are inserted and
 * erased.
 */
#include "job/job_map.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The handle is only stored and compared, so any distinct number will do as a module.
HMODULE FakeInstance(uintptr_t n) {
  return reinterpret_cast<HMODULE>(n);
}

template <typename T>
bool AllZero(const T& field) {
  // Goes over the raw bytes, so one helper covers arrays and nested structures, and padding has to
  // be zero as well.
  const BYTE* bytes = reinterpret_cast<const BYTE*>(&field);
  for (size_t i = 0; i < sizeof(T); ++i)
    if (bytes[i] != 0) return false;
  return true;
}

TEST(JobMap, NewRecordIsZeroButInstanceAndState) {
  JobMap jobs;
  EXPECT_EQ(jobs.Find(7), nullptr);
  CRibbon* job = jobs.FindOrInsert(7, FakeInstance(0x1000));
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->Instance, FakeInstance(0x1000));
  EXPECT_EQ(job->JobState, JobStateNone);

  EXPECT_EQ(job->PrinterHandle, nullptr);
  EXPECT_TRUE(AllZero(job->PanelFiles));
  EXPECT_EQ(job->CopiesFile, nullptr);
  EXPECT_EQ(job->PageCount, 0);
  // The OR of several fields is zero only if every one of them is zero.
  EXPECT_EQ(job->ImageWidth | job->ImageHeight | job->LineWidth | job->LineCount, 0);
  EXPECT_EQ(job->PlaneRowBytes | job->SourceStride, 0);
  EXPECT_EQ(job->RowsWritten | job->BytesWritten | job->OutputKind, 0u);
  EXPECT_EQ(job->LineBuffer, nullptr);
  EXPECT_TRUE(AllZero(job->FrontSide));
  EXPECT_TRUE(AllZero(job->BackSide));
  EXPECT_TRUE(AllZero(job->Page));
  EXPECT_TRUE(AllZero(job->Doc));
  EXPECT_TRUE(AllZero(job->TempPrefix));
  EXPECT_TRUE(AllZero(job->CopiesFileName));
  EXPECT_EQ(job->LastError, 0);
  EXPECT_EQ(job->ColorLibrary, nullptr);
  EXPECT_TRUE(AllZero(job->SideHasData));
  EXPECT_TRUE(AllZero(job->PlaneUsed));
  EXPECT_EQ(job->LastSideSent, 0u);
  EXPECT_EQ(job->FirstPrintedLine | job->LastPrintedLine, 0);
}

TEST(JobMap, ExistingRecordIsReusedAsItStands) {
  JobMap jobs;
  CRibbon* first = jobs.FindOrInsert(7, FakeInstance(0x1000));
  ASSERT_NE(first, nullptr);
  first->PageCount = 3;
  first->Doc.Copies = 2;
  first->JobState = JobStatePageEnded;

  // The second instance handle is ignored: the record keeps 0x1000 from its creation.
  CRibbon* again = jobs.FindOrInsert(7, FakeInstance(0x2000));
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->Instance, FakeInstance(0x1000));
  EXPECT_EQ(again->PageCount, 3);
  EXPECT_EQ(again->Doc.Copies, 2);
  EXPECT_EQ(again->JobState, JobStatePageEnded);
  EXPECT_EQ(jobs.Find(7), first);
}

TEST(JobMap, EraseRemovesOnlyThatThreadsRecord) {
  JobMap jobs;
  jobs.FindOrInsert(1, FakeInstance(0x1000))->PageCount = 1;
  jobs.FindOrInsert(2, FakeInstance(0x1000))->PageCount = 2;

  EXPECT_TRUE(jobs.Erase(1));
  // A second erase finds nothing and says so.
  EXPECT_FALSE(jobs.Erase(1));
  EXPECT_EQ(jobs.Find(1), nullptr);
  ASSERT_NE(jobs.Find(2), nullptr);
  EXPECT_EQ(jobs.Find(2)->PageCount, 2);

  // A thread that starts again after its record was erased gets a new one.
  CRibbon* fresh = jobs.FindOrInsert(1, FakeInstance(0x1000));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->PageCount, 0);
}

TEST(JobMap, ThreadsKeepTheirOwnRecordsSideBySide) {
  JobMap jobs;
  constexpr DWORD kBystander = 99;
  // A record that neither thread touches. It must come through thousands of inserts and erases
  // around it unchanged.
  jobs.FindOrInsert(kBystander, FakeInstance(0x9000))->PageCount = 42;

  // Each thread creates, fills, reads back and erases its record over and over while the other
  // does the same, so the map changes under every operation.
  auto run = [&jobs](DWORD threadId, int* failures) {
    for (int round = 0; round < 2000; ++round) {
      CRibbon* job = jobs.FindOrInsert(threadId, FakeInstance(threadId));
      // A leftover of the previous round would show here: its PageCount was set to at least 1,
      // while a new record has 0.
      if (job == nullptr || job->PageCount != 0 || job->Instance != FakeInstance(threadId)) {
        ++*failures;
        continue;
      }
      // Runs from 1 to 2000, which fits a SHORT and is never the 0 of a new record.
      job->PageCount = static_cast<SHORT>(round + 1);
      job->RowsWritten = threadId;
      CRibbon* found = jobs.Find(threadId);
      if (found != job || found->RowsWritten != threadId || found->PageCount != round + 1)
        ++*failures;
      if (!jobs.Erase(threadId)) ++*failures;
    }
  };
  // One counter per thread, read after both joins, so the counting itself needs no lock.
  int failuresA = 0;
  int failuresB = 0;
  std::thread a(run, DWORD{101}, &failuresA);
  std::thread b(run, DWORD{202}, &failuresB);
  a.join();
  b.join();

  EXPECT_EQ(failuresA, 0);
  EXPECT_EQ(failuresB, 0);
  EXPECT_EQ(jobs.Find(101), nullptr);
  EXPECT_EQ(jobs.Find(202), nullptr);
  ASSERT_NE(jobs.Find(kBystander), nullptr);
  EXPECT_EQ(jobs.Find(kBystander)->PageCount, 42);
}

}  // namespace
