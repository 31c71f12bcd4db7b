// The status window's layout as a user sees it: the job list shows its five columns whole,
// also with more jobs than rows, and the window's controls lie side by side within it.
#include "status_window_fixture.h"

#include <winplat_testing/pictures.h>

#include <numeric>
#include <optional>
#include <string>
#include <vector>
#include <wide_string.h>

namespace {

using namespace status_window_testing;

constexpr int kControls[] = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010};

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST_F(StatusWindow, TheJobListShowsEveryColumnBesideItsScrollBar) {
  // With the fixture's job, more jobs than the list has rows: the list shows its vertical bar.
  for (int i = 2; i <= 8; ++i) {
    const std::string name = "card-" + std::to_string(i) + ".png";
    wt::QueueJob({.document = WideString(name.begin(), name.end())});
  }
  const std::string jobId = std::to_string(job_);
  HWND window = OpenWindow(TEXT("ShowStatus/V820/") + WideString(jobId.begin(), jobId.end()) +
                           TEXT("/SN123/16/"));
  ASSERT_TRUE(window);
  HWND list = wt::FindControl(window, IDC_JOB_LIST);
  const std::optional<RECT> listRect = wt::WindowRectOf(list);
  ASSERT_TRUE(listRect);
  // The header spans the list's client area, which the vertical bar narrows once the rows
  // are in (the monitor rebuilds the rows now and then: the list is looked at when they are).
  RECT header{};
  ASSERT_TRUE(WaitFor([&] {
    header = wt::ListHeaderRect(list);
    return wt::ListRowCount(list) == 8 &&
           header.right - header.left <=
               listRect->right - listRect->left - GetSystemMetrics(SM_CXVSCROLL);
  })) << "the list shows its eight jobs beside a vertical bar";
  EXPECT_TRUE(wt::SaveWindowPng(window, wt::TestPicturePath("status_window_jobs.png").string()));
  const std::vector<int> widths = wt::ListColumnWidths(list);
  ASSERT_EQ(widths.size(), 5u);
  EXPECT_LE(std::accumulate(widths.begin(), widths.end(), 0), header.right - header.left);

  // Every control inside the window, none over another.
  const std::optional<RECT> frame = wt::WindowRectOf(window);
  ASSERT_TRUE(frame);
  std::vector<RECT> rects;
  for (int id : kControls) {
    const std::optional<RECT> r = wt::WindowRectOf(wt::FindControl(window, id));
    ASSERT_TRUE(r) << id;
    EXPECT_TRUE(r->left >= frame->left && r->right <= frame->right && r->top >= frame->top &&
                r->bottom <= frame->bottom)
        << id;
    rects.push_back(*r);
  }
  for (size_t a = 0; a < rects.size(); ++a)
    for (size_t b = a + 1; b < rects.size(); ++b)
      EXPECT_FALSE(Overlap(rects[a], rects[b])) << kControls[a] << " and " << kControls[b];
  RECT workArea{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0));
  EXPECT_GE(frame->left, workArea.left) << "the window fits the screen";
}

}  // namespace
