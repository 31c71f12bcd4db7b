// The plug-in's sheets as the printer core shows them: installed in the driver folder, opened
// through DocumentPropertiesW and the core's UI session, applied with the status monitor
// running, and the applied DEVMODE taken by the next print job.
#include <windows.h>
#include <wide_string.h>
#include <compstui.h>
#include <htmlhelp.h>
#include <winspool.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <winplat_testing/clock.h>
#include <winplat_testing/help.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/sheets.h>
#include <winplat_testing/spooler.h>
#include <winplat_testing/waits.h>

#include "printer_core/printer_core.h"
#include "printer_core/printer_ui.h"
#include "private_devmode.h"
#include "status_monitor_standin.h"
#include "ui_resource_ids.h"
#include "unique_printer.h"

namespace {

namespace fs = std::filesystem;
using namespace printer_core;
using winplat::testing::SheetButton;

constexpr WCHAR kDriverFolder[] = TEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3");
// How long the status monitor holds its reply to the apply's message.
constexpr DWORD kReplyDelayMs = 3000;
// Ample for a sheet's apply on a loaded machine.
constexpr DWORD kLongWaitMs = 60000;

PrivateDevmode& PrivateOf(std::vector<BYTE>& devMode) {
  return *reinterpret_cast<PrivateDevmode*>(devMode.data() + sizeof(DEVMODEW));
}
DEVMODEW& PublicOf(std::vector<BYTE>& devMode) {
  return *reinterpret_cast<DEVMODEW*>(devMode.data());
}

// The tick at which the core is first seen told a sheet's result (CPSFUNC_SET_RESULT); the
// tick of giving up after kLongWaitMs.
DWORD WaitForSetResult() {
  winplat::testing::WaitUntil([] { return !ReadUiRecords().setResults.empty(); }, kLongWaitMs);
  return GetTickCount();
}

class HostSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path from = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path to = machine_.Root() / "c/Windows/System32/spool/drivers/x64/3";
    fs::create_directories(to);
    for (const char* file : {"TLV820UI.dll", "TLV820RC.dll", "TLV820CL.dll", "TLV820.dll"})
      fs::copy_file(from / file, to / file, fs::copy_options::overwrite_existing);
    ClearUiRecords();
    winplat::testing::ClearHelpCalls();
    InstallPrinterUi(DriverFolderUi());
  }
  void TearDown() override {
    RemovePrinterUi();
    SetOptionsChangesPaper(std::nullopt);
  }

  static UniquePrinterHandle Open() {
    PRINTER_DEFAULTSW defaults = {.DesiredAccess = PRINTER_ALL_ACCESS};
    UniquePrinterHandle printer;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), printer.Put(), &defaults));
    return printer;
  }

  // A whole DEVMODE of the printer as DocumentPropertiesW gives it without a sheet.
  static std::vector<BYTE> JobDevMode(HANDLE printer, std::vector<BYTE>* input = nullptr) {
    const LONG size = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(size, static_cast<LONG>(sizeof(DEVMODEW) + sizeof(PrivateDevmode)));
    std::vector<BYTE> out(static_cast<size_t>(std::max<LONG>(size, 0)));
    const DWORD mode = DM_OUT_BUFFER | (input ? DM_IN_BUFFER : 0);
    EXPECT_EQ(
        DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(out.data()),
                            input ? reinterpret_cast<DEVMODEW*>(input->data()) : nullptr, mode),
        IDOK);
    return out;
  }

  winplat::testing::ScopedMachine machine_;
};

