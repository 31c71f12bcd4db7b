// The Maintenance page from the resource library, shown by PropertySheetW with a context of
// the test's own and used through the input path: the "Other setting" group against the
// sheet's settings, the three icon actions, and the printer utility it starts and ends.
#include "maintenance_page.h"

#include "icon_page_fixture.h"
#include "maintenance_page_ids.h"
#include "print_test.h"
#include "settings_access.h"
#include "system_info_ids.h"
#include "text_fit.h"
#include "ui_pages.h"
#include "ui_resource_ids.h"
#include "unique_handle.h"
#include "utility_processes.h"
#include "utility_services.h"
#include "v820sim/printer.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/built_files.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/dialogs.h"
#include "winplat_testing/spooler.h"


#include <memory>
#include <wide_string.h>
#include <strsafe.h>

namespace {

using namespace icon_page_test;
using namespace winplat::testing;

constexpr WCHAR kSheetCaption[] = TEXT("V820 Printing Preferences");
constexpr WCHAR kUtilityTitle[] = TEXT("V820_UtilityTool");
// Simulated milliseconds: ample for a process start on a loaded machine.
constexpr DWORD kLongWaitMs = 60000;

// The document sheet with the Maintenance page alone.
class MaintenanceSheet : public OnePageSheet {
 public:
  explicit MaintenanceSheet(SheetContext* context)
      : OnePageSheet({IDD_MAINTENANCE_PAGE, TEXT("Maintenance"), MaintenancePageProc}, context,
                     kSheetCaption, 0, kLongWaitMs) {}

  bool Shown(int id) const { return IsWindowVisible(Item(id)) != FALSE; }
  bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
  LRESULT Selection(int id) const { return SendMessageW(Item(id), CB_GETCURSEL, 0, 0); }
  // Selects the entry as the list tells the page.
  void Choose(int id, int item) const {
    SendMessageW(Item(id), CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Item(id)));
  }
  // A press and a release of the left button on the icon button, handled by the page.
  void ClickIcon(int id) const {
    const POINT at = CenterOf(Item(id));
    PressAt(at);
    ReleaseAt(at);
  }
  bool Changed() const { return ReadSheet(Sheet()).applyEnabled; }
};

class MaintenancePage : public IconPageTest {
 protected:
  void SetUp() override {
    IconPageTest::SetUp();
    SetPrivateDevmodeDefaults(nullptr, private_.get());
    public_.dmSize = sizeof public_;
    public_.dmFields = DM_ICMMETHOD;
    public_.dmICMMethod = 3;
    StringCchCopyW(public_.dmDeviceName, CCHDEVICENAME, TEXT("V820"));
    context_.PrivateDm = private_.get();
    context_.PublicDm = &public_;
    StringCchCopyW(context_.PrinterName, 260, TEXT("V820"));
    StringCchCopyW(context_.DriverName, 260, TEXT("V820"));
    BuildNamedSettingTable(&context_);
  }
  void TearDown() override {
    // A failed test leaves no utility running.
    for (HWND window; (window = FindWindowW(nullptr, kUtilityTitle)) &&
                      EndProgramOf(window, kLongWaitMs);) {
    }
    WaitUntil([] { return !UtilityProcesses().Contains(UtilityKey); }, kLongWaitMs);
    IconPageTest::TearDown();
  }

  void InstallUtility() { Install(winplat::testing::BuiltFile(UTILITY_PROGRAM).c_str(), "TLV820 UtilityTool.exe"); }
  // The firmware updater's stand-in in the utility's place: it records its command lines.
  void InstallRecorder() { Install(winplat::testing::BuiltFile(FWUPDATE_PROGRAM).c_str(), "TLV820 UtilityTool.exe"); }

