// Conversions between universal and local time in the host's zone.
#include <winplat/errors.h>
#include <winplat/kernel.h>

#include <time.h>

#include <cstdint>

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochSeconds = 11'644'473'600;

uint64_t Ticks(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The host's offset east of UTC, in seconds, at the given moment; TZ re-read.
long OffsetAt(time_t moment) {
  ::tzset();
  struct tm parts{};
  ::localtime_r(&moment, &parts);
  return parts.tm_gmtoff;
}

}  // namespace

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime) {
  int64_t ticks = static_cast<int64_t>(Ticks(*fileTime));
  int64_t shift = static_cast<int64_t>(OffsetAt(::time(nullptr))) * kTicksPerSecond;
  if (ticks < 0 || (shift > 0 && ticks > INT64_MAX - shift) || ticks + shift < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto local = static_cast<uint64_t>(ticks + shift);
  localFileTime->dwLowDateTime = static_cast<DWORD>(local);
  localFileTime->dwHighDateTime = static_cast<DWORD>(local >> 32);
  return TRUE;
}

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* timeZone,
                                     const SYSTEMTIME* universalTime, LPSYSTEMTIME localTime) {
  if (timeZone != nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  FILETIME universal;
  if (!SystemTimeToFileTime(universalTime, &universal)) return FALSE;
  int64_t ticks = static_cast<int64_t>(Ticks(universal));
  auto moment = static_cast<time_t>(ticks / kTicksPerSecond - kUnixEpochSeconds);
  int64_t local = ticks + static_cast<int64_t>(OffsetAt(moment)) * kTicksPerSecond;
  if (local < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FILETIME shifted{static_cast<DWORD>(local), static_cast<DWORD>(static_cast<uint64_t>(local) >> 32)};
  return FileTimeToSystemTime(&shifted, localTime);
}
