/*
 * Waits for a window's thread to end, and if it does not, dismisses the thread's windows in up to
 * ten rounds of at most about a second's wait each.
 */
#include "ui_thread_end.h"

#include <winplat_testing/dialogs.h>
#include <winplat_testing/waits.h>

#include <gtest/gtest.h>

namespace ui_thread_end {

void Join(std::thread& thread, DWORD threadId, const std::function<bool()>& ended) {
  namespace wt = winplat::testing;
  if (!thread.joinable()) return;
  if (!wt::WaitUntil(ended, ::testing::Test::HasFailure() ? 1000 : wt::kTestWaitMs)) {
    ADD_FAILURE() << "a window of the test is still up; it is cancelled";
    for (int round = 0; round < 10 && !ended(); ++round) {
      // A box need not have all three buttons, so they are tried in turn until one is accepted.
      for (const wt::MessageBoxInfo& box : wt::OpenMessageBoxes())
        if (box.threadId == threadId)
          for (int button : {IDCANCEL, IDNO, IDOK})
            if (wt::AnswerMessageBox(box.hwnd, button)) break;
      EnumThreadWindows(
          threadId,
          [](HWND hwnd, LPARAM) -> BOOL {
            PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
            return TRUE;
          },
          0);
      wt::WaitUntil(ended, 1000);
    }
  }
  if (ended()) {
    thread.join();
  } else {
    ADD_FAILURE() << "the window's thread does not end";
    // Destroying a std::thread that is still joinable would terminate the whole test program.
    thread.detach();
  }
}

}  // namespace ui_thread_end
