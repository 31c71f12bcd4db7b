// The Maintenance page's sub-dialogs from the resource library, driven through the input
// path: the print test's job reaching the simulated printer on USB, the System Information
// sheet's numbers.
#include "print_test.h"
#include "sheet_context.h"
#include "sheets.h"
#include "system_info.h"
#include "system_info_ids.h"
#include "ui_module.h"
#include "ui_resource_ids.h"
#include "unique_handle.h"
#include "v820sim/printer.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/built_files.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/pictures.h"
#include "winplat_testing/sheets.h"
#include "winplat_testing/spooler.h"
#include "winplat_testing/windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <wide_string.h>

namespace {

namespace fs = std::filesystem;
using namespace winplat::testing;

// The trailing backslash lets SetUp append a file name directly.
constexpr WCHAR kDriverFolder[] = TEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\");
// Simulated milliseconds for a test card to reach the printer, ample on a loaded machine.
constexpr int kCardWaitMs = 30000;

// The dialogs receive &param_, which leads to context_ and from there to private_ and public_. A
// test therefore changes what a dialog sees by writing to these members before it opens the
// dialog.
class MaintenanceDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The same folder as kDriverFolder, reached through the host's file system: the simulated C:
    // drive is the directory "c" under the machine's root. The library has to be copied here
    // before LoadLibraryW can find it by its Windows path.
    const fs::path folder =
        machine_.Root() / "c" / "Windows" / "System32" / "spool" / "drivers" / "x64" / "3";
    fs::create_directories(folder);
    fs::copy_file(winplat::testing::BuiltFile(RESOURCE_LIBRARY), folder / "TLV820RC.dll");
    ResourceLibrary = LoadLibraryW((WideString(kDriverFolder) + TEXT("TLV820RC.dll")).c_str());
    ASSERT_NE(ResourceLibrary, nullptr);
    SetPrivateDevmodeDefaults(nullptr, private_.get());
    // Ten bytes are the four characters of "V820" and the terminator, two bytes each. A longer
    // name needs a larger count, or it loses its end.
    std::memcpy(public_.dmDeviceName, TEXT("V820"), 10);
    context_.PrivateDm = private_.get();
    context_.PublicDm = &public_;
    std::memcpy(context_.PrinterName, TEXT("V820"), 10);
    param_.Context = &context_;
  }
  // The dialogs take their templates from this global handle, so each test gives back the one its
  // SetUp loaded.
  void TearDown() override { UniqueModule::CloseHeld(ResourceLibrary); }

  // Uses ASSERT, which leaves only this function, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well. The queue is named "V820" because
  // context_.PrinterName holds that name.
  void StartPrinter() {
    v820sim::PrinterConfig config;
    config.address = FreeLoopbackAddress();
    config.usb_socket = (machine_.Root() / "usb.sock").string();
    config.job_dir = (machine_.Root() / "printed").string();
    printer_ = std::make_unique<v820sim::Printer>(config);
    ASSERT_TRUE(printer_->Start());
    // The device must carry the same socket path as the simulator's configuration, and its port
    // number 3 must agree with the queue's port USB003.
    AddUsbPrinter({.name = "v820", .socket = config.usb_socket, .port_number = 3});
    AddPrinter({.name = TEXT("V820"), .port = TEXT("USB003")});
  }

  static void SavePicture(HWND window, const char* name) {
    const fs::path path = TestPicturePath(name);
    // A picture that cannot be saved fails the test without stopping it. The early return matters
    // because file_size throws when the file does not exist.
    if (!SaveWindowPng(window, path.string())) {
      ADD_FAILURE() << name << " not saved";
      return;
    }
    EXPECT_GT(fs::file_size(path), 1000u);
  }

  ScopedMachine machine_;
  std::unique_ptr<v820sim::Printer> printer_;
  std::unique_ptr<PrivateDevmode> private_ = std::make_unique<PrivateDevmode>();
  DEVMODEW public_{};
  SheetContext context_{};
  PageParam param_{};
};

