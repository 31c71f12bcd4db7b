// The utility's main dialog run modally on a thread of its own, in this process, as the tests
// of the dialog and of its Printer Info box drive it; and the printer commands they look for.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "resource.h"
#include "utility_dialog.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/dialogs.h"
#include "winplat_testing/file_dialogs.h"
#include "winplat_testing/lists.h"
#include "winplat_testing/waits.h"
#include "winplat_testing/windows.h"

namespace utility_test {

namespace wt = winplat::testing;
using Bytes = std::vector<uint8_t>;

// How long in real time a wait of these tests lasts before it fails: ample for a read of every
// group on a loaded machine under a sanitizer, and well inside CTest's limit.
inline constexpr std::chrono::milliseconds kWaitReal{30000};

// That bound in simulated milliseconds at the clock's scale now.
inline DWORD WaitMs() {
  const double scale = 1e9 / static_cast<double>(wt::RealDuration(std::chrono::seconds(1)).count());
  return static_cast<DWORD>(static_cast<double>(kWaitReal.count()) * scale);
}

inline bool StartsWith(const Bytes& command, const Bytes& prefix) {
  return command.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), command.begin());
}

inline Bytes ModePacket(uint8_t n) {
  return {0x1D, 0x1A, 0x1B, 0x1C, 0x1D, 'M', 'O', 'D', 'E', n};
}

// The dialog's DoModal on a thread of its own; a dialog still up at the end is cancelled.
class ModalDialog {
 public:
  explicit ModalDialog(const WCHAR* printer)
      : dialog_(std::make_unique<CV820UtilityToolDlg>(printer)),
        state_(dialog_->State()),
        info_(dialog_->Info()),
        thread_([this] {
          dialog_->DoModal();
          done_ = true;
        }) {}
  ~ModalDialog() { Close(); }
  ModalDialog(const ModalDialog&) = delete;
  ModalDialog& operator=(const ModalDialog&) = delete;

  // Cancels the dialog and waits until it and its workers have ended. After a failed test
  // the dialog may still be opening, or a box or dialog of its own may be open: those are
  // answered with Cancel (OK where a box has no Cancel). What has not ended within the tests'
  // wait ends the process with the reason, before CTest's limit.
  void Close() {
    if (!thread_.joinable()) return;
    std::atomic<bool> ended{false};
    std::thread waiter([this, &ended] {
      thread_.join();
      dialog_.reset();
      state_->WaitForWorkers();
      ended = true;
    });
    bool cancelled = false;
    auto lastSweep = std::chrono::steady_clock::now();
    const bool closed = wt::WaitUntil(
        [&] {
          if (ended) return true;
          HWND hwnd = state_->dialog;
          if (!cancelled && hwnd) cancelled = PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
          if (std::chrono::steady_clock::now() - lastSweep > std::chrono::milliseconds(300)) {
            CancelWhatIsOpen(hwnd);
            lastSweep = std::chrono::steady_clock::now();
          }
          return false;
        },
        WaitMs());
    if (!closed) {
      std::fprintf(stderr, "The utility dialog or one of its workers did not end.\n");
      std::fflush(stderr);
      std::abort();
    }
    waiter.join();
  }

  UtilityDialogState& State() { return *state_; }
  std::shared_ptr<UtilityDialogState> SharedState() const { return state_; }
  PrinterInfoState& Info() { return *info_; }
  bool Done() const { return done_; }

  // The list rows marked editable, read while the dialog's thread is idle.
  std::vector<int> EditableRows() {
    std::vector<int> rows;
    HWND list = wt::FindControl(state_->dialog, IDC_SUB_ITEM_LIST);
    const int count = wt::ListRowCount(list);
    wt::WaitIdle(list, WaitMs());
    for (int row = 0; row < count; ++row)
      if (dialog_->SubItemList()->IsRowEditable(row)) rows.push_back(row);
    return rows;
  }

 private:
  // The boxes, file dialogs and other windows of the dialog's thread that keep it from ending.
  void CancelWhatIsOpen(HWND dialog) {
    for (const wt::MessageBoxInfo& box : wt::OpenMessageBoxes())
      if (!wt::AnswerMessageBox(box.hwnd, IDCANCEL)) wt::AnswerMessageBox(box.hwnd, IDOK);
    for (const wt::FileDialogInfo& file : wt::OpenFileDialogs()) wt::CancelFileDialog(file.hwnd);
    if (!dialog || !state_->dialogThread) return;
    EnumThreadWindows(
        state_->dialogThread,
        [](HWND window, LPARAM main) -> BOOL {
          if (window != reinterpret_cast<HWND>(main) && IsWindowVisible(window))
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(dialog));
  }

  std::unique_ptr<CV820UtilityToolDlg> dialog_;
  std::shared_ptr<UtilityDialogState> state_;
  std::shared_ptr<PrinterInfoState> info_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace utility_test
