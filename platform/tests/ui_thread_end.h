// The end of a thread that a test runs a modal window on (a dialog, a property sheet, a message
// box), bounded: a window the test has left up, because an assertion failed half-way or a
// fault keeps it open, is cancelled, so that the test fails instead of hanging.
#pragma once

#include <windows.h>

#include <winplat_testing/dialogs.h>
#include <winplat_testing/waits.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace ui_thread_end {

// Waits until `ended` holds, then joins `thread`. A window still up after the test API's bound
// (a second once the test has failed) is a failure: the thread's message boxes are answered
// and its windows cancelled and closed, round by round, until it ends. A thread that will not
// end is left to the end of the process.
inline void Join(std::thread& thread, DWORD threadId, const std::function<bool()>& ended) {
  namespace wt = winplat::testing;
  if (!thread.joinable()) return;
  if (!wt::WaitUntil(ended, ::testing::Test::HasFailure() ? 1000 : wt::kTestWaitMs)) {
    ADD_FAILURE() << "a window of the test is still up; it is cancelled";
    for (int round = 0; round < 10 && !ended(); ++round) {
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
    thread.detach();
  }
}

}  // namespace ui_thread_end
