// The system folders, the temp folder and temp file names.
#include "core/text.h"
#include "files/environment.h"
#include "files/out_string.h"
#include "files/paths.h"
#include "files/system_folders.h"

#include <winplat/errors.h>
#include <winplat/files.h>
#include <winplat/kernel.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace winplat {
namespace {

// TMP, TEMP or the user's profile as Windows picks it, made absolute, with a final backslash.
std::u16string TempFolder() {
  // Called for its side effect alone: it lays out the drive, so the standard folders have been set
  // up before a path is handed out.
  DriveC();
  // The first variable that is set, not empty and resolvable to a full path wins; one that fails
  // any of these tests is passed over for the next.
  for (std::u16string_view name : {u"TMP", u"TEMP", u"USERPROFILE"}) {
    std::optional<std::u16string> value = LookupEnvironment(name);
    if (!value || value->empty()) continue;
    if (std::optional<std::u16string> full = FullWindowsPath(*value)) {
      if (full->back() != u'\\') *full += u'\\';
      return *full;
    }
  }
  return std::u16string(kWindowsFolder) + u'\\';
}

// Joins folder, at most three characters of the prefix and the low 16 bits of the number in hex,
// without leading zeros. Folder "C:\T", prefix "abcd" and 0x1234A give "C:\T\abc234A.tmp".
std::u16string TempFileName(std::u16string_view folder, std::u16string_view prefix, UINT unique) {
  std::u16string name(folder);
  if (name.empty() || (name.back() != u'\\' && name.back() != u'/')) name += u'\\';
  name += prefix.substr(0, 3);
  char hex[8];
  std::snprintf(hex, sizeof hex, "%X", unique & 0xFFFF);
  return name + ToUtf16(hex) + u".tmp";
}

}  // namespace
}  // namespace winplat

using namespace winplat;

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) {
  DriveC();
  return CopyOut(kSystemFolder, buffer, size);
}

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) {
  DriveC();
  return CopyOut(kWindowsFolder, buffer, size);
}

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  std::u16string folder = TempFolder();
  return CopyOut(std::u16string_view(folder), buffer, size);
}

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  // The conversion comes first, so the size here counts UTF-8 bytes, not UTF-16 units.
  std::string folder = ToUtf8(TempFolder());
  return CopyOut(std::string_view(folder), buffer, size);
}

UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefix, UINT unique, LPWSTR tempFileName) {
  if (!pathName || !tempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view folder(pathName);
  std::u16string_view prefixText = prefix ? std::u16string_view(prefix) : std::u16string_view();
  auto deliver = [&](const std::u16string& name, UINT number) -> UINT {
    // The terminator must fit too, so the longest accepted name has MAX_PATH - 1 characters.
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    CopyOut(std::u16string_view(name), tempFileName, MAX_PATH);
    return number;
  };
  // A number chosen by the caller only forms a name: no file is created or looked for.
  if (unique != 0) return deliver(TempFileName(folder, prefixText, unique), unique);

  // Start somewhere that differs between processes and calls; CREATE_NEW settles collisions.
  auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  UINT start = static_cast<UINT>((now ^ (static_cast<long long>(::getpid()) << 16)) % 0xFFFF);
  for (UINT i = 0; i < 0xFFFF; ++i) {
    // Maps to 1..0xFFFF, since 0 would read as failure. A start of 0xFFFE gives 0xFFFF, then 1,
    // and the loop tries each number once.
    UINT number = (start + i) % 0xFFFF + 1;
    std::u16string name = TempFileName(folder, prefixText, number);
    // Leaves before CreateFileW, so that a name too long to return doesn't leave a file behind.
    if (name.size() >= MAX_PATH) return deliver(name, number);
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return deliver(name, number);
    }
    // Only a taken name is worth another number; any other error ends the search and stays as the
    // last error.
    if (GetLastError() != ERROR_FILE_EXISTS) return 0;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}
