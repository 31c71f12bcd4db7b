// Row kernels: loops over rows of pixels that the thread sanitizer leaves uninstrumented, as a
// check of every byte they read or write costs many times the work itself. A function marked
// ROW_KERNEL reports what it touches as whole ranges instead, on the thread that runs it:
// ReportReads for what it reads, ReportWrites for what it writes. Contract: the ranges a kernel
// reports cover every byte it touches; a race on a byte outside them goes unseen. Without the
// thread sanitizer all of it is nothing.
#pragma once

#include <cstddef>

// gcc defines __SANITIZE_THREAD__; clang answers __has_feature, which gcc 12 does not have.
#if defined(__SANITIZE_THREAD__)
#define KERNEL_RANGES_TSAN
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KERNEL_RANGES_TSAN
#endif
#endif

#if defined(KERNEL_RANGES_TSAN)
extern "C" void __tsan_read_range(const void* at, unsigned long bytes);
extern "C" void __tsan_write_range(const void* at, unsigned long bytes);
#define ROW_KERNEL [[gnu::no_sanitize_thread]]
inline void ReportReads(const void* at, size_t bytes) {
  __tsan_read_range(at, bytes);
}
inline void ReportWrites(const void* at, size_t bytes) {
  __tsan_write_range(at, bytes);
}
#else
#define ROW_KERNEL
inline void ReportReads(const void*, size_t) {}
inline void ReportWrites(const void*, size_t) {}
#endif
