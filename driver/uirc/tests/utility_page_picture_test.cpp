// The Utility page of TLV820RC.dll as a user sees it, its firmware-update button drawn with
// the library's icons the way the page draws them, saved as a picture.
#include "ui_resource_ids.h"

#include <windows.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/windows.h>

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
      state->icon = static_cast<HICON>(LoadImageW(library, MAKEINTRESOURCEW(lParam), IMAGE_ICON,
                                                  256, 256, LR_DEFAULTCOLOR));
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

RECT RectInDialog(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

class UtilityPagePicture : public ::testing::TestWithParam<int> {
 protected:
  winplat::testing::ScopedMachine machine_;
};

TEST_P(UtilityPagePicture, ShowsTheIconOnTheButton) {
  HMODULE library = LoadLibraryW(u"TLV820RC.dll");
  ASSERT_NE(library, nullptr);
  const int icon = GetParam();
  std::atomic<INT_PTR> result{-2};
  std::thread run([&] {
    result = DialogBoxParamW(library, MAKEINTRESOURCEW(IDD_UTILITY_PAGE), nullptr, IconPage,
                             icon);
  });
  HWND page = winplat::testing::WaitForWindow(u"Utility");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(winplat::testing::WaitIdle(page));

  const std::string name = "utility_page_" + std::to_string(icon) + ".png";
  const auto path = std::filesystem::path(::testing::TempDir()) / name;
  EXPECT_TRUE(winplat::testing::SaveWindowPng(page, path.string()));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  if (const char* keep = std::getenv("V820_KEEP_PNG"))
    std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                               std::filesystem::copy_options::overwrite_existing);

  // The badge is green on the normal and pressed icons and grey when the update is not
  // offered.
  HDC dc = GetDC(page);
  const int green = GreenPixels(dc, RectInDialog(GetDlgItem(page, IDC_FIRMWARE_UPDATE)));
  ReleaseDC(page, dc);
  if (icon == IDI_FIRMWARE_NETWORK)
    EXPECT_EQ(green, 0);
  else
    EXPECT_GT(green, 200);

  PostMessageW(page, WM_CLOSE, 0, 0);
  run.join();
  EXPECT_EQ(result.load(), 0);
  FreeLibrary(library);
}

INSTANTIATE_TEST_SUITE_P(Icons, UtilityPagePicture,
                         ::testing::Values(IDI_FIRMWARE_NORMAL, IDI_FIRMWARE_PRESSED,
                                           IDI_FIRMWARE_NETWORK));

}  // namespace
