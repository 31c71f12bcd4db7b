// Reading and writing Windows command lines, and the process's own command line.
#include "process/command_line.h"

#include "core/text.h"
#include "files/paths.h"

#include <winplat/process.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

namespace winplat::process {
namespace {

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}

size_t ProgramEnd(std::u16string_view line) {
  if (!line.empty() && line.front() == u'"') {
    size_t close = line.find(u'"', 1);
    return close == line.npos ? line.size() : close + 1;
  }
  size_t at = 0;
  while (at < line.size() && !IsBlank(line[at])) ++at;
  return at;
}

// What the process was handed at start: taken out of the environment before any thread runs,
// so that programs this one starts by other means do not see it.
struct Inherited {
  std::optional<std::u16string> commandLine;
  int exitReportFd = -1;
};

Inherited& TheInherited() {
  static Inherited* inherited = new Inherited;  // never destroyed: read until _exit
  return *inherited;
}

// The variables hold for the program CreateProcessW started, not for one that a program in
// between (a script) started in turn: the report names the parent's process id.
__attribute__((constructor)) void TakeInherited() {
  Inherited& inherited = TheInherited();
  const char* line = std::getenv(kCommandLineVariable);
  const char* report = std::getenv(kExitReportVariable);
  char* end = nullptr;
  const long fd = report ? std::strtol(report, &end, 10) : -1;
  const long parent = end && *end == ':' ? std::strtol(end + 1, &end, 10) : -1;
  if (line && report && *end == '\0' && parent == ::getppid() && fd > 2 && fd < 65536 &&
      ::fcntl(static_cast<int>(fd), F_GETFD) >= 0) {
    inherited.commandLine = ToUtf16(line);
    inherited.exitReportFd = static_cast<int>(fd);
    ::fcntl(inherited.exitReportFd, F_SETFD, FD_CLOEXEC);
  }
  ::unsetenv(kCommandLineVariable);
  ::unsetenv(kExitReportVariable);
}

// A command line made from the host arguments, the program named by its Windows path.
std::u16string FromHostArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::u16string> arguments;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\0', at);
    if (end == bytes.npos) end = bytes.size();
    arguments.push_back(ToUtf16(std::string_view(bytes).substr(at, end - at)));
    at = end + 1;
  }
  if (arguments.empty()) arguments.emplace_back();
  if (!arguments[0].empty()) arguments[0] = WindowsPath(ToUtf8(arguments[0]));
  return JoinArguments(arguments);
}

}  // namespace

std::u16string_view ProgramToken(std::u16string_view commandLine) {
  size_t end = ProgramEnd(commandLine);
  if (!commandLine.empty() && commandLine.front() == u'"') {
    size_t inner = end > 1 && commandLine[end - 1] == u'"' ? end - 2 : end - 1;
    return commandLine.substr(1, inner);
  }
  return commandLine.substr(0, end);
}

std::u16string_view ArgumentsAfterProgram(std::u16string_view commandLine) {
  size_t at = ProgramEnd(commandLine);
  while (at < commandLine.size() && IsBlank(commandLine[at])) ++at;
  return commandLine.substr(at);
}

std::vector<std::u16string> SplitArguments(std::u16string_view line) {
  std::vector<std::u16string> arguments;
  arguments.emplace_back(ProgramToken(line));
  size_t at = ProgramEnd(line);
  for (;;) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at >= line.size()) break;
    std::u16string argument;
    bool quoted = false;
    while (at < line.size() && (quoted || !IsBlank(line[at]))) {
      if (line[at] == u'\\') {
        size_t slashes = 0;
        while (at < line.size() && line[at] == u'\\') ++slashes, ++at;
        if (at < line.size() && line[at] == u'"') {
          argument.append(slashes / 2, u'\\');
          if (slashes % 2) {
            argument += u'"';
            ++at;
          }
        } else {
          argument.append(slashes, u'\\');
        }
      } else if (line[at] == u'"') {
        if (quoted && at + 1 < line.size() && line[at + 1] == u'"') {
          argument += u'"';
          at += 2;
        } else {
          quoted = !quoted;
          ++at;
        }
      } else {
        argument += line[at++];
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::u16string JoinArguments(const std::vector<std::u16string>& arguments) {
  std::u16string line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::u16string& argument = arguments[i];
    if (i) line += u' ';
    const bool plain =
        !argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string::npos;
    if (plain) {
      line += argument;
      continue;
    }
    if (i == 0) {  // the program name knows no escapes: quotes around it, none inside
      line += u'"';
      for (char16_t c : argument)
        if (c != u'"') line += c;
      line += u'"';
      continue;
    }
    line += u'"';
    size_t slashes = 0;
    for (char16_t c : argument) {
      if (c == u'\\') {
        ++slashes;
        continue;
      }
      line.append(c == u'"' ? slashes * 2 + 1 : slashes, u'\\');
      slashes = 0;
      line += c;
    }
    line.append(slashes * 2, u'\\');
    line += u'"';
  }
  return line;
}

int ExitReportFd() {
  return TheInherited().exitReportFd;
}

}  // namespace winplat::process

LPWSTR GetCommandLineW() {
  static std::once_flag once;
  static std::u16string* line = nullptr;  // never destroyed
  std::call_once(once, [] {
    const auto& inherited = winplat::process::TheInherited().commandLine;
    line = new std::u16string(inherited ? *inherited : winplat::process::FromHostArguments());
  });
  return line->data();
}
