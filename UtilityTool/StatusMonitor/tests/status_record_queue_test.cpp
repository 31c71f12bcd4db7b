/*
 * Checks the queue of status records through its return values: a push hands back the entry it had
 * to drop, if there was one, and a pop reports whether it found an entry. Draining shows the order
 * that remains and leaves the queue empty.
 */
#include "status_record_queue.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Fields not named here stay zero, so entries differ only in job, kind and error.
StatusQueueEntry Entry(DWORD jobId, StatusRecordKind kind, StatusCode error = kNoError) {
  StatusQueueEntry entry{};
  entry.jobId = jobId;
  entry.recordKind = kind;
  entry.errorCode = error;
  return entry;
}

// The queue's entries oldest first, as job id and error, taken out.
std::vector<std::pair<DWORD, StatusCode>> Drain(StatusRecordQueue& queue) {
  std::vector<std::pair<DWORD, StatusCode>> entries;
  StatusQueueEntry entry{};
  while (queue.Pop(&entry)) entries.emplace_back(entry.jobId, entry.errorCode);
  return entries;
}

TEST(StatusRecordQueue, ANewerRecordOfAJobAndKindTakesTheOlderOnesPlaceAtTheEnd) {
  StatusRecordQueue queue;
  EXPECT_FALSE(queue.Push(Entry(1, RecordKindUpdateStatus, 0x45000201)));
  EXPECT_FALSE(queue.Push(Entry(1, RecordKindPageEnd, 0x45000201)));
  EXPECT_FALSE(queue.Push(Entry(2, RecordKindUpdateStatus, 0x45000301)));
  // Same job and kind as the first push, so 0x45000201 is replaced and 0x45000401 goes last. The
  // job's page-end record is of another kind and stays in front.
  EXPECT_FALSE(queue.Push(Entry(1, RecordKindUpdateStatus, 0x45000401)));
  EXPECT_EQ(queue.size(), 3u);
  using Entries = std::vector<std::pair<DWORD, StatusCode>>;
  EXPECT_EQ(Drain(queue), (Entries{{1, 0x45000201}, {2, 0x45000301}, {1, 0x45000401}}));
  StatusQueueEntry none{};
  EXPECT_FALSE(queue.Pop(&none));
}

TEST(StatusRecordQueue, AFullQueueDropsItsOldest) {
  StatusRecordQueue queue;
  std::vector<DWORD> dropped;
  // The ten pushes beyond the limit each drop one entry, jobs 1 to 10 in turn.
  for (DWORD job = 1; job <= kQueuedRecords + 10; ++job)
    if (std::optional<StatusQueueEntry> old = queue.Push(Entry(job, RecordKindUpdateStatus)))
      dropped.push_back(old->jobId);
  EXPECT_EQ(dropped, (std::vector<DWORD>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(queue.size(), kQueuedRecords);
  // Full, a record of a job waiting takes its place and drops nothing.
  EXPECT_FALSE(queue.Push(Entry(11, RecordKindUpdateStatus, 0x45000201)));
  const auto entries = Drain(queue);
  ASSERT_EQ(entries.size(), kQueuedRecords);
  // Job 11 was the oldest left; its newer record moved it to the end, so job 12 now leads.
  EXPECT_EQ(entries.front().first, 12u);
  EXPECT_EQ(entries.back(), std::make_pair(DWORD{11}, StatusCode{0x45000201}));
}

}  // namespace
