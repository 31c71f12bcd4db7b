// Pixel loops that the thread sanitizer leaves uninstrumented: a check of every byte they read
// or write costs many times the work itself. A function marked PIXEL_KERNEL reports what it
// reads and writes as whole ranges instead (ReportReads, ReportWrites), so races on its buffers
// are still found. Without that sanitizer all of it is nothing.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_read_range(const void* at, unsigned long bytes);
extern "C" void __tsan_write_range(const void* at, unsigned long bytes);
#define PIXEL_KERNEL [[gnu::no_sanitize_thread]]
inline void ReportReads(const void* at, size_t bytes) {
  __tsan_read_range(at, bytes);
}
inline void ReportWrites(const void* at, size_t bytes) {
  __tsan_write_range(at, bytes);
}
#else
#define PIXEL_KERNEL
inline void ReportReads(const void*, size_t) {}
inline void ReportWrites(const void*, size_t) {}
#endif
