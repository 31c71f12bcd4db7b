// Work split into parts over the process's thread pool. Internal to winplat.
#pragma once

#include <winplat/types.h>

#include <functional>

namespace winplat {

// Runs run(0) .. run(count - 1), each once, on the calling thread and the pool's threads, and
// returns when all have returned. `run` must not throw.
void RunParts(DWORD count, const std::function<void(DWORD part)>& run);

}  // namespace winplat
