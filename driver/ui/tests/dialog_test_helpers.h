// Small helpers of the dialog and page tests: a window saved as a picture, a file written on
// the test machine, and a template of the resource library shown modally on a thread of its own.
#pragma once

#include <gtest/gtest.h>
#include <winplat_testing/windows.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ui_module.h"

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

// A template of the resource library shown modally on a thread of its own.
class ModalRun {
 public:
  ModalRun(int templateId, DLGPROC proc, LPARAM param)
      : thread_([=, this] {
          result_ = DialogBoxParamW(ResourceLibrary, MAKEINTRESOURCEW(templateId), nullptr, proc,
                                    param);
        }) {}
  template <typename T>
  ModalRun(int templateId, DLGPROC proc, T* param)
      : ModalRun(templateId, proc, reinterpret_cast<LPARAM>(param)) {}
  // A dialog left open by a failed check is closed as Escape would close it.
  ~ModalRun() {
    if (dialog_ && IsWindow(dialog_)) PostMessageW(dialog_, WM_COMMAND, IDCANCEL, 0);
    Join();
  }
  HWND Wait(const std::u16string& title) {
    dialog_ = winplat::testing::WaitForWindow(title);
    return dialog_ && winplat::testing::WaitIdle(dialog_) ? dialog_ : nullptr;
  }
  // The dialog's result once it has ended.
  INT_PTR Join() {
    if (thread_.joinable()) thread_.join();
    return result_.load();
  }

 private:
  std::atomic<INT_PTR> result_{-2};
  HWND dialog_ = nullptr;
  std::thread thread_;
};

}  // namespace dialog_test
