// The process-wide map of job records, one per thread, keyed by the thread's identifier.
#pragma once

#include <windows.h>

#include <map>
#include <mutex>

#include "job/job_record.h"

// The lock is held only for the map operation itself. A record stays at its address until it is
// erased, and only its own thread reads, writes or erases it, so the pointers below may be used
// without the lock.
class JobMap {
 public:
  // The record of threadId, or null when it has none.
  CRibbon* Find(DWORD threadId);
  // The record of threadId as it stands, or a new one (CRibbon(instance)) when it had none.
  // Null only when a new record cannot be allocated.
  CRibbon* FindOrInsert(DWORD threadId, HMODULE instance);
  // Removes the record of threadId; false when it had none.
  bool Erase(DWORD threadId);

 private:
  std::mutex lock_;
  std::map<DWORD, CRibbon> records_;
};

// The format library's one map, alive while the library is loaded.
JobMap& ProcessJobMap();
