// Overlapped requests: their records, GetOverlappedResult, CancelIo and DeviceIoControl.
#include "core/handles.h"
#include "files/file_object.h"
#include "kernel/event.h"

#include <winplat/errors.h>
#include <winplat/files.h>
#include <winplat/kernel.h>

namespace winplat {
namespace {

// A record may have no event, and a handle that names no event is ignored; the record itself still
// carries the result.
void SetRecordEvent(HANDLE handle, bool signalled) {
  if (!handle) return;
  if (std::shared_ptr<Event> event = LookupHandleAs<Event>(handle)) {
    if (signalled)
      event->Set();
    else
      event->Reset();
  }
}

}  // namespace

// Must finish before the request can complete on another thread. Run later, it would overwrite the
// result with ERROR_IO_PENDING and reset an event already set, leaving a waiter stuck.
void StartOverlapped(OVERLAPPED* overlapped) {
  __atomic_store_n(&overlapped->InternalHigh, 0, __ATOMIC_RELAXED);
  __atomic_store_n(&overlapped->Internal, ERROR_IO_PENDING, __ATOMIC_RELEASE);
  SetRecordEvent(overlapped->hEvent, false);
}

void CompleteOverlapped(OVERLAPPED* overlapped, DWORD error, DWORD done) {
  __atomic_store_n(&overlapped->InternalHigh, done, __ATOMIC_RELAXED);
  // The release store pairs with the acquire load in OverlappedError, which makes the count
  // visible with the error. The event follows, so a thread it wakes finds a finished record.
  __atomic_store_n(&overlapped->Internal, error, __ATOMIC_RELEASE);
  SetRecordEvent(overlapped->hEvent, true);
}

DWORD OverlappedError(const OVERLAPPED* overlapped) {
  return static_cast<DWORD>(__atomic_load_n(&overlapped->Internal, __ATOMIC_ACQUIRE));
}

}  // namespace winplat

using namespace winplat;

BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD transferred, BOOL wait) {
  if (!overlapped) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The record decides, not the event: a wake-up while it still reads pending goes round again. A
  // finished record skips the loop, so its result can be had even after the file handle is closed.
  while (OverlappedError(overlapped) == ERROR_IO_PENDING) {
    if (!wait) {
      SetLastError(ERROR_IO_INCOMPLETE);
      return FALSE;
    }
    // Checked on each round, so polling ends once the handle no longer names a file.
    if (!LookupHandleAs<FileObject>(file)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // The event is set when the request ends; without one the record is looked at again.
    if (!overlapped->hEvent || WaitForSingleObject(overlapped->hEvent, INFINITE) == WAIT_FAILED)
      Sleep(1);
  }
  // This acquire load makes the plain read of InternalHigh below see the count stored before the
  // error. The count is handed over for failed requests too.
  const DWORD error = OverlappedError(overlapped);
  if (transferred) *transferred = static_cast<DWORD>(overlapped->InternalHigh);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CancelIo(HANDLE file) {
  std::shared_ptr<FileObject> object = LookupHandleAs<FileObject>(file);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Only requests issued by the calling thread are ended; those of other threads on the same
  // handle go on.
  DWORD error = object->Cancel(GetCurrentThreadId());
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL DeviceIoControl(HANDLE device, DWORD controlCode, LPVOID inBuffer, DWORD inBufferSize,
                     LPVOID outBuffer, DWORD outBufferSize, LPDWORD bytesReturned,
                     LPOVERLAPPED overlapped) {
  std::shared_ptr<FileObject> object = LookupHandleAs<FileObject>(device);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD done = 0;
  DWORD error = object->Control(controlCode, inBuffer, inBufferSize, outBuffer, outBufferSize,
                                &done, overlapped);
  // Copied before the error is looked at, so partial output with ERROR_MORE_DATA still reports its
  // size.
  if (bytesReturned) *bytesReturned = done;
  // ERROR_IO_PENDING also returns FALSE. The caller reads the last error to tell a request still
  // running from a failed one, then collects it with GetOverlappedResult.
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}
