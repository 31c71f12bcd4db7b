// The simulated machine: one folder on disk, shared by every process that runs against it.
// Internal to winplat.
//
// Nothing below the root is reached through a symbolic link: folders are made and opened one
// component at a time without following links, and files are opened the same way. The root
// and its folders must belong to the user and be closed to others (no other user, and no group
// but the user's own, may write them; what is open is then closed to 0700); one that is not is
// refused with a message on standard error, and the process ends, rather than used.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace winplat {

// The machine root: $V820_ROOT, else ~/.local/state/v820, unless a test has set its own.
// Created (0700) on first use.
std::filesystem::path MachineRoot();

// A folder below the root, created (0700, and its parents) on first use.
std::filesystem::path MachineDir(const std::filesystem::path& relative);

// Points this process at another root (the testing API uses it). An empty path goes back to
// the environment's choice.
void SetMachineRoot(const std::filesystem::path& root);

// open(2) of a host path that follows no symbolic link in any component below the machine
// root (a path outside the root is opened as given, its last component not followed). -1
// with errno set (ELOOP for a link) on failure.
int OpenNoLinks(const std::filesystem::path& host, int flags, mode_t mode = 0);

// Whole files through OpenNoLinks. Reading: false when the file cannot be read. Writing
// replaces the file's content (created 0600 when missing).
bool ReadFileNoLinks(const std::filesystem::path& host, std::string* bytes);
bool WriteFileNoLinks(const std::filesystem::path& host, const std::string& bytes);

}  // namespace winplat
