// Files of the dialog and page tests: a window saved as a picture, a file written on the test
// machine.
#pragma once

#include <gtest/gtest.h>
#include <winplat_testing/pictures.h>
#include <winplat_testing/windows.h>

#include "unique_handle.h"

#include <string>
#include <vector>
#include <wide_string.h>

namespace dialog_test {

// The window as a PNG among the test's pictures.
inline void SavePicture(HWND window, const std::string& name) {
  EXPECT_TRUE(
      winplat::testing::SaveWindowPng(window, winplat::testing::TestPicturePath(name).string()))
      << name;
}

inline void WriteMachineFile(const WideString& path, const std::vector<BYTE>& bytes) {
  const UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file);
  DWORD written = 0;
  ASSERT_TRUE(
      WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  ASSERT_EQ(written, bytes.size());
}

}  // namespace dialog_test
