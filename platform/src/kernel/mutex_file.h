// A named mutex's presence across the processes of one machine: a lock file per name under
// MachineDir("kernel/mutex"), with open-file-description locks, which the system drops when
// the process that holds them ends. Internal to winplat.
//
// Byte ranges of the file:
//   0  ownership: write-locked by the owning process; the byte's value is '1' while the mutex
//      is owned, so an owner that ended holding it leaves '1' behind (abandoned)
//   1  presence: read-locked by every process that has the mutex open
//   2  guard: write-locked while a process opens the mutex, so that two creators agree on
//      which of them made it
#pragma once

#include <winplat/types.h>

#include <memory>
#include <string>

namespace winplat {

class MutexFile {
 public:
  enum class Open { CreateOrOpen, OpenExisting };
  enum class Initial { Free, Owned };
  struct Result {
    std::unique_ptr<MutexFile> file;  // null on failure
    bool existed = false;             // another process had the mutex open
    DWORD error = 0;                  // on failure: ERROR_FILE_NOT_FOUND or the system's error
    bool owned = false;               // this call made the mutex and took it (Initial::Owned)
  };

  // Opens the mutex `name`. With Initial::Owned, a mutex this call creates is owned from the
  // start.
  static Result OpenNamed(const std::u16string& name, Open open, Initial initial);

  ~MutexFile();
  MutexFile(const MutexFile&) = delete;
  MutexFile& operator=(const MutexFile&) = delete;

  // Takes the ownership lock without blocking; false while another process holds it.
  // `abandoned` tells whether the last owner ended without releasing it.
  bool TryLock(bool& abandoned);
  // Records that this process owns the mutex (after TryLock, when the wait completes).
  void MarkOwned();
  // Gives the ownership lock back. Mark::Clear on a release; Mark::Keep when the owner thread
  // ended holding it, or to undo a TryLock whose wait did not complete.
  enum class Mark { Clear, Keep };
  void Unlock(Mark mark);

 private:
  explicit MutexFile(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace winplat