  // The simulated printer on USB001, the printer "V820" with that driver on it.
  void StartPrinter(const WideString& driver = TEXT("V820")) {
    v820sim::PrinterConfig config;
    config.address = FreeLoopbackAddress();
    config.usb_socket = (machine_.Root() / "usb.sock").string();
    printer_ = std::make_unique<v820sim::Printer>(config);
    ASSERT_TRUE(printer_->Start());
    AddUsbPrinter({.name = "v820", .socket = config.usb_socket, .port_number = 1});
    AddPrinter({.name = TEXT("V820"), .port = TEXT("USB001"), .driver = driver});
  }

  std::unique_ptr<v820sim::Printer> printer_;
  std::unique_ptr<PrivateDevmode> private_ = std::make_unique<PrivateDevmode>();
  DEVMODEW public_{};
  SheetContext context_{};
};

TEST_F(MaintenancePage, ShowsItsTextsIconsAndTheSettings) {
  private_->IsSmEnable = 0;
  private_->CompressData = 1;
  MaintenanceSheet sheet(&context_);
  ASSERT_TRUE(sheet.page);
  const struct {
    int id;
    const WCHAR* text;
  } texts[] = {
      {IDC_TEST_PRINT_HEADING, TEXT("Test Data Printing")},
      {IDC_TEST_PRINT_HINT, TEXT("Perform a test card issuance.")},
      {IDC_PRINTER_INFO_HEADING, TEXT("Printer Information")},
      {IDC_PRINTER_INFO_HINT, TEXT("Showing status of printer.")},
      {IDC_PRINTER_SETTING_HEADING, TEXT("Printer Setting")},
      {IDC_PRINTER_SETTING_HINT, TEXT("Read and modify printer's setting.")},
      {IDC_OTHER_SETTING, TEXT("Other setting")},
      {IDC_STATUS_MONITOR, TEXT("Enable Status Monitor")},
      {IDC_COLOR_MANAGEMENT_LABEL, TEXT("Color Management:")},
      {IDC_COMPRESS_DATA_LABEL, TEXT("Compress Data\uFF1A")},
  };
  for (const auto& t : texts) EXPECT_EQ(WindowText(sheet.Item(t.id)), t.text) << t.id;
  EXPECT_EQ(MaintenanceIconId(sheet.page, IDC_TEST_PRINT), IDI_TEST_PRINT_NORMAL);
  EXPECT_EQ(MaintenanceIconId(sheet.page, IDC_PRINTER_INFO), IDI_PRINTER_INFO_NORMAL);
  EXPECT_EQ(MaintenanceIconId(sheet.page, IDC_PRINTER_SETTING), IDI_PRINTER_SETTING_NORMAL);
  EXPECT_EQ(IsDlgButtonChecked(sheet.page, IDC_STATUS_MONITOR), 0u);
  EXPECT_EQ(sheet.Selection(IDC_COLOR_MANAGEMENT), 1);
  EXPECT_EQ(sheet.Selection(IDC_COMPRESS_DATA), 1);
  // No printer to read the driver of, no laminator: the boxes stay hidden; the spare
  // controls never show.
  for (int id : {IDC_MANUAL_EJECT, IDC_LEFT_LAMINATOR, IDC_RIGHT_LAMINATOR,
                 IDC_MAINTENANCE_HIDDEN_BUTTON, IDC_MAINTENANCE_HIDDEN_LIST})
    EXPECT_FALSE(sheet.Shown(id)) << id;
  EXPECT_FALSE(sheet.Changed());

  // Each check box and list writes its setting and marks the sheet changed.
  Click(sheet.Item(IDC_STATUS_MONITOR));
  ASSERT_TRUE(WaitIdle(sheet.page, kLongWaitMs));
  EXPECT_EQ(private_->IsSmEnable, 1u);
  EXPECT_TRUE(sheet.Changed());
  sheet.Choose(IDC_COMPRESS_DATA, 0);
  EXPECT_EQ(private_->CompressData, 0);
}

