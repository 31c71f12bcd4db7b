/*
 * Reads the clocks and converts between calendar fields and 64-bit counts of 100 ns ticks. The
 * tick count and the performance counter come from winplat::clock::Now(), the dates from the
 * system's real-time clock. Both conversions go through a tick count relative to 1601, which a
 * FILETIME holds as two 32-bit halves.
 */
#include "kernel/clock.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>

#include <time.h>

#include <chrono>

namespace {

using namespace std::chrono;

// FILETIME counts 100 ns intervals since 1601-01-01 UTC.
using FileTicks = duration<int64_t, std::ratio<1, 10'000'000>>;
constexpr sys_days kFileTimeEpoch = sys_days(year(1601) / January / 1);
// The largest count that the signed 64-bit FileTicks can hold; FileTimeToSystemTime refuses
// greater ones before its cast would turn them negative.
constexpr int64_t kMaxFileTime = INT64_MAX;

// tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1. Nanoseconds are
// cut, not rounded: 999,999,999 gives 999 ms, so a carry into the seconds cannot arise.
void FillSystemTime(const struct tm& parts, long nanoseconds, LPSYSTEMTIME out) {
  out->wYear = static_cast<WORD>(parts.tm_year + 1900);
  out->wMonth = static_cast<WORD>(parts.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
  out->wDay = static_cast<WORD>(parts.tm_mday);
  out->wHour = static_cast<WORD>(parts.tm_hour);
  out->wMinute = static_cast<WORD>(parts.tm_min);
  out->wSecond = static_cast<WORD>(parts.tm_sec);
  out->wMilliseconds = static_cast<WORD>(nanoseconds / 1'000'000);
}

// `split` is localtime_r or gmtime_r. The seconds and the milliseconds come from one clock
// reading, so they belong to the same instant.
void WallClock(LPSYSTEMTIME out, struct tm* (*split)(const time_t*, struct tm*)) {
  struct timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct tm parts{};
  split(&now.tv_sec, &parts);
  FillSystemTime(parts, now.tv_nsec, out);
}

}  // namespace

// Keeps the low 32 bits, so the value wraps to 0 after 2^32 ms, about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

ULONGLONG GetTickCount64() {
  return static_cast<ULONGLONG>(duration_cast<milliseconds>(winplat::clock::Now()).count());
}

// Must count in the unit that QueryPerformanceFrequency reports, 10,000,000 per second: a
// difference of 25,000 is 2.5 ms.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  count->QuadPart = duration_cast<FileTicks>(winplat::clock::Now()).count();
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  frequency->QuadPart = FileTicks::period::den;
  return TRUE;
}

void GetLocalTime(LPSYSTEMTIME time) { WallClock(time, ::localtime_r); }

void GetSystemTime(LPSYSTEMTIME time) { WallClock(time, ::gmtime_r); }

void GetSystemTimeAsFileTime(LPFILETIME time) {
  // In 100 ns units before adding: nanoseconds since 1601 do not fit in 64 bits.
  constexpr FileTicks kUnixEpoch = sys_days(year(1970) / January / 1) - kFileTimeEpoch;
  // The shift from 1970 to 1601 is 134,774 days, or 116,444,736,000,000,000 ticks.
  auto ticks = (duration_cast<FileTicks>(system_clock::now().time_since_epoch()) + kUnixEpoch)
                   .count();
  time->dwLowDateTime = static_cast<DWORD>(ticks);
  time->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime) {
  const SYSTEMTIME& st = *systemTime;
  year_month_day date{year(st.wYear), month(st.wMonth), day(st.wDay)};
  // wDayOfWeek is not checked, since the date alone fixes it. date.ok() refuses days such as 30
  // February, and the year limit keeps the tick count within 63 bits. For example, 1601-01-01
  // 00:00:01 gives 10,000,000 ticks.
  if (st.wYear < 1601 || st.wYear > 30827 || !date.ok() || st.wHour > 23 || st.wMinute > 59 ||
      st.wSecond > 59 || st.wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto ticks = duration_cast<FileTicks>(sys_days(date) - kFileTimeEpoch + hours(st.wHour) +
                                        minutes(st.wMinute) + seconds(st.wSecond) +
                                        milliseconds(st.wMilliseconds))
                   .count();
  fileTime->dwLowDateTime = static_cast<DWORD>(ticks);
  fileTime->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime) {
  uint64_t value = (static_cast<uint64_t>(fileTime->dwHighDateTime) << 32) |
                   fileTime->dwLowDateTime;
  if (value > static_cast<uint64_t>(kMaxFileTime)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto sinceEpoch = FileTicks(static_cast<int64_t>(value));
  // Splits the count into whole days and a time of day, cutting what is below a millisecond. For
  // example, 864,000,015,000 ticks are one day and 1.5 ms, giving 1601-01-02 00:00:00.001.
  auto days = floor<std::chrono::days>(sinceEpoch);
  year_month_day date(kFileTimeEpoch + days);
  hh_mm_ss<milliseconds> clock(duration_cast<milliseconds>(sinceEpoch - days));
  systemTime->wYear = static_cast<WORD>(static_cast<int>(date.year()));
  systemTime->wMonth = static_cast<WORD>(static_cast<unsigned>(date.month()));
  systemTime->wDay = static_cast<WORD>(static_cast<unsigned>(date.day()));
  // c_encoding() counts from Sunday as 0, as wDayOfWeek does; 1601-01-01, a Monday, gives 1.
  systemTime->wDayOfWeek = static_cast<WORD>(weekday(kFileTimeEpoch + days).c_encoding());
  systemTime->wHour = static_cast<WORD>(clock.hours().count());
  systemTime->wMinute = static_cast<WORD>(clock.minutes().count());
  systemTime->wSecond = static_cast<WORD>(clock.seconds().count());
  systemTime->wMilliseconds = static_cast<WORD>(clock.subseconds().count());
  return TRUE;
}
