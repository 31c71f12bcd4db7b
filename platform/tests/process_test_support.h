// What the process tests share: a machine with test programs installed under Windows names,
// starting them, and reading what a started program reported.
#pragma once

#include "core/text.h"
#include "files/paths.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <winplat_testing/built_files.h>
#include <winplat_testing/machine.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace winplat::process_test {

namespace fs = std::filesystem;

// Copies a host program to the machine under a Windows path.
inline void Install(const fs::path& program, std::u16string_view windowsPath) {
  std::optional<fs::path> host = HostPath(windowsPath);
  ASSERT_TRUE(host);
  fs::create_directories(host->parent_path());
  fs::copy_file(program, *host, fs::copy_options::overwrite_existing);
}

// CreateProcessW with a default STARTUPINFOW; the handles in `info`.
inline bool Start(std::u16string commandLine, PROCESS_INFORMATION& info,
                  const char16_t* applicationName = nullptr, BOOL inherit = FALSE) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  info = {};
  return CreateProcessW(applicationName, commandLine.empty() ? nullptr : commandLine.data(),
                        nullptr, nullptr, inherit, 0, nullptr, nullptr, &startup, &info) != 0;
}

inline void Close(PROCESS_INFORMATION& info) {
  if (info.hProcess) CloseHandle(info.hProcess);
  if (info.hThread) CloseHandle(info.hThread);
  info = {};
}

// What the test program wrote at start (process_child.cpp): line, arguments, root, scale, fds.
inline std::map<std::string, std::string> ChildReport(const fs::path& root, DWORD pid) {
  std::map<std::string, std::string> report;
  std::ifstream in(root / ("child-" + std::to_string(pid) + ".txt"));
  for (std::string text; std::getline(in, text);) {
    size_t equals = text.find('=');
    if (equals != text.npos) report[text.substr(0, equals)] = text.substr(equals + 1);
  }
  return report;
}

// Ends within `ms` simulated milliseconds with that exit code.
inline void ExpectEnds(HANDLE process, DWORD code, DWORD ms = 20000) {
  ASSERT_EQ(WaitForSingleObject(process, ms), WAIT_OBJECT_0);
  DWORD exitCode = 0;
  ASSERT_TRUE(GetExitCodeProcess(process, &exitCode));
  EXPECT_EQ(exitCode, code);
}

inline constexpr char16_t kUtility[] = u"C:\\Program Files\\V820 Test\\TLV820 UtilityTool.exe";
inline constexpr char16_t kMonitor[] = u"C:\\Windows\\System32\\TLV820SM.exe";

// A fresh machine with the test program installed as the utility (a path with blanks) and as
// the status monitor.
class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Install(winplat::testing::BuiltFile(PROCESS_CHILD), kUtility);
    Install(winplat::testing::BuiltFile(PROCESS_CHILD), kMonitor);
  }
  static std::u16string Quoted(std::u16string_view path) {
    std::u16string quoted(1, u'"');
    quoted.append(path).push_back(u'"');
    return quoted;
  }

  testing::ScopedMachine machine_;
};

}  // namespace winplat::process_test
