// What the dialog, control and message box tests share: the test dialogs' module, a log of
// the notifications a dialog procedure saw, and a modal dialog run on a thread of its own.
#pragma once

#include "resource.h"

#include <windows.h>
#include <winplat_testing/dialogs.h>
#include <winplat_testing/waits.h>
#include <winplat_testing/windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" HMODULE TestDialogModule();

namespace dialog_test {

// Notifications and other events as "<id> <name>", in the order the dialog's thread saw them.
class Log {
 public:
  static Log& Get();
  void Add(std::string entry);
  std::vector<std::string> Take();

 private:
  std::mutex mutex_;
  std::vector<std::string> entries_;
};

// The name of a WM_COMMAND notification of a control, by the control's class.
std::string NotificationName(HWND control, WORD code);

// The controls dialog's procedure: fills the lists, logs WM_COMMAND notifications, scrolling
// and owner drawing, ends on IDOK and IDCANCEL with their ids. lParam: unused.
INT_PTR CALLBACK ControlsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The nested dialog's procedure: its caption "Nested <n>" from lParam n, IDC_OPEN runs dialog
// n + 1 modally over it, IDOK and IDCANCEL end it; logs "<n> ended" when its loop returns.
INT_PTR CALLBACK NestedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// A modal dialog run on a thread of its own until it ends.
class ModalRun {
 public:
  ModalRun(int templateId, DLGPROC proc, LPARAM param = 0, HWND owner = nullptr);
  ~ModalRun();
  ModalRun(const ModalRun&) = delete;
  ModalRun& operator=(const ModalRun&) = delete;

  // Waits until the dialog titled `title` shows and its thread is idle; null on time-out.
  HWND Wait(const std::u16string& title);
  // Waits for the thread and gives DialogBoxParamW's result.
  INT_PTR Join();
  bool Ended() const { return ended_.load(); }
  DWORD ThreadId() const { return threadId_.load(); }

 private:
  std::thread thread_;
  std::atomic<INT_PTR> result_{-2};
  std::atomic<bool> ended_{false};
  std::atomic<DWORD> threadId_{0};
};

// Waits, bounded on the one clock, until `condition` holds.
bool WaitFor(const std::function<bool()>& condition,
             DWORD timeoutMs = winplat::testing::kTestWaitMs);

// The window rectangle of a control in its dialog's client coordinates.
RECT RectInParent(HWND control);

}  // namespace dialog_test
