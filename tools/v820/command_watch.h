// A command of `v820` runs in a child process, watched by the process the user started. When
// the command is interrupted (SIGINT, SIGTERM, SIGHUP, or its standard output closed) or dies
// of a signal, the watcher ends the command and every program it started (each becomes the
// watcher's child when its parent ends), removes the command's temporary machine, says so in
// one line on the standard error and exits with 128 + the signal (SIGPIPE for the closed
// output). A machine named with --root stays as it was, a monitor that a logon left there
// still running.
#pragma once

#include <filesystem>
#include <optional>

namespace v820 {

// Forks the command's process. Returns empty in it, which goes on to run the command; in the
// watcher, once the command has ended, the code to exit with: the command's own when it
// exited. To be called before the program starts a thread. When no child can be made the
// command runs unwatched in this process (empty).
std::optional<int> WatchCommand();

// The folder the watcher made for the command's temporary machine and removes after it;
// empty in a process that is not a watched command.
const std::filesystem::path& WatchedTemporaryFolder();

}  // namespace v820