TEST_F(HostSheets, DocumentSheetAppliesADuplexLandscapeColourJob) {
  v820::testing::StatusMonitorStandIn monitor;
  ASSERT_TRUE(monitor.Started());
  winplat::testing::AddPrinter({});
  const UniquePrinterHandle printer = Open();
  std::vector<BYTE> job = JobDevMode(printer.Get());
  ASSERT_FALSE(job.empty());
  PublicOf(job).dmDuplex = DMDUP_VERTICAL;
  PublicOf(job).dmOrientation = DMORIENT_LANDSCAPE;
  PublicOf(job).dmFields |= DM_DUPLEX | DM_ORIENTATION;
  PrivateOf(job).ColorMode = 2;
  PrivateOf(job).IsSmEnable = 0;
  // No ribbon query on opening (its answer would be a box), a duplex unit to print both sides.
  PrivateOf(job).AutoRbCheck = 0;
  PrivateOf(job).HasDuplexUnit = 1;
  std::vector<BYTE> before = JobDevMode(printer.Get(), &job);
  ASSERT_EQ(PublicOf(before).dmOrientation, DMORIENT_LANDSCAPE);
  // The core changes the paper when the features are pushed; the plug-in puts the card back.
  SetOptionsChangesPaper(
      PaperChange{.paperSize = 9, .formName = TEXT("A4"), .width = 2100, .length = 2970});

  std::vector<BYTE> out(job.size());
  auto answer = std::async(std::launch::async, [&] {
    return DocumentPropertiesW(
        nullptr, printer.Get(), nullptr, reinterpret_cast<DEVMODEW*>(out.data()),
        reinterpret_cast<DEVMODEW*>(job.data()), DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER);
  });
  HWND sheet = winplat::testing::WaitForSheet(TEXT("V820 Printing Preferences"));
  EXPECT_TRUE(sheet);
  if (sheet) {
    EXPECT_EQ(winplat::testing::ReadSheet(sheet).pages.size(), 4u);
    ASSERT_TRUE(winplat::testing::PressSheetButton(sheet, SheetButton::Help));
    // The status monitor holds its reply for 3 s after the message: the sheet's result comes
    // only after it, so it is not there when the reply goes, and it is seen no sooner than 3 s
    // after the press. (The 3 s on a fast clock: only the reply's delay passes here.)
    winplat::testing::ScopedClockScale fastClock(10);
    std::atomic<bool> resultBeforeReply{true};
    monitor.Script({.delayMs = kReplyDelayMs, .beforeAnswer = [&] {
                      resultBeforeReply = !ReadUiRecords().setResults.empty();
                    }});
    const DWORD pressedAt = GetTickCount();
    auto pressed = std::async(std::launch::async, [&] {
      return winplat::testing::PressSheetButton(sheet, SheetButton::Ok);
    });
    EXPECT_EQ(monitor.Messages(1), (std::vector<WideString>{TEXT("UnshowSM/V820/")}));
    const DWORD resultSeenAt = WaitForSetResult();
    EXPECT_FALSE(resultBeforeReply) << "CPSUI_OK only after the reply";
    EXPECT_GE(resultSeenAt - pressedAt, kReplyDelayMs) << "CPSUI_OK before the monitor's reply";
    pressed.get();
  }
  ASSERT_EQ(answer.get(), IDOK);

  const UiRecords records = ReadUiRecords();
  EXPECT_EQ(records.sheetCaptions, (std::vector<WideString>{TEXT("V820 Printing Preferences")}));
  struct Page {
    ULONG_PTR templateId;
    WideString title;
  };
  const Page pages[] = {{IDD_CARD_RIBBON_PAGE, TEXT("Card && Ribbon")},
                        {IDD_GRAPHICS_PAGE, TEXT("Graphics")},
                        {IDD_GRAPHICS_BACK_PAGE, TEXT("Graphics(Back)")},
                        {IDD_MAINTENANCE_PAGE, TEXT("Maintenance")}};
  ASSERT_EQ(records.pages.size(), std::size(pages));
  for (size_t i = 0; i < std::size(pages); ++i) {
    EXPECT_EQ(records.pages[i].templateId, pages[i].templateId);
    EXPECT_EQ(records.pages[i].title, pages[i].title);
    EXPECT_EQ(records.pages[i].instance, GetModuleHandleW(TEXT("TLV820RC.dll")));
  }
  EXPECT_EQ(records.setResults, (std::vector<LONG_PTR>{CPSUI_OK}));
  EXPECT_EQ(records.setOptions,
            (std::vector<std::vector<FeatureOptionPair>>{
                {{"Duplex", "VERTICAL"}, {"Orientation", "LANDSCAPE_CC90"}, {"ColorMode", ""}}}));
  EXPECT_EQ(PublicOf(out).dmColor, PublicOf(before).dmColor) << "ColorMode stays as it was";
  EXPECT_EQ(PublicOf(out).dmPaperSize, PublicOf(before).dmPaperSize) << "the card is restored";
  EXPECT_EQ(WideString(PublicOf(out).dmFormName), WideString(PublicOf(before).dmFormName));
  EXPECT_EQ(PublicOf(out).dmPaperLength, PublicOf(before).dmPaperLength);

  const std::vector<winplat::testing::HelpCall> help = winplat::testing::HelpCalls();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].file, TEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\TLV820hhe.chm"));
  EXPECT_EQ(help[0].command, static_cast<UINT>(HH_DISPLAY_TOPIC));

  // The applied settings are the printer's default, and the next job starts from them.
  SetOptionsChangesPaper(std::nullopt);
  std::string error;
  auto core = PrinterCore::Load(WideString(kDriverFolder) + TEXT("\\TLV820.dll"), &error);
  ASSERT_TRUE(core) << error;
  CoreDevice device(*core, JobOptions{}, SIZEL{1016, 648});
  EXPECT_EQ(device.PublicDevmode().dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(device.PublicDevmode().dmDuplex, DMDUP_VERTICAL);
  EXPECT_EQ(reinterpret_cast<PrivateDevmode*>(device.PrivateDevmode())->ColorMode, 2);
}

