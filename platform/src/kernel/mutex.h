// Mutex objects (CreateMutexW). Internal to winplat.
#pragma once

#include "kernel/mutex_file.h"
#include "kernel/waitable.h"

#include <memory>

namespace winplat {

class Mutex : public Waitable, public std::enable_shared_from_this<Mutex> {
 public:
  // `file` is null for an unnamed mutex.
  explicit Mutex(std::unique_ptr<MutexFile> file) : file_(std::move(file)) {}

  // With WaitLock() held. Release: false when the calling thread does not own the mutex.
  bool Release(DWORD threadId);
  // The owner thread ends: the next wait on the mutex reports it abandoned.
  void Abandon(DWORD threadId);

  bool TryReserve(DWORD threadId) override;
  void CancelReservation(DWORD threadId) override;
  bool Claim(DWORD threadId) override;
  bool NeedsPolling() const override { return file_ != nullptr; }

 private:
  // Guarded by WaitLock().
  DWORD owner_ = 0;
  LONG recursion_ = 0;
  bool abandoned_ = false;              // unnamed: the last owner ended holding it
  bool fileAbandoned_ = false;          // named: what the last TryLock found
  std::unique_ptr<MutexFile> file_;
};

// Abandons every mutex the calling thread owns; a thread made by CreateThread calls it as it
// ends, before its handle is signalled. Other threads do it at their thread-exit time.
void AbandonOwnedMutexes();

}  // namespace winplat
