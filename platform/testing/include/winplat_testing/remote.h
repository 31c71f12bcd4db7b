// The test API across processes: every act and read of the test API runs in the process that
// owns the window it is given, so a test drives a separate program of the machine as it
// drives its own windows.
//
// One mechanism: the work of a test-API call is a named operation of libwinplat (the
// `agent::Operation`s of platform/src/user/agent_ops*.cpp, "test.*"), and the test-API
// function routes by the window's process: its own process runs the operation directly,
// another process has its window agent run it (over the agent's socket beside the machine's
// window registry; same user or root only). Arguments and results are values the agent's
// wire knows: integers, bool, HWND, POINT, std::u16string, std::string, std::vector of those,
// and structs with Put/Get overloads (see user/agent_wire.h, user/agent_ops.h).
//
// Making a further test-API function remote takes two steps:
//  1. Move its in-process body into libwinplat as an operation, e.g. in
//     platform/src/controls/treeview_ops.cpp (any libwinplat file):
//       #include "user/agent.h"
//       static const winplat::user::agent::Operation kSelectTreeItem(
//           "trees.select", +[](HWND tree, std::u16string text) {
//             ... the body, calling winplat::user::local::Click/ClickAt/WaitIdle/... ...
//             return found;
//           });
//  2. Make the test-API function route to it:
//       bool SelectTreeItem(HWND tree, const std::u16string& text) {
//         return remote::Run<bool>(tree, "trees.select", tree, text);
//       }
// A failed call (the process ended, refused us, or the operation is unknown) gives R{}.
//
// For the fixtures of winplat_testing, which see platform/src; tests that include it add
// platform/src to their include path.
#pragma once

#include "user/agent.h"
#include "winplat_testing/dialogs.h"

#include <windows.h>

#include <vector>

namespace winplat::testing::remote {

// The process of a window (handles carry it); this process's id for null.
DWORD ProcessOf(HWND hwnd);

// Runs operation `op` in process `processId` and returns its result, R{} on failure.
template <class R, class... A>
R RunIn(DWORD processId, const char* op, const A&... args) {
  R result{};
  user::agent::Call(processId, op, &result, args...);
  return result;
}

// Runs operation `op` in the process that owns `target`.
template <class R, class... A>
R Run(HWND target, const char* op, const A&... args) {
  return RunIn<R>(ProcessOf(target), op, args...);
}

// The other processes of the machine that list windows, by id.
std::vector<DWORD> OtherProcesses();
// The process of a thread that owns a listed window (this process when none lists it).
DWORD ProcessOfThread(DWORD threadId);
// Where keys go: the process of the machine's foreground window (this one when it has it).
DWORD KeyboardProcess();
// Where a press at a screen point goes: this process when one of its windows is there, else
// the foreground window's process or another whose window is there.
DWORD PointerProcess(POINT screen);

// The message boxes open in one process of the machine, the oldest first.
std::vector<MessageBoxInfo> OpenMessageBoxesOf(DWORD processId);

}  // namespace winplat::testing::remote
