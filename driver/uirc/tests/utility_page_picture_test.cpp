// The pages of TLV820RC.dll as a user sees them, saved as pictures: the Utility page with its
// firmware-update button drawn from the library's icons the way the page draws them, and a
// document page with its banner.
#include "control_rects.h"
#include "ui_resource_ids.h"
#include "utility_page_ids.h"

#include <windows.h>
#include <wide_string.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/pictures.h>
#include <winplat_testing/windows.h>

#include "unique_handle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

struct PageState {
  HICON icon = nullptr;
};

// Draws the firmware-update button with the icon named by lParam, 256 x 256 scaled to the
// button.
INT_PTR CALLBACK IconPage(HWND page, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      HINSTANCE library = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(page, GWLP_HINSTANCE));
      auto* state = new PageState;
      state->icon = static_cast<HICON>(
          LoadImageW(library, MAKEINTRESOURCEW(lParam), IMAGE_ICON, 256, 256, LR_DEFAULTCOLOR));
      SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      auto* state = reinterpret_cast<PageState*>(GetWindowLongPtrW(page, DWLP_USER));
      if (item->CtlID == IDC_FIRMWARE_UPDATE && state->icon)
        DrawIconEx(item->hDC, item->rcItem.left, item->rcItem.top, state->icon,
                   item->rcItem.right - item->rcItem.left, item->rcItem.bottom - item->rcItem.top,
                   0, nullptr, DI_NORMAL);
      return TRUE;
    }
    case WM_CLOSE:
      EndDialog(page, 0);
      return TRUE;
    case WM_DESTROY: {
      auto* state = reinterpret_cast<PageState*>(GetWindowLongPtrW(page, DWLP_USER));
      if (state && state->icon) DestroyIcon(state->icon);
      delete state;
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// Pixels of the rectangle (dialog client coordinates) whose green stands out: the icon's
// download badge.
int GreenPixels(HDC dc, const RECT& r) {
  int green = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      if (c != CLR_INVALID && GetGValue(c) > GetRValue(c) + 60 && GetGValue(c) > GetBValue(c) + 40)
        ++green;
    }
  return green;
}

// A template of the library shown modally on a thread of its own until WM_CLOSE.
class PageRun {
 public:
  PageRun(HMODULE library, int id, DLGPROC proc, LPARAM param)
      : thread_([=, this] {
          result_ = DialogBoxParamW(library, MAKEINTRESOURCEW(id), nullptr, proc, param);
        }) {}
  ~PageRun() { Close(); }
  HWND Wait(const WideString& title) {
    page_ = winplat::testing::WaitForWindow(title);
    return page_ && winplat::testing::WaitIdle(page_) ? page_ : nullptr;
  }
  INT_PTR Close() {
    if (page_) PostMessageW(page_, WM_CLOSE, 0, 0);
    page_ = nullptr;
    if (thread_.joinable()) thread_.join();
    return result_.load();
  }

 private:
  std::atomic<INT_PTR> result_{-2};
  HWND page_ = nullptr;
  std::thread thread_;
};

void SavePicture(HWND window, const std::string& name) {
  const auto path = winplat::testing::TestPicturePath(name);
  if (!winplat::testing::SaveWindowPng(window, path.string())) {
    ADD_FAILURE() << name << " not saved";
    return;
  }
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

INT_PTR CALLBACK ClosingPage(HWND page, UINT message, WPARAM, LPARAM) {
  if (message == WM_CLOSE) {
    EndDialog(page, 0);
    return TRUE;
  }
  return message == WM_INITDIALOG;
}

class UtilityPagePicture : public ::testing::TestWithParam<int> {
 protected:
  winplat::testing::ScopedMachine machine_;
};

TEST_P(UtilityPagePicture, ShowsTheIconOnTheButton) {
  const UniqueModule library(LoadLibraryW(TEXT("TLV820RC.dll")));
  ASSERT_TRUE(library);
  const int icon = GetParam();
  PageRun run(library.Get(), IDD_UTILITY_PAGE, IconPage, icon);
  HWND page = run.Wait(TEXT("Utility"));
  ASSERT_NE(page, nullptr);
  SavePicture(page, "utility_page_" + std::to_string(icon) + ".png");

  // The badge is green on the normal and pressed icons and grey when the update is not
  // offered.
  HDC dc = GetDC(page);
  const int green = GreenPixels(dc, RectInDialog(GetDlgItem(page, IDC_FIRMWARE_UPDATE)));
  ReleaseDC(page, dc);
  if (icon == IDI_FIRMWARE_NETWORK)
    EXPECT_EQ(green, 0);
  else
    EXPECT_GT(green, 200);
  EXPECT_EQ(run.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Icons, UtilityPagePicture,
                         ::testing::Values(IDI_FIRMWARE_NORMAL, IDI_FIRMWARE_PRESSED,
                                           IDI_FIRMWARE_NETWORK),
                         [](const ::testing::TestParamInfo<int>& row) {
                           switch (row.param) {
                             case IDI_FIRMWARE_NORMAL: return std::string("Normal");
                             case IDI_FIRMWARE_PRESSED: return std::string("Pressed");
                             default: return std::string("Network");
                           }
                         });

TEST(DocumentPagePicture, ShowsTheBannerDownItsLeftSide) {
  winplat::testing::ScopedMachine machine;
  const UniqueModule library(LoadLibraryW(TEXT("TLV820RC.dll")));
  ASSERT_TRUE(library);
  PageRun run(library.Get(), IDD_MAINTENANCE_PAGE, ClosingPage, 0);
  HWND page = run.Wait(TEXT("Maintenance"));
  ASSERT_NE(page, nullptr);
  SavePicture(page, "maintenance_page_placeholder.png");

  // Blue down the banner's edge, the page's own face beside it.
  HDC dc = GetDC(page);
  RECT client;
  GetClientRect(page, &client);
  for (int y = 4; y < client.bottom; y += 40) {
    SCOPED_TRACE(y);
    const COLORREF c = GetPixel(dc, 2, y);
    EXPECT_GT(GetBValue(c), GetRValue(c) + 40);
  }
  const COLORREF face = GetPixel(dc, 300, client.bottom / 2);
  EXPECT_EQ(GetRValue(face), GetBValue(face));
  ReleaseDC(page, dc);
  EXPECT_EQ(run.Close(), 0);
}

}  // namespace
