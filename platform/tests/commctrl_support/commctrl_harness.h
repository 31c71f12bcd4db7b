// What the common controls tests share: the test dialog's module, a log of what its dialog
// procedure saw, and the dialog run modally on a thread of its own.
#pragma once

#include "resource.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <winplat_testing/dialogs.h>
#include <winplat_testing/trees.h>
#include <winplat_testing/waits.h>
#include <winplat_testing/windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" HMODULE CommonControlsTestModule();

namespace commctrl_test {

// Notifications as "<id> <name> <details>", in the order the dialog's thread saw them.
class Log {
 public:
  static Log& Get();
  void Add(std::string entry);
  std::vector<std::string> Take();

 private:
  std::mutex mutex_;
  std::vector<std::string> entries_;
};

// The tree's root items, as the dialog inserts them; "Card Type Config" is a child of
// "Card Settings".
extern const char16_t* const kRootItems[12];

// While set, the dialog refuses every UDN_DELTAPOS.
extern std::atomic<bool> refuseDelta;

// The dialog, open on a thread of its own for the life of a test.
class CommonDialog : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  HWND Item(int id) const { return GetDlgItem(dialog_, id); }
  // The log once the dialog's thread is idle.
  std::vector<std::string> Take();
  // The entries of the log that name a control.
  std::vector<std::string> TakeOf(int id);

  HWND dialog_ = nullptr;

 private:
  std::thread thread_;
  std::atomic<DWORD> threadId_{0};
  std::atomic<bool> ended_{false};
};

// Waits, bounded on the one clock, until `condition` holds.
bool WaitFor(const std::function<bool()>& condition,
             DWORD timeoutMs = winplat::testing::kTestWaitMs);

std::string Narrow(const std::u16string& text);

}  // namespace commctrl_test
