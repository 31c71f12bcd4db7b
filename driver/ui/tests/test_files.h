// Files of the dialog and page tests: a window saved as a picture, a file written on the test
// machine.
#pragma once

#include <gtest/gtest.h>
#include <winplat_testing/windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace dialog_test {

// The window as a PNG in the test's temp folder (and in $V820_KEEP_PNG when set).
inline void SavePicture(HWND window, const std::string& name) {
  const auto path = std::filesystem::path(::testing::TempDir()) / name;
  EXPECT_TRUE(winplat::testing::SaveWindowPng(window, path.string()));
  if (const char* keep = std::getenv("V820_KEEP_PNG"))
    std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                               std::filesystem::copy_options::overwrite_existing);
}

inline void WriteMachineFile(const std::u16string& path, const std::vector<BYTE>& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  CloseHandle(file);
}

}  // namespace dialog_test
