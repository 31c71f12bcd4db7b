/*
 * Formats a message into a heap buffer, sends it to the debugger and appends it, with its
 * terminating NUL, to a log file in a public folder. The file is opened and closed again for each
 * message, and a file that cannot be named or opened is skipped silently, so LogMessage's result
 * speaks only of the formatting.
 */
#include "debug_log.h"

#include "system_helpers.h"

#include <shlobj.h>

#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>
#include <strsafe.h>

namespace {

constexpr size_t kFirstTextChars = 1024;
constexpr int kFormatAttempts = 10;
// The record in the file stays within this many characters and its NUL.
constexpr size_t kRecordChars = 1024;

// The log file's narrow path; false when its folder cannot be named.
bool LogFilePath(char (&path)[MAX_PATH]) {
  WCHAR folder[MAX_PATH] = {};
  if (GetWindowsVersionClass() != 0) {
    DWORD n = GetEnvironmentVariableW(TEXT("PUBLIC"), folder, MAX_PATH);
    // A result of MAX_PATH or more is the size the variable needs, and the folder was not stored.
    if (n == 0 || n >= MAX_PATH) return false;
  } else if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT,
                                     folder))) {
    return false;
  }
  if (FAILED(StringCchCatW(folder, MAX_PATH, TEXT("\\TELVORINE\\Config")))) return false;
  WideToNarrow(path, folder, MAX_PATH);
  return SUCCEEDED(StringCchCatA(path, MAX_PATH, "\\log.txt"));
}

}  // namespace

int LogMessage(const char* format, ...) {
  if (!format) return 0;
  va_list args;
  va_start(args, format);
  size_t chars = kFirstTextChars;
  std::unique_ptr<char[]> text;
  bool complete = false;
  // Doubles the buffer until the text fits: 1024 characters at first, 524288 at the tenth attempt.
  // A text still too long is logged cut, with result 0.
  for (int attempt = 1;; ++attempt, chars *= 2) {
    text.reset(new (std::nothrow) char[chars + 1]);
    if (!text) break;
    // Formatting uses up an argument list, so each attempt needs a fresh copy.
    va_list copy;
    va_copy(copy, args);
    complete = SUCCEEDED(StringCchVPrintfA(text.get(), chars + 1, format, copy));
    va_end(copy);
    if (complete || attempt == kFormatAttempts) break;
  }
  va_end(args);
  if (!text) return 0;

  StringCchCatA(text.get(), chars + 1, "\r\n");
  OutputDebugStringA(text.get());
  StringCchCatA(text.get(), kRecordChars, "\r\n");
  AppendLogFile(text.get(), static_cast<DWORD>(std::strlen(text.get()) + 1));
  return complete ? 1 : 0;
}

void AppendLogFile(const char* bytes, DWORD count) {
  char path[MAX_PATH];
  if (!bytes || !LogFilePath(path)) return;
  OFSTRUCT open{};
  UINT style = OF_WRITE;
  // OF_CREATE empties an existing file, so it is added only when there is none.
  if (OpenFile(path, &open, OF_EXIST) == HFILE_ERROR) style |= OF_CREATE;
  HFILE file = OpenFile(path, &open, style);
  if (file == HFILE_ERROR) return;
  _llseek(file, 0, FILE_END);
  _lwrite(file, bytes, count);
  _lclose(file);
}

void DeleteLogFile() {
  char path[MAX_PATH];
  if (LogFilePath(path)) DeleteFileA(path);
}
