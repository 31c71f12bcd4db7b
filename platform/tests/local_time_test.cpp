#include <windows.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <string>

namespace {

// Sets TZ for one test and puts the old value back.
class ScopedZone {
 public:
  explicit ScopedZone(const char* zone) {
    if (const char* old = ::getenv("TZ")) old_ = old, had_ = true;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedZone() {
    if (had_) ::setenv("TZ", old_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

struct ZoneCase {
  const char* zone;
  SYSTEMTIME universal;
  SYSTEMTIME local;
};

// POSIX zone rules, so that no zone database is needed: Central Europe (+1, summer +2 from the
// last Sunday of March 01:00 UTC) and the US east coast (-5, summer -4 from the second Sunday
// of March).
const ZoneCase kZoneCases[] = {
    {"CET-1CEST,M3.5.0,M10.5.0/3", {2024, 1, 1, 15, 12, 30, 5, 250}, {2024, 1, 1, 15, 13, 30, 5, 250}},
    {"CET-1CEST,M3.5.0,M10.5.0/3", {2024, 7, 1, 1, 12, 30, 5, 250}, {2024, 7, 1, 1, 14, 30, 5, 250}},
    // One second before and at the change to summer time, 2024-03-31 01:00 UTC.
    {"CET-1CEST,M3.5.0,M10.5.0/3", {2024, 3, 0, 31, 0, 59, 59, 0}, {2024, 3, 0, 31, 1, 59, 59, 0}},
    {"CET-1CEST,M3.5.0,M10.5.0/3", {2024, 3, 0, 31, 1, 0, 0, 0}, {2024, 3, 0, 31, 3, 0, 0, 0}},
    // Across midnight and a year backwards.
    {"EST5EDT,M3.2.0,M11.1.0", {2024, 1, 1, 1, 3, 0, 0, 0}, {2023, 12, 0, 31, 22, 0, 0, 0}},
    {"EST5EDT,M3.2.0,M11.1.0", {2024, 8, 4, 15, 3, 0, 0, 999}, {2024, 8, 3, 14, 23, 0, 0, 999}},
};

TEST(LocalTime, UniversalToLocalFollowsTheZoneInForceAtThatTime) {
  for (const ZoneCase& c : kZoneCases) {
    SCOPED_TRACE(std::string(c.zone) + " month " + std::to_string(c.universal.wMonth) + " hour " +
                 std::to_string(c.universal.wHour));
    ScopedZone zone(c.zone);
    SYSTEMTIME local{};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &c.universal, &local));
    EXPECT_EQ(local.wYear, c.local.wYear);
    EXPECT_EQ(local.wMonth, c.local.wMonth);
    EXPECT_EQ(local.wDay, c.local.wDay);
    EXPECT_EQ(local.wDayOfWeek, c.local.wDayOfWeek);
    EXPECT_EQ(local.wHour, c.local.wHour);
    EXPECT_EQ(local.wMinute, c.local.wMinute);
    EXPECT_EQ(local.wSecond, c.local.wSecond);
    EXPECT_EQ(local.wMilliseconds, c.local.wMilliseconds);
  }
}

TEST(LocalTime, InvalidUniversalTimeOrAGivenZoneFails) {
  ScopedZone zone("UTC0");
  SYSTEMTIME local{};
  SYSTEMTIME badMonth{2024, 13, 0, 1, 0, 0, 0, 0};
  SetLastError(0);
  EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(nullptr, &badMonth, &local));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  SYSTEMTIME fine{2024, 1, 1, 1, 0, 0, 0, 0};
  alignas(8) unsigned char someZone[172]{};
  EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(
      reinterpret_cast<const TIME_ZONE_INFORMATION*>(someZone), &fine, &local));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
}

ULONGLONG Value(const FILETIME& t) {
  return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// Zones without summer time, since the offset applied is the one in force now.
TEST(LocalTime, FileTimeShiftsByTheZonesOffset) {
  struct Case {
    const char* zone;
    LONGLONG offsetSeconds;
  } cases[] = {{"UTC0", 0}, {"JST-9", 9 * 3600}, {"XYZ3:30", -(3 * 3600 + 1800)}};
  SYSTEMTIME when{2024, 3, 0, 31, 1, 0, 0, 0};
  FILETIME universal;
  ASSERT_TRUE(SystemTimeToFileTime(&when, &universal));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    ScopedZone zone(c.zone);
    FILETIME local{};
    ASSERT_TRUE(FileTimeToLocalFileTime(&universal, &local));
    EXPECT_EQ(static_cast<LONGLONG>(Value(local) - Value(universal)), c.offsetSeconds * 10'000'000);
  }
  ScopedZone zone("JST-9");
  FILETIME last{0xFFFFFFFFu, 0x7FFFFFFFu}, out{};
  SetLastError(0);
  EXPECT_FALSE(FileTimeToLocalFileTime(&last, &out));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

}  // namespace
