// The status text and colours of a status window and the rows of its job list, as the user
// sees them.
#include "status_window_fixture.h"

#include <winspool.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <wide_string.h>

namespace {

using namespace status_window_testing;

constexpr COLORREF kYellow = 0x63E3E1;
constexpr COLORREF kLightBlue = 0xEABC26;

// The picture that showed the wanted colour is kept as `keepAs` when that is given.
bool WaitForBackground(HWND window, const std::function<bool(COLORREF)>& wanted,
                       DWORD timeoutMs = LongWaitMs(), const std::string& keepAs = {}) {
  return WaitFor([&] {
    const std::optional<COLORREF> color = StatusBackground(window, keepAs);
    return color && wanted(*color);
  }, timeoutMs);
}

class StatusText : public StatusWindow {
 protected:
  void SetUp() override {
    StatusWindow::SetUp();
    // 45000401 and 45000501 have values that are no text: nothing, and a NUL first.
    std::ofstream(SystemDirectory(machine_) / "TLV820StatusStr.ini", std::ios::binary)
        << "[English]\r\n45000201=The card is jammed.\r\n4d000101=Printing.\r\n"
           "00450004=Padded key.\r\n45000401=\r\n"
        << std::string("45000501=\0Hidden\r\n", 18);
  }
  // The window of the printer opened for job J.
  HWND Open() {
    HWND window = OpenWindow(TEXT("ShowStatus/V820/") + Job(job_) + TEXT("/SN1/1/"));
    return window;
  }
  WideString StatusTextOf(HWND window) { return ControlText(window, 1002); }
  ::testing::AssertionResult WaitForText(HWND window, const WideString& text) {
    if (WaitFor([&] { return StatusTextOf(window) == text; })) return ::testing::AssertionSuccess();
    const WideString shown = StatusTextOf(window);
    return ::testing::AssertionFailure() << "shown: " << std::string(shown.begin(), shown.end());
  }
};

TEST_F(StatusText, AnErrorShowsTheFilesTextAndBlinksOrangeEachSecond) {
  HWND window = Open();
  ASSERT_TRUE(window);
  Send(TEXT("UpdateStatus/V820/") + Job(job_) + TEXT("/0x45000201/0x4D000101/0x57000000/0/"));
  ASSERT_TRUE(WaitForText(window, TEXT("Error Status:\r\n\tThe card is jammed.")));
  HWND list = wt::FindControl(window, IDC_JOB_LIST);
  EXPECT_TRUE(WaitFor([&] { return wt::ListCellText(list, 0, 1) == TEXT("Error"); }));

  ASSERT_TRUE(WaitForBackground(
      window, [](COLORREF c) { return c == kOrange; }, LongWaitMs(), "status_error_orange.png"));
  // It alternates: the normal colour, orange again, the normal colour. (Pictures of the window
  // on the sped-up clock cannot time the phases.)
  ASSERT_TRUE(WaitForBackground(window, [&](COLORREF c) { return c != kOrange; }));
  ASSERT_TRUE(WaitForBackground(window, [&](COLORREF c) { return c == kOrange; }));
  ASSERT_TRUE(WaitForBackground(
      window, [&](COLORREF c) { return c != kOrange; }, LongWaitMs(), "status_error_normal.png"));
  EXPECT_TRUE(WaitForBackground(window, [](COLORREF c) { return c == kOrange; }));

  // No key, or a value that is no text: the code itself.
  for (const WideString code : {TEXT("45000301"), TEXT("45000401"), TEXT("45000501")}) {
    Send(TEXT("UpdateStatus/V820/") + Job(job_) + TEXT("/0x") + code +
         TEXT("/0x4D000101/0x57000000/0/"));
    EXPECT_TRUE(WaitForText(window, TEXT("Error Status:\r\n\tErro code : 0x") + code));
  }
}

// One picture of the window: the ticks just before it was taken and just after, and whether
// its status background was orange.
struct Sample {
  DWORD before = 0;
  DWORD after = 0;
  bool orange = false;
};

// For what the program does within seconds of its own (the blinking's phases and its stop, the
// close's delay, the job list's refresh every 5 s), on a clock four times as fast as real time:
// a picture of the window takes far less than a second of it, reading a job row far less than
// the 5 s between two refreshes, and the program's seconds are a quarter of a real one, which a
// loaded machine does not outlast.
class StatusTextSlowerClock : public StatusText {
 protected:
  wt::ScopedClockScale slowerClock_{4};
};

TEST_F(StatusTextSlowerClock, OrangeComesBackEveryTwoSeconds) {
  HWND window = Open();
  ASSERT_TRUE(window);
  Send(TEXT("UpdateStatus/V820/") + Job(job_) + TEXT("/0x45000201/0x4D000101/0x57000000/0/"));
  // Pictures one after the other until orange has come on three times: the first time the
  // blinking starts, then after each whole cycle.
  std::vector<Sample> samples;
  std::vector<size_t> onsets;  // samples that show orange after one that does not
  ASSERT_TRUE(WaitFor([&] {
    Sample sample;
    sample.before = GetTickCount();
    const std::optional<COLORREF> color = StatusBackground(window);
    sample.after = GetTickCount();
    if (!color) return false;
    sample.orange = *color == kOrange;
    if (sample.orange && !samples.empty() && !samples.back().orange)
      onsets.push_back(samples.size());
    samples.push_back(sample);
    return onsets.size() == 3;
  }));
  ASSERT_GT(onsets[0], 0u);
  // Orange came on after the picture before the first onset began and before the third onset's
  // picture ended; two cycles of a second orange and a second normal lie between. (Load only
  // lengthens the phases; no upper bound would hold.)
  EXPECT_GE(samples[onsets[2]].after - samples[onsets[0] - 1].before, 4000u);
}

TEST_F(StatusText, WarningsAndModuleReportsHaveTheirColours) {
  HWND window = Open();
  ASSERT_TRUE(window);
  Send(TEXT("UpdateStatus/V820/") + Job(job_) + TEXT("/0x45000000/0/0x57000101/0/"));
  ASSERT_TRUE(WaitForText(window, TEXT("Warning Status:\r\n\tWarn code : 0x57000101")));
  EXPECT_TRUE(WaitForBackground(
      window, [](COLORREF c) { return c == kYellow; }, LongWaitMs(), "status_warning.png"));

  Send(TEXT("UpdataBKBoxStatus/V820/18/Encoder ready/"));
  ASSERT_TRUE(WaitForText(
      window, TEXT("Kivo-Link Status:\r\n\tKivo-Link Status Code : 0x0012 -- Encoder ready")));
  EXPECT_TRUE(WaitForBackground(
      window, [](COLORREF c) { return c == kLightBlue; }, LongWaitMs(), "status_module.png"));
  Send(TEXT("UpdataBKBoxStatus/V820/0/Idle/"));
  EXPECT_TRUE(
      WaitForText(window, TEXT("Kivo-Link Status:\r\n\tKivo-Link Status Code : 0000 -- Idle")));
}

TEST_F(StatusText, KeysIgnoreCaseButNotLeadingZeros) {
  HWND window = Open();
  ASSERT_TRUE(window);
  // Main status 0x4D000101 under its lower-case key.
  Send(TEXT("UpdateStatus/V820/") + Job(job_) + TEXT("/0x45000000/0x4D000101/0x57000000/0/"));
  EXPECT_TRUE(WaitForText(window, TEXT("Main Status:\r\n\tPrinting.")));
  Send(TEXT("UpdateStatus/V820/") + Job(job_) + TEXT("/0x00450004/0/0x57000000/0/"));
  EXPECT_TRUE(WaitForText(window, TEXT("Error Status:\r\n\tErro code : 0x450004")));
}

// On the slower clock: the blinking stops within 2 s, which a loaded machine can outlast when
// they pass twenty times as fast.
TEST_F(StatusTextSlowerClock, ClearedReportsEmptyTheTextAndCloseByTheShowFlag) {
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "show flag set" : "show flag clear");
    Send(TEXT("ShowSM/V820/"));
    HWND window = Open();
    ASSERT_TRUE(window);
    if (!shown) Send(TEXT("UnshowSM/V820/"));
    Send(TEXT("UpdateStatus/V820/") + Job(job_) + TEXT("/0x45000201/0/0x57000000/0/"));
    ASSERT_TRUE(WaitForBackground(window, [](COLORREF c) { return c == kOrange; }));
    // The colour between the orange phases is the one blinking returns to.
    COLORREF between = 0;
    ASSERT_TRUE(WaitForBackground(window, [&](COLORREF c) {
      between = c;
      return c != kOrange;
    }));
    // Main status 0x4D000201 adds no text of its own.
    const DWORD sent = GetTickCount();
    Send(TEXT("UpdateStatus/V820/") + Job(job_) + TEXT("/0x45000000/0x4D000201/0x57000000/0/"));
    ASSERT_TRUE(WaitForText(window, TEXT("")));
    const DWORD cleared = GetTickCount();
    if (shown) {
      // Blinking stops within two seconds of the text's clearing and the normal colour returns.
      ASSERT_TRUE(WaitFor([&] { return GetTickCount() - cleared >= 2000; }));
      for (int look = 0; look < 3; ++look)
        EXPECT_EQ(StatusBackground(window).value_or(kOrange), between);
    }
    if (!shown) {
      EXPECT_TRUE(WaitFor([] { return WindowsTitled(kTitle).empty(); }));
      EXPECT_GE(GetTickCount() - sent, 2000u);
    } else {
      const DWORD now = GetTickCount();
      ASSERT_TRUE(WaitFor([&] { return GetTickCount() - now >= 4000; }));
      EXPECT_EQ(WindowsTitled(kTitle), std::vector<HWND>{window});
      PostMessageW(window, WM_CLOSE, 0, 0);
      ASSERT_TRUE(WaitFor([] { return WindowsTitled(kTitle).empty(); }));
    }
  }
}

