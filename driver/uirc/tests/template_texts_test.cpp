// The templates of TLV820RC.dll with their own texts, measured in the dialog font: every label,
// button and box shows its whole text.
#include "ui_resource_ids.h"

#include <windows.h>
#include <winplat_testing/machine.h>

#include "unique_handle.h"

#include <gtest/gtest.h>

#include "text_fit.h"

namespace {

INT_PTR CALLBACK PlainDialog(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

class TemplateTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    library_.Reset(LoadLibraryW(TEXT("TLV820RC.dll")));
    ASSERT_TRUE(library_);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = TEXT("TemplateTextsOwner");
    RegisterClassW(&wc);
    // The child templates (sheet pages) need a parent.
    owner_ = CreateWindowExW(0, wc.lpszClassName, TEXT(""), WS_POPUP, 0, 0, 800, 800, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
  }
  void TearDown() override {
    if (owner_) DestroyWindow(owner_);
    UnregisterClassW(TEXT("TemplateTextsOwner"), nullptr);
  }

  winplat::testing::ScopedMachine machine_;
  UniqueModule library_;
  HWND owner_ = nullptr;
};

TEST_F(TemplateTexts, EveryTextFitsItsControl) {
  for (int id :
       {IDD_CARD_RIBBON_PAGE, IDD_GRAPHICS_PAGE, IDD_MAINTENANCE_PAGE, IDD_UTILITY_PAGE,
        IDD_PRINT_TEST, IDD_SYSTEM_INFO, IDD_UNIT_DIALOG, IDD_CARD_SIZE_EDITOR, IDD_BLACK_DETAIL,
        IDD_HALFTONE, IDD_RESOLUTION_DIALOG, IDD_PROTECTED_AREA_DIALOG, IDD_LAYER_PAGE}) {
    SCOPED_TRACE(id);
    HWND dialog = CreateDialogParamW(library_.Get(), MAKEINTRESOURCEW(id), owner_, PlainDialog, 0);
    ASSERT_NE(dialog, nullptr);
    // Hidden controls too: the pages show some of them.
    for (const text_fit::Fault& f : text_fit::FaultsOf(dialog, false))
      ADD_FAILURE() << text_fit::Describe(f);
    DestroyWindow(dialog);
  }
}

}  // namespace
