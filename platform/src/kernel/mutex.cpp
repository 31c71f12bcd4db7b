#include "kernel/mutex.h"

#include "core/text.h"
#include "kernel/names.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace winplat {
namespace {

using MutexList = std::vector<std::shared_ptr<Mutex>>;

void AbandonAll(MutexList& list) {
  MutexList owned = std::exchange(list, {});
  if (owned.empty()) return;
  const DWORD threadId = GetCurrentThreadId();
  {
    std::lock_guard lock(WaitLock());
    for (const auto& mutex : owned) mutex->Abandon(threadId);
  }
  WakeWaiters();
}

// The mutexes the thread owns. The references are strong: an owned mutex lives on after its
// last handle is closed, until it is released or abandoned.
struct OwnedMutexes {
  MutexList mutexes;
  ~OwnedMutexes() { AbandonAll(mutexes); }
};

MutexList& Owned() {
  thread_local OwnedMutexes owned;
  return owned.mutexes;
}

}  // namespace

bool Mutex::TryReserve(DWORD threadId) {
  if (owner_ == threadId) return true;
  if (owner_ != 0) return false;
  return !file_ || file_->TryLock(fileAbandoned_);
}

void Mutex::CancelReservation(DWORD) {
  if (owner_ == 0 && file_) file_->Unlock(MutexFile::Mark::Keep);
}

bool Mutex::Claim(DWORD threadId) {
  if (owner_ == threadId) {
    ++recursion_;
    return false;
  }
  owner_ = threadId;
  recursion_ = 1;
  Owned().push_back(shared_from_this());
  bool abandoned = std::exchange(abandoned_, false);
  if (file_) {
    abandoned = std::exchange(fileAbandoned_, false);
    file_->MarkOwned();
  }
  return abandoned;
}

bool Mutex::Release(DWORD threadId) {
  if (owner_ != threadId) return false;
  if (--recursion_ > 0) return true;
  owner_ = 0;
  if (file_) file_->Unlock(MutexFile::Mark::Clear);
  // The caller holds a reference too, so this does not destroy the mutex under the lock.
  std::erase_if(Owned(), [this](const auto& owned) { return owned.get() == this; });
  return true;
}

void Mutex::Abandon(DWORD threadId) {
  if (owner_ != threadId) return;
  owner_ = 0;
  recursion_ = 0;
  if (file_)
    file_->Unlock(MutexFile::Mark::Keep);
  else
    abandoned_ = true;
}

void AbandonOwnedMutexes() { AbandonAll(Owned()); }

}  // namespace winplat

namespace {

using winplat::Mutex;
using winplat::MutexFile;

// A named mutex of this process, or one that another process has: `open` says whether a name
// nobody has makes a new mutex.
winplat::NamedCreate FindOrOpenNamed(const std::u16string& name, MutexFile::Open open,
                                     bool initialOwner) {
  return winplat::FindOrMakeNamed<Mutex>(name, [&] {
    MutexFile::Result opened = MutexFile::OpenNamed(
        name, open, initialOwner ? MutexFile::Initial::Owned : MutexFile::Initial::Free);
    if (!opened.file) return winplat::NamedCreate{nullptr, opened.error};
    auto mutex = std::make_shared<Mutex>(std::move(opened.file));
    if (opened.owned) {
      std::lock_guard lock(winplat::WaitLock());
      mutex->Claim(GetCurrentThreadId());
    }
    return winplat::NamedCreate{std::move(mutex),
                                opened.existed ? DWORD(ERROR_ALREADY_EXISTS) : DWORD(ERROR_SUCCESS)};
  });
}

}  // namespace

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  winplat::NamedCreate created;
  if (!name || !*name) {
    auto mutex = std::make_shared<Mutex>(nullptr);
    if (initialOwner) {
      std::lock_guard lock(winplat::WaitLock());
      mutex->Claim(GetCurrentThreadId());
    }
    created.object = std::move(mutex);
  } else {
    std::optional<std::u16string> normalized = winplat::ObjectName(name);
    if (!normalized) return nullptr;
    created = FindOrOpenNamed(*normalized, MutexFile::Open::CreateOrOpen, initialOwner);
  }
  SetLastError(created.error);
  return created.object ? winplat::InsertHandle(std::move(created.object)) : nullptr;
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name) {
  std::u16string wide = winplat::ToUtf16(name);
  return CreateMutexW(attributes, initialOwner, name ? wide.c_str() : nullptr);
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) {
  std::optional<std::u16string> normalized = winplat::ObjectName(name);
  if (!normalized) return nullptr;
  winplat::NamedCreate opened =
      FindOrOpenNamed(*normalized, MutexFile::Open::OpenExisting, false);
  if (!opened.object) {
    SetLastError(opened.error);
    return nullptr;
  }
  return winplat::InsertHandle(std::move(opened.object));
}

BOOL ReleaseMutex(HANDLE handle) {
  auto mutex = winplat::LookupHandleAs<Mutex>(handle);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard lock(winplat::WaitLock());
    if (!mutex->Release(GetCurrentThreadId())) {
      SetLastError(ERROR_NOT_OWNER);
      return FALSE;
    }
  }
  winplat::WakeWaiters();
  return TRUE;
}
