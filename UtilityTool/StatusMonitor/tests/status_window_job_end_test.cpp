// The end of a job that left an error shown: the window shows the cleared state.
#include "status_window_fixture.h"

#include <winplat_testing/pictures.h>
#include <winspool.h>

#include <optional>
#include <wide_string.h>

namespace {

using namespace status_window_testing;

// Simulated milliseconds: bounds of waits for what the window does within a second or two.
constexpr DWORD kShownWithinMs = 60000;

// A blink phase (1 s) lasts 250 ms here and the blinking's 2 s stop wait 500 ms: pictures
// still tell the phases apart.
class JobEnd : public StatusWindow {
 protected:
  wt::ScopedClockScale scale_{4};

  static ::testing::AssertionResult WaitForText(HWND window, const WideString& text) {
    if (WaitFor([&] { return ControlText(window, 1002) == text; }, kShownWithinMs))
      return ::testing::AssertionSuccess();
    const WideString shown = ControlText(window, 1002);
    return ::testing::AssertionFailure() << "shown: " << std::string(shown.begin(), shown.end());
  }
};

TEST_F(JobEnd, AnErrorShownWhenItsJobEndedIsClearedAndALaterRecordShowsItsOwn) {
  const uint32_t second = wt::QueueJob({.document = TEXT("second.png")});
  HWND window = OpenWindow(TEXT("ShowStatus/V820/") + Job(job_) + TEXT("/SN1/1/"));
  ASSERT_TRUE(window);
  Send(TEXT("UpdateStatus/V820/") + Job(job_) + TEXT("/0x45000201/0x4D000101/0x57000000/0/"));
  ASSERT_TRUE(WaitForText(window, TEXT("Error Status:\r\n\tErro code : 0x45000201")));
  ASSERT_TRUE(WaitFor([&] { return StatusBackground(window) == kOrange; }, kShownWithinMs));
  // The colour between the orange phases is the one the edit returns to.
  COLORREF normal = 0;
  ASSERT_TRUE(WaitFor([&] {
    const std::optional<COLORREF> color = StatusBackground(window);
    if (!color || *color == kOrange) return false;
    normal = *color;
    return true;
  }, kShownWithinMs));

  ASSERT_TRUE(RemoveSpooledJob(job_));
  Send(TEXT("EndPrintJob/V820/") + Job(job_) + TEXT("/"));
  ASSERT_TRUE(WaitForText(window, TEXT("")));
  // The blinking stops within a phase: from a second after, the edit keeps its normal colour
  // for three more phases.
  const DWORD cleared = GetTickCount();
  ASSERT_TRUE(WaitFor([&] { return GetTickCount() - cleared >= 1000; }));
  int looks = 0;
  ASSERT_TRUE(WaitFor([&] {
    EXPECT_EQ(StatusBackground(window).value_or(kOrange), normal) << "look " << looks;
    ++looks;
    return GetTickCount() - cleared >= 4000;
  }));
  EXPECT_TRUE(wt::SaveWindowPng(window, wt::TestPicturePath("status_job_end_cleared.png").string()));
  // The other job keeps the window open; its next report shows its own codes.
  EXPECT_EQ(WindowsTitled(kTitle), std::vector<HWND>{window});
  Send(TEXT("UpdateStatus/V820/") + Job(second) + TEXT("/0x45000000/0x4D000101/0x57000101/0/"));
  EXPECT_TRUE(WaitForText(window, TEXT("Warning Status:\r\n\tWarn code : 0x57000101")));
}

}  // namespace