TEST_F(HostSheets, TwoDocumentSheetsInTurnOnOnePluginObject) {
  v820::testing::StatusMonitorStandIn monitor;
  winplat::testing::AddPrinter({});
  const UniquePrinterHandle printer = Open();
  std::shared_ptr<UiDriver> driver = DriverFolderUi()(TEXT("V820"));
  ASSERT_TRUE(driver);
  std::string error;
  std::unique_ptr<UiSession> session =
      UiSession::Start(*driver, printer.Get(), TEXT("V820"), &error);
  ASSERT_TRUE(session) << error;
  CoreDevMode start = session->DevMode();
  start.Public()->dmDuplex = DMDUP_HORIZONTAL;
  start.Public()->dmFields |= DM_DUPLEX;
  auto* startPrivate = reinterpret_cast<PrivateDevmode*>(start.Public() + 1);
  startPrivate->AutoRbCheck = 0;
  startPrivate->HasDuplexUnit = 1;

  auto show = [&](SheetButton button) {
    auto shown =
        std::async(std::launch::async, [&] { return session->DocumentSheet(nullptr, &start, 0); });
    HWND sheet = winplat::testing::WaitForSheet(TEXT("V820 Printing Preferences"));
    EXPECT_TRUE(sheet);
    if (sheet) winplat::testing::PressSheetButton(sheet, button);
    return shown.get();
  };
  const SheetResult first = show(SheetButton::Cancel);
  const std::vector<BYTE> firstBytes = first.devMode.Bytes();
  const SheetResult second = show(SheetButton::Ok);
  EXPECT_EQ(first.result, CPSUI_CANCEL);
  EXPECT_FALSE(first.applied);
  EXPECT_TRUE(second.applied);
  EXPECT_EQ(ReadUiRecords().enumFeaturesCalls, 1) << "the list is acquired once per object";
  // The push gave the second sheet's short-edge duplex as the core's one two-sided option.
  EXPECT_EQ(second.devMode.Public()->dmDuplex, DMDUP_VERTICAL);
  EXPECT_EQ(first.devMode.Bytes(), firstBytes) << "the first sheet's DEVMODE is left alone";
  EXPECT_EQ(first.devMode.Public()->dmDuplex, DMDUP_HORIZONTAL);
  session.reset();
}

TEST_F(HostSheets, NetworkPrintersDeviceSheetClearsAutoRibbonCheck) {
  winplat::testing::AddPrinter({.port = TEXT("LAN_1"), .attributes = PRINTER_ATTRIBUTE_NETWORK});
  const UniquePrinterHandle printer = Open();
  std::shared_ptr<UiDriver> driver = DriverFolderUi()(TEXT("V820"));
  ASSERT_TRUE(driver);
  std::string error;
  std::unique_ptr<UiSession> session =
      UiSession::Start(*driver, printer.Get(), TEXT("V820"), &error);
  ASSERT_TRUE(session) << error;
  ASSERT_EQ(reinterpret_cast<const PrivateDevmode*>(session->DevMode().Public() + 1)->AutoRbCheck,
            1u);

  auto shown = std::async(std::launch::async, [&] { return session->DeviceSheet(nullptr, 0); });
  HWND sheet = winplat::testing::WaitForSheet(TEXT("V820 Properties"));
  EXPECT_TRUE(sheet);
  if (sheet) {
    const winplat::testing::SheetInfo info = winplat::testing::ReadSheet(sheet);
    ASSERT_EQ(info.pages.size(), 1u);
    EXPECT_EQ(info.pages[0].title, TEXT("Utility"));
    winplat::testing::PressSheetButton(sheet, SheetButton::Cancel);
  }
  SheetResult result = shown.get();
  EXPECT_EQ(result.result, CPSUI_CANCEL);
  const UiRecords records = ReadUiRecords();
  ASSERT_EQ(records.pages.size(), 1u);
  EXPECT_EQ(records.pages[0].templateId, 1140u);
  EXPECT_TRUE(records.pages[0].flags & PSP_HASHELP);
  EXPECT_EQ(reinterpret_cast<const PrivateDevmode*>(result.devMode.Public() + 1)->AutoRbCheck, 0u);
  session.reset();
}

}  // namespace
