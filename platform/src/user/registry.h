// The machine's window registry: every process's top-level windows, listed in the machine
// root (`windows/<pid>.list`, beside the process's agent socket `windows/<pid>.sock`), and
// the machine's foreground window (`windows/foreground`). Internal to winplat.
//
// A process lists its windows while it has any (the list is removed when its last one goes,
// and by an exit hook); a reader drops the entries of a process whose agent socket is gone,
// so a process that was killed or crashed leaves nothing listed.
#pragma once

#include <winplat/user.h>

#include <optional>
#include <string>
#include <vector>

namespace winplat::user::window_registry {

struct Entry {
  HWND hwnd = nullptr;
  DWORD processId = 0;
  DWORD threadId = 0;
  std::u16string className;
  std::u16string title;
  bool operator==(const Entry&) const = default;
};

// Rewrites this process's list when its top-level windows, their titles or classes changed
// since the last write; starts the agent with the first window. The user lock not held.
void Update();

// The listed windows of the other processes of the machine whose agents answer, each
// process's in its z-order, the processes in the order of their ids.
std::vector<Entry> OtherWindows();
// The listed window of another process, if its agent answers.
std::optional<Entry> Find(HWND hwnd);

// The machine's foreground window as last recorded, and recording it.
HWND RecordedForeground();
void RecordForeground(HWND hwnd);

// Compares as FindWindowW does: without regard to case.
bool SameText(std::u16string_view a, std::u16string_view b);

}  // namespace winplat::user::window_registry
