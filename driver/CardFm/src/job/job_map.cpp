/*
 * Keeps job records in a mutex-guarded std::map, whose nodes stay put while other threads insert
 * or erase theirs.
 */
#include "job/job_map.h"

#include <new>

CRibbon* JobMap::Find(DWORD threadId) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = records_.find(threadId);
  return it == records_.end() ? nullptr : &it->second;
}

CRibbon* JobMap::FindOrInsert(DWORD threadId, HMODULE instance) {
  std::lock_guard<std::mutex> hold(lock_);
  try {
    // An existing record comes back unchanged and instance is then ignored.
    return &records_.try_emplace(threadId, instance).first->second;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool JobMap::Erase(DWORD threadId) {
  std::lock_guard<std::mutex> hold(lock_);
  return records_.erase(threadId) != 0;
}

namespace {
JobMap processJobMap;
}  // namespace

JobMap& ProcessJobMap() {
  return processJobMap;
}
