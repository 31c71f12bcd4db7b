#include "kernel/blocked_waits.h"

#include <winplat/kernel.h>

#include <mutex>
#include <unordered_map>

namespace winplat {
namespace {

// A lock of its own, taken by nothing else: a thread that holds any other lock may block.
struct Blocked {
  std::mutex mutex;
  std::unordered_map<DWORD, const void*> objects;  // by thread
};

Blocked& TheBlocked() {
  static auto* blocked = new Blocked;  // outlives every static destructor
  return *blocked;
}

}  // namespace

BlockedOn::BlockedOn(const void* object) {
  Blocked& blocked = TheBlocked();
  std::lock_guard lock(blocked.mutex);
  blocked.objects[GetCurrentThreadId()] = object;
}

BlockedOn::~BlockedOn() {
  Blocked& blocked = TheBlocked();
  std::lock_guard lock(blocked.mutex);
  blocked.objects.erase(GetCurrentThreadId());
}

bool IsBlockedOn(DWORD threadId, const void* object) {
  Blocked& blocked = TheBlocked();
  std::lock_guard lock(blocked.mutex);
  auto it = blocked.objects.find(threadId);
  return it != blocked.objects.end() && it->second == object;
}

}  // namespace winplat