TEST_F(MaintenancePage, ColorManagementKeepsNoneOrDriverManage) {
  public_.dmICMMethod = 2;
  MaintenanceSheet sheet(&context_);
  ASSERT_TRUE(sheet.page);
  EXPECT_EQ(public_.dmICMMethod, 3u);
  EXPECT_EQ(sheet.Selection(IDC_COLOR_MANAGEMENT), 1);
  EXPECT_TRUE(sheet.Changed());
  sheet.Choose(IDC_COLOR_MANAGEMENT, 0);
  EXPECT_EQ(public_.dmICMMethod, 1u);
  sheet.Choose(IDC_COLOR_MANAGEMENT, 1);
  EXPECT_EQ(public_.dmICMMethod, 3u);
}

TEST_F(MaintenancePage, LaminatorListsFollowTheLaminatorConfiguration) {
  private_->LaminatorLeft = 2;
  private_->LaminatorRight = 3;
  const struct {
    SHORT config;
    bool left;
    bool right;
  } rows[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.config);
    private_->LaminatorConfig = row.config;
    MaintenanceSheet sheet(&context_);
    ASSERT_TRUE(sheet.page);
    EXPECT_EQ(sheet.Shown(IDC_LEFT_LAMINATOR), row.left);
    EXPECT_EQ(sheet.Shown(IDC_LEFT_LAMINATOR_LABEL), row.left);
    EXPECT_EQ(sheet.Enabled(IDC_LEFT_LAMINATOR), row.left);
    EXPECT_EQ(sheet.Selection(IDC_LEFT_LAMINATOR), row.left ? 2 : CB_ERR);
    EXPECT_EQ(sheet.Shown(IDC_RIGHT_LAMINATOR), row.right);
    EXPECT_EQ(sheet.Shown(IDC_RIGHT_LAMINATOR_LABEL), row.right);
    EXPECT_EQ(sheet.Enabled(IDC_RIGHT_LAMINATOR), row.right);
    EXPECT_EQ(sheet.Selection(IDC_RIGHT_LAMINATOR), row.right ? 3 : CB_ERR);
    if (row.config == 3) {
      EXPECT_EQ(SendMessageW(sheet.Item(IDC_LEFT_LAMINATOR), CB_GETCOUNT, 0, 0), 4);
      sheet.Choose(IDC_LEFT_LAMINATOR, 1);
      sheet.Choose(IDC_RIGHT_LAMINATOR, 0);
      EXPECT_EQ(private_->LaminatorLeft, 1);
      EXPECT_EQ(private_->LaminatorRight, 0);
      EXPECT_TRUE(sheet.Changed());
    }
  }
}

// Every label and list item shows whole, with both laminator lists shown.
TEST_F(MaintenancePage, EveryShownTextAndListItemFitsItsControl) {
  private_->LaminatorConfig = 3;
  MaintenanceSheet sheet(&context_);
  ASSERT_TRUE(sheet.page);
  for (const text_fit::Fault& f : text_fit::FaultsOf(sheet.page, true))
    ADD_FAILURE() << text_fit::Describe(f);
}

