// The records waiting in a status window for its consumer, which takes one each 500 ms.
#pragma once

#include "status_queue_entry.h"

#include <cstddef>
#include <list>
#include <optional>

// A real printer's few jobs never come near it.
inline constexpr size_t kQueuedRecords = 64;

// Oldest first, at most kQueuedRecords. A newer entry of a job and kind takes the place of an
// older one still waiting, at the end: only the newest of them would show. Entries of other
// kinds stay, as each does its own part (a page end redraws no text, a module report carries
// no error). Not locked: the window's queue lock guards it.
class StatusRecordQueue {
 public:
  // Appends the entry; the oldest entry when a full queue dropped it for this one.
  std::optional<StatusQueueEntry> Push(const StatusQueueEntry& entry);
  // Moves the oldest entry out; false when there is none.
  bool Pop(StatusQueueEntry* entry);
  size_t size() const { return entries_.size(); }
  void clear() { entries_.clear(); }

 private:
  std::list<StatusQueueEntry> entries_;
};
