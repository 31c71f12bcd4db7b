// The fixture of the tests of a page with icon buttons, alone in a property sheet of the test's
// own: the resource library in the driver folder of a fresh machine, the sheet run modally on a
// thread of its own, and the programs the page starts.
#pragma once

#include "fwupdate.h"
#include "sheet_context.h"
#include "ui_module.h"
#include "unique_handle.h"
#include "winplat_testing/built_files.h"
#include "winplat_testing/logon.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/pictures.h"
#include "winplat_testing/sheets.h"
#include "winplat_testing/waits.h"
#include "winplat_testing/windows.h"

#include <prsht.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include <wide_string.h>

namespace icon_page_test {

namespace fs = std::filesystem;

inline constexpr WCHAR kDriverFolder[] = TEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\");

using winplat::testing::WaitUntil;

// A page of the resource library.
struct PageTemplate {
  int id;
  const WCHAR* title;
  DLGPROC proc;
};

// The sheet with `page` alone, run modally on a thread of its own.
class OnePageSheet {
 public:
  OnePageSheet(const PageTemplate& shown, SheetContext* context, const WCHAR* caption,
               DWORD sheetFlags, DWORD waitMs) {
    page_.dwSize = sizeof page_;
    page_.dwFlags = PSP_USETITLE | PSP_HASHELP;
    page_.hInstance = ResourceLibrary;
    page_.pszTemplate = MAKEINTRESOURCEW(shown.id);
    page_.pszTitle = shown.title;
    page_.pfnDlgProc = shown.proc;
    page_.lParam = reinterpret_cast<LPARAM>(context);
    header_.dwSize = sizeof header_;
    header_.dwFlags = PSH_PROPSHEETPAGE | sheetFlags;
    header_.hInstance = ResourceLibrary;
    header_.pszCaption = caption;
    header_.nPages = 1;
    header_.ppsp = &page_;
    thread_ = std::thread([this] { PropertySheetW(&header_); });
    sheet_ = winplat::testing::WaitForSheet(caption, waitMs);
    if (sheet_) page = winplat::testing::ReadSheet(sheet_).currentPage;
  }
  ~OnePageSheet() { Close(); }
  OnePageSheet(const OnePageSheet&) = delete;
  OnePageSheet& operator=(const OnePageSheet&) = delete;

  // Closes the sheet as the user does, with its Cancel button.
  void Close() {
    if (!thread_.joinable()) return;
    if (sheet_ && IsWindow(sheet_))
      winplat::testing::PressSheetButton(sheet_, winplat::testing::SheetButton::Cancel);
    thread_.join();
  }
  HWND Sheet() const { return sheet_; }
  HWND Item(int id) const { return GetDlgItem(page, id); }

  HWND page = nullptr;

 private:
  PROPSHEETPAGEW page_{};
  PROPSHEETHEADERW header_{};
  std::thread thread_;
  HWND sheet_ = nullptr;
};

class IconPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = machine_.Root() / "c" / "Windows" / "System32" / "spool" / "drivers" / "x64" / "3";
    fs::create_directories(folder_);
    fs::copy_file(winplat::testing::BuiltFile(RESOURCE_LIBRARY), folder_ / "TLV820RC.dll");
    ResourceLibrary = LoadLibraryW((WideString(kDriverFolder) + TEXT("TLV820RC.dll")).c_str());
    ASSERT_NE(ResourceLibrary, nullptr);
  }
  void TearDown() override { UniqueModule::CloseHeld(ResourceLibrary); }

  // Ends the process of a program's window that a failed test left running; false when the
  // process cannot be opened.
  static bool EndProgramOf(HWND window, DWORD waitMs) {
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    const UniqueKernelHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, id));
    if (!process) return false;
    TerminateProcess(process.Get(), 1);
    winplat::testing::WaitForProcessEnd(process.Get(), waitMs);
    return true;
  }
  // Copies `program` into the driver folder as `name`.
  void Install(const char* program, const char* name) {
    fs::copy_file(program, folder_ / name, fs::copy_options::overwrite_existing);
  }
  // The command lines the firmware updater's stand-in has recorded.
  static std::vector<fwupdate::Start> Starts() { return fwupdate::ReadStarts(kDriverFolder); }

  // The window as a PNG among the test's pictures.
  static void SavePicture(HWND window, const char* name) {
    const fs::path path = winplat::testing::TestPicturePath(name);
    if (!winplat::testing::SaveWindowPng(window, path.string())) {
      ADD_FAILURE() << name << " not saved";
      return;
    }
    EXPECT_GT(fs::file_size(path), 1000u);
  }
  // A point of the page away from its controls.
  static POINT PageCorner(HWND page) {
    RECT client{};
    GetClientRect(page, &client);
    POINT corner{client.right - 4, client.bottom - 4};
    ClientToScreen(page, &corner);
    return corner;
  }

  winplat::testing::ScopedMachine machine_;
  fs::path folder_;
};

}  // namespace icon_page_test
