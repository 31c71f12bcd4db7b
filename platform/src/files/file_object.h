// What a file handle names, and how other areas plug devices into CreateFileW. Internal to
// winplat.
//
// CreateFileW hands a path that begins with a registered prefix ("\\.\pipe\", "\\?\usb#") to
// that prefix's opener; every other path is a file of the machine. ReadFile, WriteFile,
// DeviceIoControl, CancelIo, FlushFileBuffers, SetFilePointer(Ex), GetFileSize(Ex) and
// SetEndOfFile call the object's virtual functions; CloseHandle drops the handle's reference.
#pragma once

#include "core/handles.h"

#include <winplat/errors.h>
#include <winplat/files.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace winplat {

// Each call returns ERROR_SUCCESS or the Win32 error the API call reports (ERROR_IO_PENDING
// for a request that completes later, ERROR_MORE_DATA for part of a message). `overlapped`
// is the caller's, passed through untouched (null without one).
class FileObject : public KernelObject {
 public:
  virtual DWORD Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) = 0;
  virtual DWORD Write(const void* data, DWORD size, DWORD* done, OVERLAPPED* overlapped) = 0;
  // DeviceIoControl.
  virtual DWORD Control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                        DWORD* done, OVERLAPPED* overlapped);
  // CancelIo: ends the pending requests that thread `threadId` issued; none of them touches
  // its record or buffer once this returns.
  virtual DWORD Cancel(DWORD threadId) {
    (void)threadId;
    return ERROR_SUCCESS;
  }
  virtual DWORD Flush() { return ERROR_SUCCESS; }
  // Moves the file pointer (FILE_BEGIN, FILE_CURRENT, FILE_END) and gives the new position.
  virtual DWORD Seek(LONGLONG distance, DWORD method, ULONGLONG* position);
  virtual DWORD Size(ULONGLONG* size);
  virtual DWORD SetEnd();
};

// The record of a request that goes on after its call returns: Internal ERROR_IO_PENDING,
// InternalHigh 0, the event reset.
void StartOverlapped(OVERLAPPED* overlapped);
// Ends a request: its error and count into the record (the error last, so that a reader who
// sees it complete sees the count too), then the record's event set. Any thread may call it.
void CompleteOverlapped(OVERLAPPED* overlapped, DWORD error, DWORD done);
// The error a record holds now (ERROR_IO_PENDING while its request runs).
DWORD OverlappedError(const OVERLAPPED* overlapped);

// What CreateFileW was asked for.
struct OpenRequest {
  DWORD access = 0;       // GENERIC_READ | GENERIC_WRITE
  DWORD share = 0;        // FILE_SHARE_*
  DWORD disposition = 0;  // CREATE_NEW .. TRUNCATE_EXISTING
  DWORD flags = 0;        // FILE_ATTRIBUTE_* | FILE_FLAG_*
};

// Opens the device named by the whole path; returns null with the last error set on failure.
using DeviceOpener =
    std::function<std::shared_ptr<FileObject>(std::u16string_view path, const OpenRequest&)>;

// Routes paths that begin with `prefix` (letter case and the kind of slash are free) to
// `opener`; the longest matching prefix wins, and registering a prefix again replaces its
// opener. Thread-safe; typically called from a static initializer of the area.
void RegisterDevicePath(std::u16string prefix, DeviceOpener opener);

// The opener of the longest registered prefix of `path`, or null.
DeviceOpener FindDeviceOpener(std::u16string_view path);

}  // namespace winplat
