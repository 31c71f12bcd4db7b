/*
 * Turns status records into compact queue entries and keeps them in arrival order, with at most
 * one entry for each pair of job and record kind. Push adds at the back and Pop takes from the
 * front.
 */
#include "status_record_queue.h"

#include "status_message.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <wide_string.h>

StatusQueueEntry MakeStatusQueueEntry(const _PRINT_STAUTS& record) {
  StatusQueueEntry entry{};
  entry.jobId = record.jobId;
  entry.recordKind = static_cast<LONG>(record.recordKind);
  entry.errorCode = record.errorCode;
  entry.mainCode = record.mainCode;
  entry.warningCode = record.warningCode;
  entry.extraValue = record.extraValue;
  entry.showFlag = static_cast<LONG>(record.showFlag);
  entry.moduleCode = record.moduleCode;
  std::memcpy(entry.moduleText, record.moduleText, sizeof(entry.moduleText));
  const WideStringView pages(record.pagesText, kPagesTextChars);
  // The pages text may fill its array without a NUL; find then returns npos and substr takes the
  // whole array.
  entry.pages = static_cast<LONG>(StatusNumber(pages.substr(0, pages.find(TEXT('\0')))));
  return entry;
}

std::optional<StatusQueueEntry> StatusRecordQueue::Push(const StatusQueueEntry& entry) {
  std::optional<StatusQueueEntry> dropped;
  const auto older = std::find_if(entries_.begin(), entries_.end(), [&entry](const auto& queued) {
    return queued.jobId == entry.jobId && queued.recordKind == entry.recordKind;
  });
  // A newer report replaces the older one and moves to the back. The size does not grow, so a full
  // queue loses nothing else, and the replaced entry is not returned.
  if (older != entries_.end()) {
    entries_.erase(older);
  } else if (entries_.size() >= kQueuedRecords) {
    dropped = entries_.front();
    entries_.pop_front();
  }
  entries_.push_back(entry);
  return dropped;
}

bool StatusRecordQueue::Pop(StatusQueueEntry* entry) {
  if (entries_.empty()) return false;
  *entry = entries_.front();
  entries_.pop_front();
  return true;
}
