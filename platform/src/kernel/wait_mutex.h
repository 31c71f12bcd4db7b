// The type of WaitLock(): a mutex that the sanitizer builds check. Internal to winplat.
//
// The lock is not recursive, and a thread that takes it again would hang. In a build with
// WINPLAT_CHECK_LOCK_OWNER (every sanitizer build) it records the thread that holds it and
// ends the process with a message and the stack when that thread takes it a second time.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace winplat {

class WaitMutex {
 public:
  WaitMutex() = default;
  WaitMutex(const WaitMutex&) = delete;
  WaitMutex& operator=(const WaitMutex&) = delete;

  void lock();
  bool try_lock();
  void unlock();

  // Whether this build checks the owner, so that a second take ends the process.
  static bool ChecksOwner();

 private:
  std::mutex mutex_;
  // The holder (the same layout in every build); written only by the holder, so a thread
  // that finds its own id there holds the lock.
  std::atomic<std::thread::id> owner_{};
};

}  // namespace winplat