// The print test dialog run modally on a thread of its own.
class PrintTestRun {
 public:
  // DialogBoxParamW does not return until the dialog ends, so it runs on thread_ while the test's
  // own thread finds the window and clicks in it.
  explicit PrintTestRun(PageParam* param)
      : thread_([this, param] {
          result_ = DialogBoxParamW(ResourceLibrary, MAKEINTRESOURCEW(IDD_PRINT_TEST), nullptr,
                                    PrintTestDialogProc, reinterpret_cast<LPARAM>(param));
        }) {
    dialog = WaitForWindow(TEXT("Print Test"));
    if (dialog) WaitIdle(dialog);
  }
  // When a failed ASSERT leaves the test with the dialog still open, the posted IDCANCEL ends it;
  // without that the join would wait forever. After Finish there is no window or joinable thread
  // left, so nothing happens here.
  ~PrintTestRun() {
    if (dialog && IsWindow(dialog)) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    if (thread_.joinable()) thread_.join();
  }
  // The dialog's result once it has ended.
  INT_PTR Finish() {
    // The join comes first because the thread stores result_ only when the dialog ends. Call this
    // after a click on OK or Cancel, otherwise it blocks.
    if (thread_.joinable()) thread_.join();
    dialog = nullptr;
    return result_;
  }
  HWND dialog = nullptr;

 private:
  // -2 means "not ended yet"; DialogBoxParamW itself reports failure as -1. Declared before
  // thread_ so that it is initialised before the thread can write to it.
  std::atomic<INT_PTR> result_{-2};
  std::thread thread_;
};

// The System Information sheet shown on a thread of its own; a sheet that a failed check left
// open is cancelled.
class SystemInformationRun {
 public:
  explicit SystemInformationRun(PageParam* param)
      : thread_([this, param] {
          result_ = ShowSystemInformation(param, nullptr);
          // Set after the call returns, so the destructor does not wait for a sheet that has
          // already come and gone.
          ended_ = true;
        }) {
    sheet = WaitForSheet(TEXT("Priner Information"));
  }
  ~SystemInformationRun() {
    if (!thread_.joinable()) return;
    // The constructor's wait may have run out before the sheet appeared. A second wait catches a
    // late sheet so that it can be cancelled and the join can return.
    if (!sheet && !ended_) sheet = WaitForSheet(TEXT("Priner Information"));
    if (sheet && IsWindow(sheet)) PressSheetButton(sheet, SheetButton::Cancel);
    thread_.join();
  }
  // The sheet's result once it has ended.
  int Finish() {
    if (thread_.joinable()) thread_.join();
    sheet = nullptr;
    return result_;
  }
  HWND sheet = nullptr;

 private:
  std::atomic<int> result_{-2};
  std::atomic<bool> ended_{false};
  std::thread thread_;
};

// Three runs in turn: OK with the printer present, Cancel, and OK with a printer name that does
// not exist. Only the first may add to the printer's list of test cards.
TEST_F(MaintenanceDialogs, PrintTestSendsTheChosenCardAndEndsDoneOrCancelled) {
  ASSERT_NO_FATAL_FAILURE(StartPrinter());
  {
    // The inner scope destroys each run before the next begins, so the search for the "Print Test"
    // title cannot find the previous dialog.
    PrintTestRun run(&param_);
    ASSERT_NE(run.dialog, nullptr);
    EXPECT_EQ(WindowText(GetDlgItem(run.dialog, kPrintTestText)),
              TEXT("Clicking OK button, printer will make test data printing."));
    EXPECT_EQ(WindowText(GetDlgItem(run.dialog, kPrintTestCard)), TEXT("Test Card"));
    EXPECT_EQ(WindowText(GetDlgItem(run.dialog, kPrintTechnologicalCard)),
              TEXT("Technological Test Card"));
    EXPECT_EQ(IsDlgButtonChecked(run.dialog, kPrintTestCard), 0u);
    EXPECT_EQ(IsDlgButtonChecked(run.dialog, kPrintTechnologicalCard), 0u);
    Click(GetDlgItem(run.dialog, kPrintTechnologicalCard));
    ASSERT_TRUE(WaitIdle(run.dialog));
    EXPECT_EQ(IsDlgButtonChecked(run.dialog, kPrintTechnologicalCard), 1u);
    SavePicture(run.dialog, "print_test_dialog.png");
    Click(GetDlgItem(run.dialog, IDOK));
    EXPECT_EQ(run.Finish(), TRUE);
  }
  // The dialog's result says nothing about the card's arrival, so the card is waited for
  // separately.
  auto cards = printer_->WaitForTestCards(1, kCardWaitMs);
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].card, v820sim::TestCard::Technological);

  // Cancel sends nothing; OK without a printer still ends as done.
  {
    PrintTestRun run(&param_);
    ASSERT_NE(run.dialog, nullptr);
    Click(GetDlgItem(run.dialog, kPrintTestCard));
    Click(GetDlgItem(run.dialog, IDCANCEL));
    EXPECT_EQ(run.Finish(), FALSE);
  }
  // No queue has this name. It is again four characters and a terminator, hence ten bytes.
  std::memcpy(context_.PrinterName, TEXT("Gone"), 10);
  {
    PrintTestRun run(&param_);
    ASSERT_NE(run.dialog, nullptr);
    Click(GetDlgItem(run.dialog, kPrintTestCard));
    Click(GetDlgItem(run.dialog, IDOK));
    EXPECT_EQ(run.Finish(), TRUE);
  }
  // Still the one card of the first run.
  EXPECT_EQ(printer_->TestCards().size(), 1u);
}

