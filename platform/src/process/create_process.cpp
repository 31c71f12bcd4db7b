// CreateProcessW: a program of the machine started as a host process on the same machine.
#include "core/machine.h"
#include "core/text.h"
#include "files/host_error.h"
#include "files/paths.h"
#include "files/system_folders.h"
#include "kernel/clock.h"
#include "process/command_line.h"
#include "process/process_object.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>
#include <winplat/process.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace winplat::process {
namespace {

// The descriptor number on which a child finds its exit report pipe.
constexpr int kChildExitFd = 3;

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

bool HasFolder(std::u16string_view name) {
  return name.find_first_of(u"\\/:") != std::u16string_view::npos;
}

bool HasExtension(std::u16string_view name) {
  size_t last = name.find_last_of(u"\\/:");
  std::u16string_view file = last == name.npos ? name : name.substr(last + 1);
  return file.find(u'.') != file.npos;
}

// The host file of a program's Windows path; sets the last error when there is none.
std::optional<std::filesystem::path> ProgramFile(std::u16string_view windowsPath) {
  std::optional<std::filesystem::path> host = HostPath(windowsPath);
  if (!host) return std::nullopt;
  struct stat st;
  if (::stat(host->c_str(), &st) != 0) {
    SetLastError(Win32FromErrno(errno, *host));
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  return host;
}

// The program a command line names: a name without a folder is looked for in the current
// folder, then in the system folder and the Windows folder.
std::optional<std::filesystem::path> FindProgram(std::u16string name, bool addExtension) {
  if (name.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  if (addExtension && !HasExtension(name)) name += u".exe";
  if (HasFolder(name)) return ProgramFile(name);
  for (std::u16string folder :
       {std::u16string(u"."), std::u16string(kSystemFolder), std::u16string(kWindowsFolder)})
    if (auto host = ProgramFile(folder + u"\\" + name)) return host;
  SetLastError(ERROR_FILE_NOT_FOUND);
  return std::nullopt;
}

DWORD SpawnError(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case ENOEXEC:
    case ELIBBAD:
      return ERROR_BAD_EXE_FORMAT;
    case ENOMEM:
    case EAGAIN:
      return ERROR_NOT_ENOUGH_MEMORY;
    case E2BIG:
      return ERROR_INVALID_PARAMETER;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

bool IsOwnVariable(std::string_view entry) {
  for (std::string_view name :
       {"V820_ROOT=", "V820_CLOCK_SCALE=", "V820_COMMAND_LINE=", "V820_EXIT_REPORT_FD="})
    if (entry.starts_with(name)) return true;
  return false;
}

// The child's environment: the block given (or this process's own), with the machine root,
// the clock scale, the command line and the exit report descriptor of the child.
std::vector<std::string> ChildEnvironment(const void* block, bool unicode,
                                          const std::u16string& commandLine) {
  std::vector<std::string> entries;
  if (block && unicode) {
    for (auto at = static_cast<const char16_t*>(block); *at;) {
      std::u16string_view entry(at);
      entries.push_back(ToUtf8(entry));
      at += entry.size() + 1;
    }
  } else if (block) {
    for (auto at = static_cast<const char*>(block); *at;) {
      std::string_view entry(at);
      entries.emplace_back(entry);
      at += entry.size() + 1;
    }
  } else {
    for (char** at = environ; at && *at; ++at) entries.emplace_back(*at);
  }
  std::erase_if(entries, [](const std::string& entry) { return IsOwnVariable(entry); });
  char scale[64];
  std::snprintf(scale, sizeof scale, "%.17g", clock::Scale());
  entries.push_back("V820_ROOT=" + MachineRoot().string());
  entries.push_back(std::string("V820_CLOCK_SCALE=") + scale);
  entries.push_back(std::string(kCommandLineVariable) + "=" + ToUtf8(commandLine));
  entries.push_back(std::string(kExitReportVariable) + "=" + std::to_string(kChildExitFd) + ":" +
                    std::to_string(::getpid()));
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

}  // namespace
}  // namespace winplat::process

using namespace winplat;
using namespace winplat::process;

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD creationFlags, LPVOID environment,
                    LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION information) {
  if (!startupInfo || startupInfo->cb < sizeof(STARTUPINFOW) || !information ||
      (creationFlags & CREATE_SUSPENDED) ||
      (!(applicationName && *applicationName) && !(commandLine && *commandLine)))
    return Fail(ERROR_INVALID_PARAMETER);

  const std::u16string line = commandLine && *commandLine ? commandLine : applicationName;
  std::optional<std::filesystem::path> program =
      applicationName && *applicationName ? ProgramFile(applicationName)
                                          : FindProgram(std::u16string(ProgramToken(line)), true);
  if (!program) return FALSE;

  std::optional<std::filesystem::path> folder;
  if (currentDirectory && *currentDirectory) {
    folder = HostPath(currentDirectory);
    std::error_code ec;
    if (!folder || !std::filesystem::is_directory(*folder, ec)) return Fail(ERROR_DIRECTORY);
  }

  // The child's host arguments follow Windows' reading of the line, for programs that read
  // argv rather than GetCommandLineW.
  std::vector<std::string> arguments;
  arguments.push_back(program->string());
  std::vector<std::u16string> split = SplitArguments(line);
  for (size_t i = 1; i < split.size(); ++i) arguments.push_back(ToUtf8(split[i]));
  std::vector<std::string> variables =
      ChildEnvironment(environment, (creationFlags & CREATE_UNICODE_ENVIRONMENT) != 0, line);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  SpawnSetup setup;
  // Only the standard descriptors and the exit report reach the child.
  posix_spawn_file_actions_adddup2(&setup.actions, report[1], kChildExitFd);
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, kChildExitFd + 1);
  if (folder) posix_spawn_file_actions_addchdir_np(&setup.actions, folder->c_str());
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  // A program without a console keeps none of this process's standard streams open (a reader
  // of them sees their end when this process ends), and no terminal's signals reach it.
  if (creationFlags & DETACHED_PROCESS) {
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    flags |= POSIX_SPAWN_SETSID;
  }
  posix_spawnattr_setflags(&setup.attributes, flags);

  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(variables);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program->c_str(), &setup.actions, &setup.attributes,
                                  argv.data(), envp.data());
  ::close(report[1]);
  if (spawned != 0) {
    ::close(report[0]);
    return Fail(SpawnError(spawned));
  }
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) {
    // Without a pidfd the child cannot be watched: it is not left running unwatched.
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(report[0]);
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  ::fcntl(pidfd, F_SETFD, FD_CLOEXEC);
  ::fcntl(report[0], F_SETFL, O_NONBLOCK);
  std::shared_ptr<ProcessRecord> record = ProcessRecord::Child(pid, pidfd, report[0]);
  RememberProcess(record);
  information->hProcess =
      InsertHandle(std::make_shared<ProcessHandle>(record, false, PROCESS_ALL_ACCESS));
  information->hThread =
      InsertHandle(std::make_shared<ProcessHandle>(record, true, PROCESS_ALL_ACCESS));
  information->dwProcessId = static_cast<DWORD>(pid);
  information->dwThreadId = static_cast<DWORD>(pid);  // the first thread's id is the pid
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
