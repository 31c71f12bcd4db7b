// OpenFile and the 16-bit file calls on its HFILE.
#include "core/text.h"
#include "files/out_string.h"
#include "files/paths.h"

#include <winplat/errors.h>
#include <winplat/files.h>
#include <winplat/kernel.h>

namespace winplat {
namespace {

// Widening through intptr_t keeps the sign, so HFILE_ERROR (-1) becomes INVALID_HANDLE_VALUE.
// OpenFile narrows the handle the opposite way.
HANDLE HandleOf(HFILE file) {
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(file));
}

// The access is a two-bit number, not a set of flags: OF_READ is 0 and can only be recognised as
// the default.
DWORD AccessOf(UINT style) {
  switch (style & 0x3) {
    case OF_WRITE:
      return GENERIC_WRITE;
    case OF_READWRITE:
      return GENERIC_READ | GENERIC_WRITE;
    default:
      return GENERIC_READ;
  }
}

// The share mode is also a number within its mask. OF_SHARE_COMPAT (0) and OF_SHARE_DENY_NONE both
// land in the default and share reading and writing.
DWORD ShareOf(UINT style) {
  switch (style & 0x70) {
    case OF_SHARE_EXCLUSIVE:
      return 0;
    case OF_SHARE_DENY_WRITE:
      return FILE_SHARE_READ;
    case OF_SHARE_DENY_READ:
      return FILE_SHARE_WRITE;
    default:
      return FILE_SHARE_READ | FILE_SHARE_WRITE;
  }
}

// Must run before anything else changes the last error, which it copies into the caller's record.
HFILE OpenFailed(LPOFSTRUCT openBuffer) {
  openBuffer->nErrCode = static_cast<WORD>(GetLastError());
  return HFILE_ERROR;
}

}  // namespace
}  // namespace winplat

using namespace winplat;

HFILE OpenFile(LPCSTR fileName, LPOFSTRUCT openBuffer, UINT style) {
  if (!openBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return HFILE_ERROR;
  }
  *openBuffer = OFSTRUCT{};
  openBuffer->cBytes = sizeof(OFSTRUCT);
  openBuffer->fFixedDisk = 1;
  std::u16string name = ToUtf16(fileName);
  std::optional<std::u16string> full = FullWindowsPath(name);
  if (!full) return OpenFailed(openBuffer);
  std::string fullNarrow = ToUtf8(*full);
  // The record gets a UTF-8 copy cut to its fixed size, while the calls below use the uncut
  // `full`. It is filled before any file is touched, so OF_PARSE can stop right after it.
  CopyTruncated(std::string_view(fullNarrow), openBuffer->szPathName, OFS_MAXPATHNAME);
  if (style & OF_PARSE) return 0;
  // Parse, delete and open are tried in that order, and the first flag found settles the call.
  // Delete and OF_EXIST return 1 for success, not a handle to close.
  if (style & OF_DELETE) return DeleteFileW(full->c_str()) ? 1 : OpenFailed(openBuffer);

  DWORD access = AccessOf(style);
  DWORD disposition = OPEN_EXISTING;
  if (style & OF_CREATE) {
    // CREATE_ALWAYS goes with write access even when the style asked only to read.
    access |= GENERIC_WRITE;
    disposition = CREATE_ALWAYS;
  }
  HANDLE file = CreateFileW(full->c_str(), access, ShareOf(style), nullptr, disposition,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return OpenFailed(openBuffer);
  // The existence test is a real open with the style's access and sharing, so a file that exists
  // but refuses that open counts as a failure. With OF_CREATE the file has been created or emptied
  // by now.
  if (style & OF_EXIST) {
    CloseHandle(file);
    return 1;
  }
  return static_cast<HFILE>(reinterpret_cast<intptr_t>(file));
}

LONG _llseek(HFILE file, LONG offset, int origin) {
  DWORD position = SetFilePointer(HandleOf(file), offset, nullptr, static_cast<DWORD>(origin));
  // 0xFFFFFFFF can be a real position, so only a nonzero last error makes it a failure;
  // SetFilePointer clears the error on success.
  return position == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS
             ? HFILE_ERROR
             : static_cast<LONG>(position);
}

UINT _lread(HFILE file, LPVOID buffer, UINT bytes) {
  DWORD done = 0;
  // A short count, or 0 at the end of the file, is a success; failure is HFILE_ERROR cast to
  // unsigned, 0xFFFFFFFF.
  if (!ReadFile(HandleOf(file), buffer, bytes, &done, nullptr))
    return static_cast<UINT>(HFILE_ERROR);
  return done;
}

UINT _lwrite(HFILE file, LPCCH buffer, UINT bytes) {
  DWORD done = 0;
  if (!WriteFile(HandleOf(file), buffer, bytes, &done, nullptr))
    return static_cast<UINT>(HFILE_ERROR);
  return done;
}

HFILE _lclose(HFILE file) {
  return CloseHandle(HandleOf(file)) ? 0 : HFILE_ERROR;
}