// The width follows the resolution setting, 2112 dots at 600 and twice that, 4224, at 1200, while
// the height stays 1324.
TEST_F(MaintenanceDialogs, SystemInformationShowsTheResolutionAndThePrintableArea) {
  struct Case {
    SHORT resolution;
    UINT width;
  } cases[] = {{600, 2112}, {1200, 4224}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resolution);
    // Must be set before the run is constructed, since that opens the sheet on these settings.
    private_->Resolution = c.resolution;
    SystemInformationRun run(&param_);
    const HWND sheet = run.sheet;
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(WaitIdle(sheet));
    const SheetInfo info = ReadSheet(sheet);
    ASSERT_NE(info.currentPage, nullptr);
    const HWND page = info.currentPage;
    // GetDlgItemInt reads the field as an unsigned number and gives 0 for text that is not a
    // number, so the nonzero expectations also prove that those fields are filled.
    auto number = [page](int id) { return GetDlgItemInt(page, id, nullptr, FALSE); };
    // The field shows 600 in both cases, even with the setting at 1200; only the widths change.
    EXPECT_EQ(number(IDC_SYSTEM_RESOLUTION), 600u);
    EXPECT_EQ(number(IDC_SYSTEM_MAX_GRAPHICS_WIDTH), c.width);
    EXPECT_EQ(number(IDC_SYSTEM_MAX_TEXT_WIDTH), c.width);
    EXPECT_EQ(number(IDC_SYSTEM_MAX_GRAPHICS_HEIGHT), 1324u);
    EXPECT_EQ(number(IDC_SYSTEM_MAX_TEXT_HEIGHT), 1324u);
    for (int id : {IDC_SYSTEM_MIN_GRAPHICS_WIDTH, IDC_SYSTEM_MIN_GRAPHICS_HEIGHT,
                   IDC_SYSTEM_MIN_TEXT_WIDTH, IDC_SYSTEM_MIN_TEXT_HEIGHT})
      EXPECT_EQ(number(id), 0u) << id;
    EXPECT_EQ(WindowText(GetDlgItem(page, IDC_SYSTEM_MAX_GROUP)), TEXT("Max Printable Area(dot)"));
    EXPECT_EQ(WindowText(GetDlgItem(page, IDC_SYSTEM_RESOLUTION_LABEL)),
              TEXT("Printer Resolution(DPI):"));
    // Both cases would write to the same file name, so one picture is taken.
    if (c.resolution == 600) SavePicture(sheet, "system_information.png");
    PressSheetButton(sheet, SheetButton::Ok);
    EXPECT_EQ(run.Finish(), 1);
  }
}

TEST_F(MaintenanceDialogs, SystemInformationWithoutItsTemplateShowsNothing) {
  UniqueModule::CloseHeld(ResourceLibrary);
  ResourceLibrary = LoadLibraryW(TEXT("TLV820UI_missing.dll"));  // null: no library at all
  // Called directly on the test's thread: with no template no sheet opens, so the call returns at
  // once with 0 instead of the 1 that OK gives.
  EXPECT_EQ(ShowSystemInformation(&param_, nullptr), 0);
}

}  // namespace
