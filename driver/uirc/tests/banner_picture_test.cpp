// The banner of TLV820RC.dll's templates as a user sees it: whole, at its own size, on every
// page and dialog that carries it.
#include "ui_resource_ids.h"

#include <windows.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/pictures.h>
#include <winplat_testing/waits.h>
#include <winplat_testing/windows.h>

#include "unique_handle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// A dialog that tells its window to the test and ends on WM_CLOSE.
INT_PTR CALLBACK PlainDialog(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    reinterpret_cast<std::atomic<HWND>*>(lParam)->store(dialog);
    return TRUE;
  }
  if (message == WM_CLOSE) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  return FALSE;
}

// The template shown modally on a thread of its own, as a user sees it, until the end.
class DialogRun {
 public:
  DialogRun(HMODULE library, int templateId)
      : thread_([this, library, templateId] {
          DialogBoxParamW(library, MAKEINTRESOURCEW(templateId), nullptr, PlainDialog,
                          reinterpret_cast<LPARAM>(&dialog_));
          ended_ = true;
        }) {}
  ~DialogRun() {
    winplat::testing::WaitUntil([this] { return dialog_.load() != nullptr || ended_; });
    if (HWND dialog = dialog_.load()) PostMessageW(dialog, WM_CLOSE, 0, 0);
    thread_.join();
  }
  // The dialog once it is shown and painted; null when it did not come.
  HWND Wait() {
    if (!winplat::testing::WaitUntil([this] { return dialog_.load() != nullptr || ended_; }))
      return nullptr;
    HWND dialog = dialog_.load();
    return dialog && winplat::testing::WaitIdle(dialog) ? dialog : nullptr;
  }

 private:
  std::atomic<HWND> dialog_{nullptr};
  std::atomic<bool> ended_{false};
  std::thread thread_;
};

struct BannerCase {
  const char* name;
  int templateId;
};

class BannerPicture : public ::testing::TestWithParam<BannerCase> {
 protected:
  void SetUp() override {
    library_.Reset(LoadLibraryW(TEXT("TLV820RC.dll")));
    ASSERT_TRUE(library_);
  }

  winplat::testing::ScopedMachine machine_;
  UniqueModule library_;
};

TEST_P(BannerPicture, ShowsTheWholeBannerAtItsOwnSize) {
  const BannerCase& c = GetParam();
  DialogRun run(library_.Get(), c.templateId);
  HWND dialog = run.Wait();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(winplat::testing::SaveWindowPng(
      dialog,
      winplat::testing::TestPicturePath(std::string("banner_") + c.name + ".png").string()));

  auto* bitmap = static_cast<HBITMAP>(LoadImageW(library_.Get(), MAKEINTRESOURCEW(IDB_PAGE_BANNER),
                                                 IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  ASSERT_NE(bitmap, nullptr);
  BITMAP info = {};
  GetObjectW(bitmap, sizeof(info), &info);
  HWND banner = GetDlgItem(dialog, IDC_PAGE_BANNER);
  ASSERT_NE(banner, nullptr);
  RECT r;
  GetWindowRect(banner, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.right - r.left, info.bmWidth);
  EXPECT_EQ(r.bottom - r.top, info.bmHeight);
  RECT client;
  GetClientRect(dialog, &client);
  EXPECT_GE(r.left, 0);
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.right, client.right);
  EXPECT_LE(r.bottom, client.bottom);

  // What the dialog shows there is the bitmap, corner to corner.
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(memory, bitmap);
  HDC dc = GetDC(dialog);
  int samples = 0, same = 0;
  for (LONG y = 0; y < info.bmHeight; y += 7)
    for (LONG x = 0; x < info.bmWidth; x += 7, ++samples)
      same += GetPixel(dc, r.left + x, r.top + y) == GetPixel(memory, x, y);
  ReleaseDC(dialog, dc);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
  EXPECT_EQ(same, samples);
}

INSTANTIATE_TEST_SUITE_P(Templates, BannerPicture,
                         ::testing::Values(BannerCase{"CardRibbonPage", IDD_CARD_RIBBON_PAGE},
                                           BannerCase{"GraphicsPage", IDD_GRAPHICS_PAGE},
                                           BannerCase{"GraphicsBackPage", IDD_GRAPHICS_BACK_PAGE},
                                           BannerCase{"MaintenancePage", IDD_MAINTENANCE_PAGE},
                                           BannerCase{"PrintTestDialog", IDD_PRINT_TEST}),
                         [](const ::testing::TestParamInfo<BannerCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
