// The bound on the window threads that the pipe server runs at once.
#pragma once

#include <windows.h>

#include "critical_section.h"
#include "unique_handle.h"

// The server takes a slot before it starts a window thread, waiting while none is free, so
// that a sender faster than the windows holds its next message in the pipe instead of adding a
// thread. A thread gives its slot back when it ends, or once the window it runs is open: open
// windows are bounded by the spooler's printers, one each.
class WindowThreadSlots {
 public:
  explicit WindowThreadSlots(LONG count);
  WindowThreadSlots(const WindowThreadSlots&) = delete;
  WindowThreadSlots& operator=(const WindowThreadSlots&) = delete;

  // Waits without a limit: every slot taken is given back within a hand-over or an opening.
  void Take();
  void Give();

 private:
  CriticalSection lock_;
  LONG free_;
  // Auto-reset; the server, which alone takes slots, waits for it.
  UniqueEvent given_;
};
