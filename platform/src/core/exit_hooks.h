// Work that must be done when the process ends through ExitProcess or the return from a
// program's entry, which skip static teardown while other threads may still run.
// Internal to winplat.
#pragma once

namespace winplat {

// Adds `hook` to the hooks RunExitHooks calls, last added first. Safe from any thread.
void AddExitHook(void (*hook)());

// Calls every hook once; later calls do nothing.
void RunExitHooks();

}  // namespace winplat
