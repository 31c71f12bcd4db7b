/*
 * Gives each object a new folder with TMP and TEMP pointing at it, and undoes both on destruction.
 * Overlapping objects must end in reverse order, since each restores the values it found.
 */
#include "winplat_testing/machine.h"

#include <windows.h>

#include <string>
#include <system_error>

namespace winplat::testing {
namespace {

std::wstring Variable(const wchar_t* name) {
  wchar_t value[MAX_PATH + 1] = {};
  const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH + 1);
  return length == 0 || length > MAX_PATH ? std::wstring() : std::wstring(value, length);
}

void Restore(const wchar_t* name, const std::wstring& value) {
  SetEnvironmentVariableW(name, value.empty() ? nullptr : value.c_str());
}

}  // namespace

ScopedMachine::ScopedMachine() : oldTmp_(Variable(L"TMP")), oldTemp_(Variable(L"TEMP")) {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  static LONG made = 0;
  // The counter separates objects within one process: the second in process 4120 gets
  // v820-test-4120-2.
  const std::wstring name = L"v820-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(InterlockedIncrement(&made));
  root_ = std::filesystem::path(temp) / name;
  std::filesystem::create_directories(root_);
  SetEnvironmentVariableW(L"TMP", root_.c_str());
  SetEnvironmentVariableW(L"TEMP", root_.c_str());
}

ScopedMachine::~ScopedMachine() {
  Restore(L"TMP", oldTmp_);
  Restore(L"TEMP", oldTemp_);
  // With an error code remove_all reports failure without throwing filesystem_error out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

}  // namespace winplat::testing
