// Windows paths <-> host paths, for every area of the stand-in. Internal to winplat.
//
// Drive C: is MachineRoot()/c, drive Z: is "/"; the drive letter's case is free, '\' and '/'
// both separate, "\\?\" before a drive is dropped, "." and ".." are resolved (".." stops at
// the drive's root, so no path leaves its drive) and a relative path starts at the process's
// current folder. Letter case of names is kept as it is.
#pragma once

#include <winplat/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace winplat {

// The absolute, normalised Windows form of a path ("C:\Users\Public", "Z:\"), without
// touching the disk. On failure sets the last error (ERROR_PATH_NOT_FOUND for an empty path
// or a drive this machine lacks, ERROR_BAD_NETPATH for a UNC path, ERROR_INVALID_NAME for a
// character Windows refuses in a name) and returns nullopt.
std::optional<std::u16string> FullWindowsPath(std::u16string_view path);

// The host path of a Windows path; fails as FullWindowsPath does. Drive C: is laid out with
// the machine's standard folders on first use.
std::optional<std::filesystem::path> HostPath(std::u16string_view path);

// The Windows form of a host path: C:\... below the machine's drive C:, Z:\... elsewhere. A
// relative host path starts at the current folder.
std::u16string WindowsPath(const std::filesystem::path& hostPath);

// The folder part and the last component of a Windows path ("C:\a\b.txt" -> "C:\a", "b.txt").
std::pair<std::u16string_view, std::u16string_view> SplitLastComponent(std::u16string_view path);

}  // namespace winplat