TEST_F(MaintenancePage, OnlyTheManualEjectModelShowsTheManualEjectBox) {
  const struct {
    const WCHAR* driver;
    bool shown;
  } rows[] = {
      {TEXT("PELNOR MX-145"), true}, {TEXT("PELNOR MX-1450"), false}, {TEXT("V820"), false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(WideString(row.driver).size());
    AddPrinter({.name = TEXT("V820"), .port = TEXT("USB001"), .driver = row.driver});
    private_->IsMnlEjectCrd = 1;
    MaintenanceSheet sheet(&context_);
    ASSERT_TRUE(sheet.page);
    EXPECT_EQ(sheet.Shown(IDC_MANUAL_EJECT), row.shown);
    EXPECT_EQ(IsDlgButtonChecked(sheet.page, IDC_MANUAL_EJECT), BST_CHECKED);
    if (row.shown) {
      EXPECT_EQ(WindowText(sheet.Item(IDC_MANUAL_EJECT)),
                TEXT("Manual Eject card after print job end"));
      Click(sheet.Item(IDC_MANUAL_EJECT));
      ASSERT_TRUE(WaitIdle(sheet.page, kLongWaitMs));
      EXPECT_EQ(private_->IsMnlEjectCrd, 0u);
      EXPECT_TRUE(sheet.Changed());
    }
    sheet.Close();
    RemovePrinter(TEXT("V820"));
  }
}

TEST_F(MaintenancePage, TheIconsOpenThePrintTestAndTheSystemInformation) {
  MaintenanceSheet sheet(&context_);
  ASSERT_TRUE(sheet.page);
  sheet.ClickIcon(IDC_TEST_PRINT);
  HWND printTest = WaitForWindow(TEXT("Print Test"), kLongWaitMs);
  ASSERT_TRUE(printTest);
  WaitIdle(printTest, kLongWaitMs);
  SavePicture(printTest, "maintenance_print_test.png");
  Click(GetDlgItem(printTest, IDCANCEL));
  ASSERT_TRUE(WaitIdle(sheet.page, kLongWaitMs));
  EXPECT_FALSE(IsWindow(printTest));
  EXPECT_EQ(MaintenanceIconId(sheet.page, IDC_TEST_PRINT), IDI_TEST_PRINT_NORMAL);

  sheet.ClickIcon(IDC_PRINTER_INFO);
  HWND info = WaitForSheet(TEXT("Priner Information"), kLongWaitMs);
  ASSERT_TRUE(info);
  HWND infoPage = ReadSheet(info).currentPage;
  ASSERT_TRUE(infoPage);
  EXPECT_EQ(WindowText(GetDlgItem(infoPage, IDC_SYSTEM_RESOLUTION)), TEXT("600"));
  SavePicture(info, "maintenance_system_information.png");
  PressSheetButton(info, SheetButton::Ok);
  ASSERT_TRUE(WaitIdle(sheet.page, kLongWaitMs));
  EXPECT_FALSE(IsWindow(info));
  EXPECT_EQ(MaintenanceIconId(sheet.page, IDC_PRINTER_INFO), IDI_PRINTER_INFO_NORMAL);
}

TEST_F(MaintenancePage, APressReleasedOffTheIconStartsNothingAndRestoresTheIcons) {
  InstallRecorder();
  MaintenanceSheet sheet(&context_);
  ASSERT_TRUE(sheet.page);
  const struct {
    int id;
    int pressed;
    int normal;
  } icons[] = {{IDC_TEST_PRINT, IDI_TEST_PRINT_PRESSED, IDI_TEST_PRINT_NORMAL},
               {IDC_PRINTER_INFO, IDI_PRINTER_INFO_PRESSED, IDI_PRINTER_INFO_NORMAL},
               {IDC_PRINTER_SETTING, IDI_PRINTER_SETTING_PRESSED, IDI_PRINTER_SETTING_NORMAL}};
  for (const auto& icon : icons) {
    SCOPED_TRACE(icon.id);
    PressAt(CenterOf(sheet.Item(icon.id)));
    ASSERT_TRUE(WaitIdle(sheet.page, kLongWaitMs));
    EXPECT_EQ(MaintenanceIconId(sheet.page, icon.id), icon.pressed);
    SavePicture(sheet.Sheet(), "maintenance_page_pressed.png");
    ReleaseAt(PageCorner(sheet.page));
    ASSERT_TRUE(WaitIdle(sheet.page, kLongWaitMs));
    EXPECT_EQ(MaintenanceIconId(sheet.page, icon.id), icon.normal);
  }
  // Pressed on one icon and released on another: that one has no press to finish.
  PressAt(CenterOf(sheet.Item(IDC_TEST_PRINT)));
  ReleaseAt(CenterOf(sheet.Item(IDC_PRINTER_SETTING)));
  ASSERT_TRUE(WaitIdle(sheet.page, kLongWaitMs));
  EXPECT_EQ(FindTopWindow(TEXT("Print Test")), nullptr);
  EXPECT_EQ(FindTopWindow(TEXT("Priner Information")), nullptr);
  EXPECT_TRUE(Starts().empty());
  EXPECT_FALSE(UtilityProcesses().Contains(UtilityKey));
}

TEST_F(MaintenancePage, OneUtilityAtATimeFrontedWhileItRunsAndEndedWithTheSheet) {
  ASSERT_NO_FATAL_FAILURE(StartPrinter());
  InstallUtility();
  MaintenanceSheet sheet(&context_);
  ASSERT_TRUE(sheet.page);

  {
    // The utility on a faster clock of its own (it inherits the clock's scale at its start): it
    // takes seconds of it to end. Its printer's answers keep half a second of real time.
    ScopedClockScale utilityClock(2);
    sheet.ClickIcon(IDC_PRINTER_SETTING);
    ASSERT_TRUE(WaitIdle(sheet.page, kLongWaitMs));
  }
  HWND utility = WaitForWindow(kUtilityTitle, kLongWaitMs);
  ASSERT_TRUE(utility);
  ASSERT_TRUE(UtilityProcesses().Contains(UtilityKey));
  // The utility has read the printer and waits for its user.
  ASSERT_TRUE(WaitIdle(utility, kLongWaitMs));
  DWORD firstId = 0;
  GetWindowThreadProcessId(utility, &firstId);
  EXPECT_EQ(MaintenanceIconId(sheet.page, IDC_PRINTER_SETTING), IDI_PRINTER_SETTING_NORMAL);

  // A second click starts none and brings the running utility's window to the front. The
  // utility's dialog thread may still be busy with its first read of the printer and miss the
  // call that fronts it: the user clicks again.
  const POINT button = CenterOf(sheet.Item(IDC_PRINTER_SETTING));
  bool fronted = false;
  for (int click = 0; click < 5 && !fronted; ++click) {
    PressAt(button);
    ASSERT_TRUE(WaitIdle(sheet.page, kLongWaitMs));
    EXPECT_EQ(GetForegroundWindow(), sheet.Sheet());
    ReleaseAt(button);
    ASSERT_TRUE(WaitIdle(sheet.page, kLongWaitMs));
    fronted = GetForegroundWindow() == utility;
    EXPECT_EQ(FindWindowW(nullptr, kUtilityTitle), utility);
    EXPECT_TRUE(UtilityProcesses().Contains(UtilityKey));
  }
  EXPECT_TRUE(fronted);

  // Once it has ended, the watcher lets it go and the next click starts it again.
  UniqueKernelHandle first(OpenProcess(PROCESS_ALL_ACCESS, FALSE, firstId));
  ASSERT_TRUE(first);
  PostMessageW(utility, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitForProcessEnd(first.Get(), kLongWaitMs));
  first.Reset();
  ASSERT_TRUE(WaitUntil([] { return !UtilityProcesses().Contains(UtilityKey); }, kLongWaitMs));
  sheet.ClickIcon(IDC_PRINTER_SETTING);
  ASSERT_TRUE(WaitIdle(sheet.page, kLongWaitMs));
  utility = WaitForWindow(kUtilityTitle, kLongWaitMs);
  ASSERT_TRUE(utility);
  DWORD secondId = 0;
  GetWindowThreadProcessId(utility, &secondId);
  EXPECT_NE(secondId, firstId);

  // Closing the sheet ends the utility with exit code 0, and its watcher lets it go.
  UniqueKernelHandle second(OpenProcess(PROCESS_ALL_ACCESS, FALSE, secondId));
  ASSERT_TRUE(second);
  sheet.Close();
  DWORD exitCode = STILL_ACTIVE;
  EXPECT_TRUE(WaitForProcessEnd(second.Get(), 0, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  second.Reset();
  EXPECT_TRUE(WaitUntil([] { return !UtilityProcesses().Contains(UtilityKey); }, kLongWaitMs));
}

TEST_F(MaintenancePage, TheUtilityGetsItsFullPathAndThePrinterName) {
  InstallRecorder();
  // The sheet's full name, not the public record's 31 characters; the longest name whose
  // command line fits in 259 characters.
  const WideString names[] = {WideString(40, TEXT('N')), WideString(194, TEXT('L'))};
  for (const WideString& name : names) {
    SCOPED_TRACE(name.size());
    StringCchCopyW(context_.PrinterName, 260, name.c_str());
    const size_t before = Starts().size();
    {
      MaintenanceSheet sheet(&context_);
      ASSERT_TRUE(sheet.page);
      sheet.ClickIcon(IDC_PRINTER_SETTING);
      ASSERT_TRUE(WaitIdle(sheet.page, kLongWaitMs));
      ASSERT_TRUE(WaitUntil([&] { return Starts().size() > before; }, kLongWaitMs));
    }
    ASSERT_TRUE(WaitUntil([] { return !UtilityProcesses().Contains(UtilityKey); }, kLongWaitMs));
    const std::vector<fwupdate::Start> starts = Starts();
    ASSERT_EQ(starts.size(), before + 1);
    EXPECT_EQ(starts.back().commandLine,
              TEXT("\"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\TLV820 UtilityTool.exe\" ") +
                  name);
  }
}

TEST_F(MaintenancePage, NothingStartsWithoutTheProgramForANetworkPrinterOrWithoutPermission) {
  struct Case {
    const char* what;
    bool installed;
    size_t nameLength;
    DWORD network;
    DWORD noPermission;
  } cases[] = {
      {"program missing", false, 4, 0, 0},
      // The quoted path and a blank take 65 characters: 194 more make the 259 that fit.
      {"command line of 260 characters", true, 195, 0, 0},
      {"network printer", true, 4, 1, 0},
      {"no permission", true, 4, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.installed) InstallRecorder();
    WideString name(c.nameLength, TEXT('P'));
    StringCchCopyW(context_.PrinterName, 260, name.c_str());
    context_.IsNetworkPrinter = c.network;
    context_.NoPermission = c.noPermission;
    MaintenanceSheet sheet(&context_);
    ASSERT_TRUE(sheet.page);
    if (c.network) {
      EXPECT_EQ(MaintenanceIconId(sheet.page, IDC_PRINTER_SETTING), IDI_PRINTER_SETTING_NETWORK);
      SavePicture(sheet.Sheet(), "maintenance_page_network.png");
      PressAt(CenterOf(sheet.Item(IDC_PRINTER_SETTING)));
      ASSERT_TRUE(WaitIdle(sheet.page, kLongWaitMs));
      EXPECT_EQ(MaintenanceIconId(sheet.page, IDC_PRINTER_SETTING), IDI_PRINTER_SETTING_NETWORK);
      ReleaseAt(CenterOf(sheet.Item(IDC_PRINTER_SETTING)));
    }
    if (c.noPermission) {
      for (int id : {IDC_TEST_PRINT_HEADING, IDC_TEST_PRINT_HINT, IDC_PRINTER_INFO_HEADING,
                     IDC_PRINTER_INFO_HINT, IDC_PRINTER_SETTING_HEADING, IDC_PRINTER_SETTING_HINT})
        EXPECT_FALSE(sheet.Enabled(id)) << id;
      for (int id : {IDC_TEST_PRINT, IDC_PRINTER_INFO, IDC_PRINTER_SETTING}) {
        EXPECT_TRUE(sheet.Enabled(id)) << id;
        sheet.ClickIcon(id);
        ASSERT_TRUE(WaitIdle(sheet.page, kLongWaitMs));
      }
      EXPECT_EQ(FindTopWindow(TEXT("Print Test")), nullptr);
      EXPECT_EQ(FindTopWindow(TEXT("Priner Information")), nullptr);
    }
    sheet.ClickIcon(IDC_PRINTER_SETTING);
    ASSERT_TRUE(WaitIdle(sheet.page, kLongWaitMs));
    EXPECT_FALSE(UtilityProcesses().Contains(UtilityKey));
  }
  EXPECT_TRUE(Starts().empty());
}

}  // namespace
