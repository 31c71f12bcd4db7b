// CreateFile and the calls on an open file handle.
#include "core/handles.h"
#include "core/last_error.h"
#include "core/text.h"
#include "files/file_object.h"
#include "files/paths.h"
#include "files/plain_file.h"

#include <winplat/errors.h>
#include <winplat/files.h>

namespace winplat {
namespace {

// Matches "\\.\" and "\\?\" with either kind of slash. The length test comes first and keeps the
// four index reads in range.
bool IsDeviceNamespace(std::u16string_view path) {
  return path.size() >= 4 && (path[0] == u'\\' || path[0] == u'/') &&
         (path[1] == u'\\' || path[1] == u'/') && (path[2] == u'.' || path[2] == u'?') &&
         (path[3] == u'\\' || path[3] == u'/');
}

// The returned reference keeps the object alive for the whole call, even if another thread closes
// the handle meanwhile. A null result has already set ERROR_INVALID_HANDLE, so callers just return
// their failure value.
std::shared_ptr<FileObject> FileOf(HANDLE handle) {
  std::shared_ptr<FileObject> file = LookupHandleAs<FileObject>(handle);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

}  // namespace
}  // namespace winplat

using namespace winplat;

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string_view path(fileName);
  const OpenRequest request{desiredAccess, shareMode, creationDisposition, flagsAndAttributes};
  // Cleared before routing, so a stale error from an earlier call is not mistaken for the outcome
  // of this open. PlainFile::Open may replace it with ERROR_ALREADY_EXISTS on a successful open.
  SetLastError(ERROR_SUCCESS);
  std::shared_ptr<FileObject> file;
  // Registered devices are tried first, since their prefixes also lie in the device namespace.
  // Otherwise only a drive behind "\\?\" goes on to HostPath: "\\?\C:\a" has its colon at index 5,
  // while "\\.\C:" stops with ERROR_FILE_NOT_FOUND.
  if (DeviceOpener opener = FindDeviceOpener(path)) {
    file = opener(path, request);
  } else if (IsDeviceNamespace(path) && !(path[2] == u'?' && path.size() > 5 && path[5] == u':')) {
    SetLastError(ERROR_FILE_NOT_FOUND);
  } else if (std::optional<std::filesystem::path> host = HostPath(path)) {
    file = PlainFile::Open(*host, request);
  }
  // No error is set here, because the branch that left `file` null has set one: the opener, the
  // namespace check, HostPath or PlainFile::Open.
  if (!file) return INVALID_HANDLE_VALUE;
  return InsertHandle(std::move(file));
}

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile) {
  // The converted name must outlive the call below, which takes a pointer into it. A null name is
  // passed on as null, so that CreateFileW reports it.
  std::u16string name = ToUtf16(fileName);
  return CreateFileW(fileName ? name.c_str() : nullptr, desiredAccess, shareMode,
                     securityAttributes, creationDisposition, flagsAndAttributes, templateFile);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
              LPOVERLAPPED overlapped) {
  std::shared_ptr<FileObject> object = FileOf(file);
  if (!object) return FALSE;
  DWORD done = 0;
  DWORD error = object->Read(buffer, bytesToRead, &done, overlapped);
  // The count is stored on failure too, because ERROR_MORE_DATA comes with bytes already
  // delivered. It starts at 0 for objects that fail without setting it.
  if (bytesRead) *bytesRead = done;
  return ResultOf(error);
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED overlapped) {
  std::shared_ptr<FileObject> object = FileOf(file);
  if (!object) return FALSE;
  DWORD done = 0;
  DWORD error = object->Write(buffer, bytesToWrite, &done, overlapped);
  if (bytesWritten) *bytesWritten = done;
  return ResultOf(error);
}

BOOL FlushFileBuffers(HANDLE file) {
  std::shared_ptr<FileObject> object = FileOf(file);
  return object ? ResultOf(object->Flush()) : FALSE;
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition,
                      DWORD moveMethod) {
  std::shared_ptr<FileObject> object = FileOf(file);
  if (!object) return FALSE;
  ULONGLONG position = 0;
  if (!ResultOf(object->Seek(distance.QuadPart, moveMethod, &position))) return FALSE;
  if (newPosition) newPosition->QuadPart = static_cast<LONGLONG>(position);
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod) {
  LARGE_INTEGER move;
  // With a high part, the low part is widened unsigned so that its sign does not flood the upper
  // half: high -1 and low -16 join to 0xFFFFFFFFFFFFFFF0, which is -16. Without one, the 32-bit
  // distance is sign-extended.
  move.QuadPart = distanceHigh
                      ? static_cast<LONGLONG>(
                            (static_cast<ULONGLONG>(static_cast<DWORD>(*distanceHigh)) << 32) |
                            static_cast<DWORD>(distance))
                      : distance;
  LARGE_INTEGER position;
  if (!SetFilePointerEx(file, move, &position, moveMethod)) return INVALID_SET_FILE_POINTER;
  // The high part is both input and output: it carried the distance in and takes the upper half of
  // the new position out. A failed move leaves it alone.
  if (distanceHigh) *distanceHigh = position.u.HighPart;
  // The low part may itself equal INVALID_SET_FILE_POINTER; callers tell by the last error.
  SetLastError(ERROR_SUCCESS);
  return position.u.LowPart;
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
  std::shared_ptr<FileObject> object = FileOf(file);
  if (!object) return FALSE;
  ULONGLONG bytes = 0;
  if (!ResultOf(object->Size(&bytes))) return FALSE;
  size->QuadPart = static_cast<LONGLONG>(bytes);
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return INVALID_FILE_SIZE;
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size.u.HighPart);
  // A file of 4294967295 bytes has a low part equal to INVALID_FILE_SIZE, so success must clear
  // the last error for callers to tell the two apart.
  SetLastError(ERROR_SUCCESS);
  return size.u.LowPart;
}

// The new end is wherever the file pointer stands, so a caller seeks first. Objects that do not
// override SetEnd answer ERROR_INVALID_FUNCTION.
BOOL SetEndOfFile(HANDLE file) {
  std::shared_ptr<FileObject> object = FileOf(file);
  return object ? ResultOf(object->SetEnd()) : FALSE;
}
