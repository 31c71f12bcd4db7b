/*
 * Derives the status pipe's name from the program's own file name, so renaming the executable
 * changes the pipe.
 */
#include "status_message.h"

#include <algorithm>
#include <wide_string.h>

WideString StatusPipeNameForProgram(WideStringView programPath) {
  size_t slash = programPath.find_last_of(TEXT("\\/"));
  WideStringView file =
      slash == programPath.npos ? programPath : programPath.substr(slash + 1);
  constexpr size_t kTail = 6;
  constexpr size_t kMaxPrefix = 49;
  // abcSM.exe loses its last six characters and gives \\.\pipe\ABCnamedpipe; six characters or
  // fewer leave the prefix empty.
  WideString prefix(file.substr(0, file.size() > kTail ? file.size() - kTail : 0));
  prefix.resize(std::min(prefix.size(), kMaxPrefix));
  for (WCHAR& c : prefix)
    if (c >= TEXT('a') && c <= TEXT('z')) c = static_cast<WCHAR>(c - TEXT('a') + TEXT('A'));
  return TEXT("\\\\.\\pipe\\") + prefix + TEXT("namedpipe");
}
