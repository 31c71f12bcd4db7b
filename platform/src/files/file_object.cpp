/*
 * Keeps the process-wide table from path prefixes to device openers, and the default answers for
 * operations a device does not support. Registration and lookup put their text through the same
 * folding, so plain comparison is enough to match them. One mutex guards the table.
 */
#include "files/file_object.h"

#include "files/no_case.h"

#include <winplat/errors.h>

#include <mutex>
#include <vector>

namespace winplat {
namespace {

struct DevicePath {
  std::u16string prefix;  // folded, backslashes only
  DeviceOpener opener;
};

struct DevicePaths {
  std::mutex mutex;
  std::vector<DevicePath> entries;
};

DevicePaths& Paths() {
  // Built on first use, so registration works in whatever order static initializers run, and never
  // deleted, so it outlasts static destruction.
  static DevicePaths* paths = new DevicePaths;  // areas register from static initializers
  return *paths;
}

std::u16string Canonical(std::u16string_view path) {
  std::u16string out = FoldedCopy(path);
  for (char16_t& c : out)
    if (c == u'/') c = u'\\';
  return out;
}

}  // namespace

DWORD FileObject::Control(DWORD, const void*, DWORD, void*, DWORD, DWORD*, OVERLAPPED*) {
  return ERROR_INVALID_FUNCTION;
}
DWORD FileObject::Seek(LONGLONG, DWORD, ULONGLONG*) {
  return ERROR_INVALID_FUNCTION;
}
DWORD FileObject::Size(ULONGLONG*) {
  return ERROR_INVALID_FUNCTION;
}
DWORD FileObject::SetEnd() {
  return ERROR_INVALID_FUNCTION;
}

void RegisterDevicePath(std::u16string prefix, DeviceOpener opener) {
  DevicePaths& paths = Paths();
  std::u16string canonical = Canonical(prefix);
  std::lock_guard lock(paths.mutex);
  for (DevicePath& entry : paths.entries) {
    if (entry.prefix == canonical) {
      entry.opener = std::move(opener);
      return;
    }
  }
  paths.entries.push_back({std::move(canonical), std::move(opener)});
}

DeviceOpener FindDeviceOpener(std::u16string_view path) {
  DevicePaths& paths = Paths();
  std::u16string canonical = Canonical(path);
  std::lock_guard lock(paths.mutex);
  const DevicePath* best = nullptr;
  // With "\\.\" and "\\.\pipe\" registered, "//./Pipe/x" becomes "\\.\PIPE\X" and matches both;
  // the longer one wins whatever the registration order.
  for (const DevicePath& entry : paths.entries)
    if (canonical.starts_with(entry.prefix) && (!best || entry.prefix.size() > best->prefix.size()))
      best = &entry;
  // The opener is copied under the lock and run by the caller after its release.
  return best ? best->opener : nullptr;
}

}  // namespace winplat
