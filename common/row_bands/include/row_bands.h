// Work on the rows of a page split into bands that run on the process's thread pool.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>

// The bands worth making of `rows` rows of `rowBytes` bytes: one per processor, fewer for a
// small page, at least 1.
DWORD RowBandsFor(LONG rows, size_t rowBytes);

// Runs run(first, end) for the rows first..end-1 of each of `bands` bands of `rows` rows, on
// the calling thread and the pool's, and returns when every band is done. `run` must not throw.
void ForEachRowBand(LONG rows, DWORD bands, const std::function<void(LONG first, LONG end)>& run);
