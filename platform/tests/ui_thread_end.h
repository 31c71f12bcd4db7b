// The end of a thread that a test runs a modal window on (a dialog, a property sheet, a message
// box), bounded: a window the test has left up, because an assertion failed half-way or a
// fault keeps it open, is cancelled, so that the test fails instead of hanging.
#pragma once

#include <windows.h>

#include <functional>
#include <thread>

namespace ui_thread_end {

// Waits until `ended` holds, then joins `thread`. A window still up after the test API's bound
// (a second once the test has failed) is a failure: the thread's message boxes are answered
// and its windows cancelled and closed, round by round, until it ends. A thread that will not
// end is left to the end of the process.
void Join(std::thread& thread, DWORD threadId, const std::function<bool()>& ended);

}  // namespace ui_thread_end
