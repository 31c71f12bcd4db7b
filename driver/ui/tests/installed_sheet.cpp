/*
 * Runs the printer's settings sheet and a test print end to end against a simulated printer, with
 * the driver's files copied into the test machine's driver folder. SetUp must come first, then
 * StartPrinter, which opens the handle that the sheet and the default DEVMODE are read through.
 * ShowSheet leaves the sheet open on another thread, so a test can switch pages with ShowPage
 * until CloseSheet collects the answer.
 */
#include "installed_sheet.h"

#include <compstui.h>
#include <winspool.h>

#include <winplat_testing/addresses.h>
#include <winplat_testing/devices.h>
#include <winplat_testing/pictures.h>
#include <winplat_testing/spooler.h>
#include <winplat_testing/windows.h>

#include <chrono>

#include "printer_core/printer_core.h"
#include "printer_core/printer_ui.h"
#include "sample_card.h"
#include <wide_string.h>

namespace ui_test {

namespace fs = std::filesystem;
namespace wt = winplat::testing;

namespace {

// The package's files a sheet and a print need, beside the test.
constexpr const char* kPackageFiles[] = {"TLV820UI.dll", "TLV820RC.dll",  "TLV820CL.dll",
                                         "TLV820.dll",   "TLV820FM.dll",  "TLV820CMS.dat",
                                         "pn820cl.dll"};
// Simulated milliseconds, ample on a loaded machine.
constexpr DWORD kSheetWaitMs = 30000;
constexpr int kJobWaitMs = 60000;

}  // namespace

void InstalledSheet::SetUp() {
  // Taken from the running binary's own path, so the working directory does not matter.
  const fs::path from = fs::read_symlink("/proc/self/exe").parent_path();
  folder_ = machine_.Root() / "c/Windows/System32/spool/drivers/x64/3";
  fs::create_directories(folder_);
  for (const char* file : kPackageFiles)
    fs::copy_file(from / file, folder_ / file, fs::copy_options::overwrite_existing);
  // Form sizes are in thousandths of a millimetre: 54000 by 85600 is the 54.0 x 85.6 mm in the
  // name.
  wt::AddForm({.name = TEXT("CR80(54.0 x 85.6 mm)"),
               .width = 54000,
               .length = 85600,
               .right = 54000,
               .bottom = 85600,
               .flags = 2});
  wt::AddForm({.name = kCr80Extra, .width = 56000, .length = 89400, .right = 56000,
               .bottom = 89400, .flags = 2});
  printer_core::ClearUiRecords();
  printer_core::InstallPrinterUi(printer_core::DriverFolderUi());
}

// The sheet goes first because its thread still uses handle_ and out_; the simulated printer goes
// last, after the handle to it is closed.
void InstalledSheet::TearDown() {
  if (sheet_ && IsWindow(sheet_)) CloseSheet(wt::SheetButton::Cancel);
  printer_core::RemovePrinterUi();
  handle_.Reset();
  printer_.reset();
}

void InstalledSheet::StartPrinter(const std::array<uint8_t, 256>& identity) {
  v820sim::PrinterConfig config;
  config.address = wt::FreeLoopbackAddress();
  config.usb_socket = (machine_.Root() / "usb.sock").string();
  config.job_dir = (machine_.Root() / "printed").string();
  config.identity = identity;
  fs::create_directories(config.job_dir);
  printer_ = std::make_unique<v820sim::Printer>(config);
  ASSERT_TRUE(printer_->Start());
  wt::AddUsbPrinter({.name = "v820", .socket = config.usb_socket, .port_number = 1});
  wt::AddPrinter({.name = TEXT("V820"), .port = TEXT("USB001"), .driver = TEXT("V820")});
  wt::SetPrinterPaperNames(TEXT("V820"), {TEXT("CR80(54.0 x 85.6 mm)"), kCr80Extra});
  // Width in the low word and length in the high word, in tenths of a millimetre: 50 x 80 mm up to
  // 60 x 95 mm, which takes in both forms (540 x 856 and 560 x 894).
  wt::SetPrinterPaperExtents(TEXT("V820"), 500 | (800u << 16), 600 | (950u << 16));
  PRINTER_DEFAULTSW defaults = {.DesiredAccess = PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), handle_.Put(), &defaults));
}

