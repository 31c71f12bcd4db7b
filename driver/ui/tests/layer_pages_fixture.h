// The fixture of the layer page tests: the resource library loaded by name, a sheet context on
// default settings, the sheet shown on a thread of its own, and what a user does and reads.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <wide_string.h>
#include <prsht.h>
#include <winplat_testing/dialogs.h>
#include <winplat_testing/file_dialogs.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/sheets.h>
#include <winplat_testing/spooler.h>
#include <winplat_testing/windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "graphics_dialogs.h"
#include "layer_page.h"
#include "private_devmode.h"
#include "ribbon_type.h"
#include "sheet_context.h"
#include "dialog_test_helpers.h"
#include "ui_module.h"
#include "unique_handle.h"

namespace layer_test {

namespace wt = winplat::testing;
using dialog_test::SavePicture;
using dialog_test::WriteMachineFile;
using namespace layer_page;

inline constexpr int kYmck = static_cast<int>(RibbonType::YMCK);
inline constexpr int kYmckh = static_cast<int>(RibbonType::YMCKH);
inline constexpr int kYmcfk = static_cast<int>(RibbonType::YMCFK);
inline constexpr int kYmcki = static_cast<int>(RibbonType::YMCKI);
inline constexpr int kYmckiki = static_cast<int>(RibbonType::YMCKIKI);
inline constexpr int kYmcs = static_cast<int>(RibbonType::YMCS);
inline constexpr int kYmcsk = static_cast<int>(RibbonType::YMCSK);
inline constexpr int kYmcks = static_cast<int>(RibbonType::YMCKS);
inline constexpr int kYmcksi = static_cast<int>(RibbonType::YMCKSI);
inline constexpr int kWhite = static_cast<int>(RibbonType::White);

// A bottom-up BMP whose pixels are black on the right half and white on the left.
inline std::vector<BYTE> HalfBlackBmp(LONG width, LONG height, WORD bits) {
  const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  const DWORD colours = bits == 1 ? 2 : 0;
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + colours * 4;
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = bits;
  info.biClrUsed = colours;
  std::vector<BYTE> bytes(file.bfOffBits + stride * static_cast<size_t>(height));
  file.bfSize = static_cast<DWORD>(bytes.size());
  std::memcpy(bytes.data(), &file, sizeof(file));
  std::memcpy(bytes.data() + sizeof(file), &info, sizeof(info));
  if (colours) {
    const BYTE palette[8] = {0, 0, 0, 0, 255, 255, 255, 0};  // 0 black, 1 white
    std::memcpy(bytes.data() + sizeof(file) + sizeof(info), palette, sizeof(palette));
  }
  for (LONG y = 0; y < height; ++y) {
    BYTE* row = bytes.data() + file.bfOffBits + stride * static_cast<size_t>(y);
    for (LONG x = 0; x < width / 2; ++x) {
      if (bits == 1) {
        row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      } else {
        std::memset(row + x * (bits / 8), 255, bits / 8);
      }
    }
  }
  return bytes;
}

// The sheet shown modally on a thread of its own, as the Graphics page shows it.
class SheetRun {
 public:
  SheetRun(PageParam* param, bool hLayerOnly = false)
      : thread_([=, this] {
          result_ =
              hLayerOnly ? ShowHLayerSheet(param, nullptr) : ShowWatermarksSheet(param, nullptr);
        }) {}
  ~SheetRun() { Join(); }
  HWND Wait(const WideString& caption = TEXT("Watermarks Setting")) {
    return wt::WaitForSheet(caption);
  }
  int Join() {
    if (thread_.joinable()) thread_.join();
    return result_.load();
  }

 private:
  std::atomic<int> result_{-2};
  std::thread thread_;
};

class LayerPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wt::AddPrinter({});
    ResourceLibrary = LoadLibraryW(TEXT("TLV820RC.dll"));
    ASSERT_NE(ResourceLibrary, nullptr);
    ASSERT_EQ(SetPrivateDevmodeDefaults(nullptr, privateDm_.get()), S_OK);
    privateDm_->Ribbon = static_cast<SHORT>(kYmckh);
    publicDm_.dmSize = sizeof(DEVMODEW);
    lstrcpyW(publicDm_.dmDeviceName, TEXT("V820"));
    publicDm_.dmDuplex = DMDUP_SIMPLEX;
    context_.PrivateDm = privateDm_.get();
    context_.PublicDm = &publicDm_;
    context_.ActivePage = 2;  // the "Graphics" page: the front block, single-sided
  }
  void TearDown() override { UniqueModule::CloseHeld(ResourceLibrary); }

  LayerSettings& Front(int index) { return privateDm_->FrontSide.Layers[index]; }

  // Opens the sheet; the first page's window (null when it did not show).
  HWND Open(SheetRun& run, const WideString& caption = TEXT("Watermarks Setting")) {
    sheet_ = run.Wait(caption);
    if (!sheet_) return nullptr;
    return wt::ReadSheet(sheet_).currentPage;
  }
  HWND SwitchTo(int index) {
    if (!wt::SwitchSheetTab(sheet_, index)) return nullptr;
    return wt::ReadSheet(sheet_).currentPage;
  }
  void Press(wt::SheetButton button) { EXPECT_TRUE(wt::PressSheetButton(sheet_, button)); }

  wt::ScopedMachine machine_;
  std::unique_ptr<PrivateDevmode> privateDm_ = std::make_unique<PrivateDevmode>();
  DEVMODEW publicDm_ = {};
  SheetContext context_ = {};
  HWND sheet_ = nullptr;
};

inline WideString Text(HWND page, int id) {
  return wt::ReadControl(GetDlgItem(page, id)).text;
}
inline bool Enabled(HWND page, int id) {
  return wt::ReadControl(GetDlgItem(page, id)).enabled;
}
inline int Selection(HWND page, int id) {
  return wt::ReadControl(GetDlgItem(page, id)).selection;
}

// Replaces an edit's text as a user does: a click into it, everything selected, typed over.
inline void TypeInto(HWND page, int id, const WideString& text) {
  HWND edit = GetDlgItem(page, id);
  wt::Click(edit);
  // Once the click is handled: a message sent sooner overtakes the queued input.
  wt::WaitIdle(page);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  wt::TypeText(text);
  wt::WaitIdle(page);
}

// Selects a list entry as the list tells the page.
inline void Choose(HWND page, int id, int index) {
  HWND list = GetDlgItem(page, id);
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  wt::WaitIdle(page);
}

// The colour at the centre of the preview, at (fx, fy) of its width and height.
inline COLORREF PreviewPixel(HWND page, double fx = 0.5, double fy = 0.5) {
  HWND preview = GetDlgItem(page, kPreview);
  RECT r = {};
  GetClientRect(preview, &r);
  HDC dc = GetDC(preview);
  const COLORREF colour =
      GetPixel(dc, static_cast<int>(r.right * fx), static_cast<int>(r.bottom * fy));
  ReleaseDC(preview, dc);
  return colour;
}

}  // namespace layer_test
