// A file of the machine behind a handle: a host file descriptor, with the share modes of
// every open of the file in this process. Internal to winplat.
#pragma once

#include "files/file_object.h"

#include <sys/types.h>

#include <filesystem>
#include <memory>

namespace winplat {

class PlainFile : public FileObject {
 public:
  // Opens or creates the file as CreateFileW does. Sets the last error (ERROR_ALREADY_EXISTS
  // when CREATE_ALWAYS or OPEN_ALWAYS found the file, else ERROR_SUCCESS); null on failure.
  static std::shared_ptr<PlainFile> Open(const std::filesystem::path& host,
                                         const OpenRequest& request);
  ~PlainFile() override;

  DWORD Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
  DWORD Write(const void* data, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
  DWORD Flush() override;
  DWORD Seek(LONGLONG distance, DWORD method, ULONGLONG* position) override;
  DWORD Size(ULONGLONG* size) override;
  DWORD SetEnd() override;

  struct Id {
    dev_t device;
    ino_t inode;
    auto operator<=>(const Id&) const = default;
  };

 private:
  friend struct ShareTable;
  PlainFile(int fd, Id id, bool canRead, bool canWrite)
      : fd_(fd), id_(id), canRead_(canRead), canWrite_(canWrite) {}

  int fd_;
  Id id_;
  bool canRead_;
  bool canWrite_;
  DWORD share_ = 0;
  bool shared_ = false;  // takes part in the share checks
  std::filesystem::path deleteOnClose_;
};

// ERROR_SHARING_VIOLATION while this process holds the file at `host` open without
// FILE_SHARE_DELETE, else ERROR_SUCCESS. Checked before a file is deleted.
DWORD CheckDeleteSharing(const std::filesystem::path& host);

}  // namespace winplat