// On the slower clock: on the fast one the periodic refresh rebuilds the rows more often than a
// loaded machine reads them all, and a read amid a rebuild sees rows half written.
TEST_F(StatusTextSlowerClock, TheJobRowsShowTheSpoolersJobs) {
  struct Case {
    const char* what;
    uint32_t status;
    WideString text;
  } cases[] = {
      {"no bit", 0, TEXT("Waiting...")},
      {"error", JOB_STATUS_ERROR, TEXT("Error")},
      {"error and paper out", JOB_STATUS_ERROR | JOB_STATUS_PAPEROUT, TEXT("Card out")},
      {"printing", JOB_STATUS_PRINTING, TEXT("Printing...")},
      {"printed", JOB_STATUS_PRINTED, TEXT("Print over")},
      {"offline", JOB_STATUS_OFFLINE, TEXT("Outline")},
      {"deleting", JOB_STATUS_DELETING, TEXT("Deleting job...")},
      {"deleted", JOB_STATUS_DELETED, TEXT("Job deleted")},
      {"paused while printing", JOB_STATUS_PAUSED | JOB_STATUS_PRINTING, TEXT("Print pause")},
      {"spooling only", JOB_STATUS_SPOOLING, TEXT("")},
  };
  for (const Case& c : cases)
    wt::QueueJob({.document = U16(c.what), .status = c.status, .pagesPrinted = 2});
  const WideString longName(130, TEXT('n'));
  wt::QueueJob({.document = longName, .user = WideString(70, TEXT('u'))});
  SYSTEMTIME after{};
  GetLocalTime(&after);

  HWND window = Open();
  ASSERT_TRUE(window);
  HWND list = wt::FindControl(window, IDC_JOB_LIST);
  // Rows come with the opening record or the later refresh timer, which fires after the
  // opening record's timer: either way the reports below are handled after it, which would
  // reset the pages.
  ASSERT_TRUE(WaitFor([&] { return wt::ListRowCount(list) > 0; }));
  // Job J is current: it shows the reported pages, not the spooler's.
  Send(TEXT("UpdateStatus/V820/") + Job(job_) + TEXT("/0x45000000/0/0x57000000/0/"));
  Send(TEXT("PageEnd/V820/") + Job(job_) + TEXT("/3/"));
  // Local time as the rows show it; its fixed-width fields compare as texts.
  auto shownTime = [](const SYSTEMTIME& t) {
    char text[64];
    std::snprintf(text, sizeof(text), "%d/%02d/%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return U16(text);
  };
  // Every job was submitted between J's queueing and now.
  const WideString earliest = shownTime(beforeJob_);
  const WideString latest = shownTime(after);
  using Row = std::vector<WideString>;
  std::vector<Row> expected{{TEXT("card.png"), TEXT("Waiting..."), TEXT("user"), TEXT("3")}};
  for (const Case& c : cases) expected.push_back({U16(c.what), c.text, TEXT("user"), TEXT("2")});
  expected.push_back({TEXT(""), TEXT("Waiting..."), WideString(63, TEXT('u')), TEXT("0")});
  // Each row as the user reads it once a rebuild has written it. A rebuild that comes between
  // the reads of a row's cells shows it half written: the row is read again.
  const DWORD deadline = GetTickCount() + 120000;
  auto left = [&] {
    return static_cast<DWORD>(std::max<int64_t>(0, int64_t{deadline} - GetTickCount()));
  };
  EXPECT_TRUE(
      WaitFor([&] { return wt::ListRowCount(list) == static_cast<int>(expected.size()); }, left()))
      << wt::ListRowCount(list) << " rows";
  for (size_t row = 0; row < expected.size(); ++row) {
    Row shown;
    WideString submitted;
    const bool matched = WaitFor(
        [&] {
          shown.clear();
          for (int column = 0; column < 4; ++column)
            shown.push_back(wt::ListCellText(list, static_cast<int>(row), column));
          submitted = wt::ListCellText(list, static_cast<int>(row), 4);
          return shown == expected[row] && submitted.size() == 19 && submitted >= earliest &&
                 submitted <= latest;
        },
        left());
    EXPECT_TRUE(matched) << "row " << row << ", submitted "
                         << std::string(submitted.begin(), submitted.end());
    for (size_t column = 0; column < std::min<size_t>(4, shown.size()); ++column)
      EXPECT_EQ(shown[column], expected[row][column]) << "row " << row << " column " << column;
  }
  EXPECT_TRUE(wt::SaveWindowPng(window, PicturePath("status_job_rows.png").string()));
}

}  // namespace
