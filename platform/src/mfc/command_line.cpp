/*
 * Steps over the program name with one pointer, so the result points into the caller's buffer and
 * nothing is copied.
 */
#include "command_line.h"

namespace winplat::mfc {

LPWSTR CommandLineTail(LPWSTR commandLine) {
  if (!commandLine) return nullptr;
  WCHAR* p = commandLine;
  if (*p == u'"') {
    ++p;
    while (*p && *p != u'"') ++p;
    if (*p == u'"') ++p;
  } else {
    while (*p && *p != u' ' && *p != u'\t') ++p;
  }
  while (*p == u' ' || *p == u'\t') ++p;
  return p;
}

}  // namespace winplat::mfc
