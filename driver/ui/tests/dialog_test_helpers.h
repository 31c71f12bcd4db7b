// Small helpers of the dialog tests: those of test_files.h, and a template of the resource
// library shown modally on a thread of its own.
#pragma once

#include <gtest/gtest.h>
#include <winplat_testing/windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "test_files.h"
#include "ui_module.h"
#include <wide_string.h>

namespace dialog_test {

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
  HWND Wait(const WideString& title) {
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
