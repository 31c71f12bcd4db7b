#include "winplat_testing/logon.h"

#include <winplat/process.h>

namespace winplat::testing {
namespace {

constexpr const char16_t* kRunKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// The program a Run value names: the quoted part of a quoted value, else the whole value.
std::u16string ProgramOf(std::u16string value) {
  while (!value.empty() && value.back() == u'\0') value.pop_back();
  size_t start = value.find_first_not_of(u" \t");
  if (start == value.npos) return {};
  value.erase(0, start);
  if (value.front() == u'"') {
    size_t close = value.find(u'"', 1);
    return value.substr(1, close == value.npos ? value.npos : close - 1);
  }
  size_t end = value.find_last_not_of(u" \t");
  return value.substr(0, end + 1);
}

std::vector<std::pair<std::u16string, std::u16string>> RunValues() {
  std::vector<std::pair<std::u16string, std::u16string>> values;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
  for (DWORD index = 0;; ++index) {
    WCHAR name[256];
    DWORD nameSize = 256;
    DWORD type = 0;
    DWORD size = 0;
    LSTATUS status = RegEnumValueW(key, index, name, &nameSize, nullptr, &type, nullptr, &size);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS || type != REG_SZ) continue;
    std::u16string data((size + 1) / 2, u'\0');
    if (RegEnumValueW(key, index, name, &(nameSize = 256), nullptr, &type,
                      reinterpret_cast<LPBYTE>(data.data()), &size) != ERROR_SUCCESS)
      continue;
    data.resize(size / 2);
    values.emplace_back(std::u16string(name, nameSize), std::move(data));
  }
  RegCloseKey(key);
  return values;
}

}  // namespace

std::vector<LoggedOnProgram> LogOn() {
  std::vector<LoggedOnProgram> started;
  for (auto& [name, value] : RunValues()) {
    LoggedOnProgram program;
    program.valueName = name;
    program.program = ProgramOf(value);
    // The command line is the program alone, quoted when it holds a blank; a sign-in's
    // programs have no console.
    std::u16string line = program.program;
    if (line.find_first_of(u" \t") != std::u16string::npos) {
      line.insert(line.begin(), u'"');
      line.push_back(u'"');
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!program.program.empty() &&
        CreateProcessW(program.program.c_str(), line.data(), nullptr, nullptr, FALSE,
                       DETACHED_PROCESS, nullptr, nullptr, &startup, &info)) {
      CloseHandle(info.hThread);
      program.process = info.hProcess;
      program.processId = info.dwProcessId;
    } else {
      program.error = program.program.empty() ? ERROR_FILE_NOT_FOUND : GetLastError();
    }
    started.push_back(std::move(program));
  }
  return started;
}

bool WaitForProcessEnd(HANDLE process, DWORD timeoutMs, DWORD* exitCode) {
  if (WaitForSingleObject(process, timeoutMs) != WAIT_OBJECT_0) return false;
  if (exitCode) GetExitCodeProcess(process, exitCode);
  return true;
}

}  // namespace winplat::testing