// DocumentPropertiesW returns only when the sheet closes, hence the thread. It writes into out_,
// so an earlier sheet must be closed before this is called again.
HWND InstalledSheet::ShowSheet() {
  const LONG size = DocumentPropertiesW(nullptr, handle_.Get(), nullptr, nullptr, nullptr, 0);
  if (size <= 0) return nullptr;
  out_.assign(static_cast<size_t>(size), 0);
  answer_ = std::async(std::launch::async, [this] {
    return DocumentPropertiesW(nullptr, handle_.Get(), const_cast<LPWSTR>(TEXT("V820")),
                               reinterpret_cast<DEVMODEW*>(out_.data()), nullptr,
                               DM_IN_PROMPT | DM_OUT_BUFFER);
  });
  sheet_ = wt::WaitForSheet(kSheetCaption, kSheetWaitMs);
  return sheet_;
}

// Gives -1 when no answer is pending or none comes within 60 seconds. A sheet that has already
// gone is not pressed, but its answer is still collected, once.
LONG InstalledSheet::CloseSheet(wt::SheetButton button) {
  if (sheet_ && IsWindow(sheet_)) wt::PressSheetButton(sheet_, button);
  sheet_ = nullptr;
  if (!answer_.valid()) return -1;
  if (answer_.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return -1;
  return answer_.get();
}

HWND InstalledSheet::ShowPage(const WideString& title) {
  if (!sheet_ || !wt::SwitchSheetTab(sheet_, title)) return nullptr;
  HWND page = wt::ReadSheet(sheet_).currentPage;
  if (page) wt::WaitIdle(page, kIdleWaitMs);
  return page;
}

std::vector<BYTE> InstalledSheet::DefaultDevMode() {
  DWORD needed = 0;
  // Expected to fail; it only fills in the size needed.
  GetPrinterW(handle_.Get(), 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (!needed || !GetPrinterW(handle_.Get(), 2, info.data(), needed, &needed)) return {};
  const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
  if (!dm || dm->dmSize + dm->dmDriverExtra < sizeof(DEVMODEW) + sizeof(PrivateDevmode))
    return {};
  const auto* bytes = reinterpret_cast<const BYTE*>(dm);
  std::vector<BYTE> devMode(sizeof(DEVMODEW) + sizeof(PrivateDevmode));
  std::copy(bytes, bytes + sizeof(DEVMODEW), devMode.begin());
  // The private part starts at dmSize, which need not equal sizeof(DEVMODEW); the copy always puts
  // it right after a DEVMODEW, where callers can find it.
  std::copy(bytes + dm->dmSize, bytes + dm->dmSize + sizeof(PrivateDevmode),
            devMode.begin() + sizeof(DEVMODEW));
  return devMode;
}

bool InstalledSheet::PrintSampleCard(sim::stream::Stream& printed) {
  std::string error;
  auto core =
      printer_core::PrinterCore::Load(WideString(kDriverFolder) + TEXT("TLV820.dll"), &error);
  EXPECT_TRUE(core) << error;
  if (!core) return false;
  // Counted before printing so the new job can be told apart: with 2 files before, exactly 3 must
  // follow, and the last is read.
  const size_t before = printer_->JobFiles().size();
  const printer_core::PrintResult result =
      printer_core::Print(*core, SampleCard(), printer_core::JobOptions{});
  EXPECT_TRUE(result.ok) << result.failedCall;
  if (!result.ok) return false;
  const std::vector<std::string> files = printer_->WaitForJobFiles(before + 1, kJobWaitMs);
  EXPECT_EQ(files.size(), before + 1) << "the job reached the printer";
  if (files.size() != before + 1) return false;
  const v820sim::Bytes data = v820sim::JobFileBytes(files.back());
  sim::stream::Error streamError;
  const bool read = sim::stream::ReadStream(data, printed, streamError);
  EXPECT_TRUE(read) << streamError.message << " at " << streamError.offset;
  return read;
}

// A picture that cannot be saved fails the test but lets it go on.
void InstalledSheet::SavePicture(HWND window, const std::string& name) {
  EXPECT_TRUE(wt::SaveWindowPng(window, wt::TestPicturePath(name).string())) << name;
}

}  // namespace ui_test
