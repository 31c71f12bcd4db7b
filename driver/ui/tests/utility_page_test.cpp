// The device sheet's Utility page from the resource library, shown by PropertySheetW with a
// context of the test's own and clicked through the input path; the firmware-update program
// it starts is the outside stand-in, a separate process.
#include "utility_page.h"

#include "icon_page_fixture.h"
#include "ui_pages.h"
#include "ui_resource_ids.h"
#include "unique_handle.h"
#include "updater_processes.h"
#include "utility_page_ids.h"
#include "winplat_testing/built_files.h"
#include "winplat_testing/clock.h"

#include <wide_string.h>
#include <strsafe.h>

namespace {

using namespace icon_page_test;
using namespace winplat::testing;

constexpr WCHAR kSheetCaption[] = TEXT("V820 Properties");
constexpr WCHAR kUpdaterTitle[] = TEXT("V820_FW Update");
// Simulated milliseconds: ample for a process start on a loaded machine.
constexpr DWORD kStartWaitMs = 60000;

// The device sheet with the Utility page alone.
class DeviceSheet : public OnePageSheet {
 public:
  explicit DeviceSheet(SheetContext* context, const WCHAR* caption = kSheetCaption)
      : OnePageSheet({IDD_UTILITY_PAGE, TEXT("Utility"), UtilityPageProc}, context, caption,
                     PSH_NOAPPLYNOW, kStartWaitMs) {}
};

class UtilityPage : public IconPageTest {
 protected:
  void SetUp() override {
    IconPageTest::SetUp();
    StringCchCopyW(context_.PrinterName, 260, TEXT("V820"));
    StringCchCopyW(context_.DriverName, 260, TEXT("V820 Card Driver"));
  }
  void TearDown() override {
    // A failed test leaves no program running: the updater's window names its process.
    for (HWND updater; (updater = FindTopWindow(kUpdaterTitle, fwupdate::kWindowClass)) &&
                       EndProgramOf(updater, kStartWaitMs);) {
    }
    IconPageTest::TearDown();
  }
  void InstallUpdater() { Install(winplat::testing::BuiltFile(FWUPDATE_PROGRAM).c_str(), "TLV820 FWUpdate.exe"); }

  // A press and a release of the left button, each at a screen point, handled by the page.
  static void PressAndRelease(HWND page, POINT press, POINT release) {
    PressAt(press);
    ReleaseAt(release);
    ASSERT_TRUE(WaitIdle(page, kStartWaitMs));
  }
  static void ClickButton(const DeviceSheet& sheet) {
    const POINT at = CenterOf(sheet.Item(IDC_FIRMWARE_UPDATE));
    ASSERT_NO_FATAL_FAILURE(PressAndRelease(sheet.page, at, at));
  }

  SheetContext context_{};
};

TEST_F(UtilityPage, ShowsItsTextsAndOnlyTheFirmwareButton) {
  DeviceSheet sheet(&context_);
  ASSERT_TRUE(sheet.page);
  EXPECT_EQ(WindowText(sheet.Item(IDC_UTILITY_HEADING)), TEXT("Updating firmware"));
  EXPECT_EQ(WindowText(sheet.Item(IDC_UTILITY_HINT)),
            TEXT("Click on the button to perform a printer firmware update."));
  EXPECT_TRUE(IsWindowVisible(sheet.Item(IDC_FIRMWARE_UPDATE)));
  for (int hidden : {IDC_UTILITY_HIDDEN_ICON1, IDC_UTILITY_HIDDEN_ICON2, IDC_UTILITY_HIDDEN_TEXT1,
                     IDC_UTILITY_HIDDEN_TEXT2, IDC_UTILITY_HIDDEN_BUTTON, IDC_UTILITY_HIDDEN_TEXT3,
                     IDC_UTILITY_HIDDEN_TEXT4})
    EXPECT_FALSE(IsWindowVisible(sheet.Item(hidden))) << hidden;
  EXPECT_EQ(UtilityIconId(sheet.page, IDC_FIRMWARE_UPDATE), IDI_FIRMWARE_NORMAL);
  EXPECT_EQ(UtilityIconId(sheet.page, IDC_UTILITY_HIDDEN_ICON1), IDI_HIDDEN1_NORMAL);
  EXPECT_EQ(UtilityIconId(sheet.page, IDC_UTILITY_HIDDEN_ICON2), IDI_HIDDEN2_NORMAL);

  SavePicture(sheet.Sheet(), "utility_page.png");
}

TEST_F(UtilityPage, OneUpdaterAtATimeFrontedWhileItRunsAndEndedWithTheSheet) {
  InstallUpdater();
  DeviceSheet sheet(&context_);
  ASSERT_TRUE(sheet.page);

  {
    // The updater on a fast clock of its own (it inherits the clock's scale at its start): the
    // click on its Close button waits seconds of it for the thread of its ended window.
    ScopedClockScale updaterClock(10);
    ASSERT_NO_FATAL_FAILURE(ClickButton(sheet));
  }
  HWND updater = WaitForWindow(kUpdaterTitle, kStartWaitMs);
  ASSERT_TRUE(updater);
  std::vector<fwupdate::Start> starts = Starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].commandLine,
            TEXT("\"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\TLV820 FWUpdate.exe\" V820"));
  DWORD owner = 0;
  GetWindowThreadProcessId(updater, &owner);
  EXPECT_EQ(owner, starts[0].processId);

  // A second click starts none and brings the running program's window to the front.
  const POINT button = CenterOf(sheet.Item(IDC_FIRMWARE_UPDATE));
  PressAt(button);
  ASSERT_TRUE(WaitIdle(sheet.page));
  EXPECT_EQ(GetForegroundWindow(), sheet.Sheet());
  ReleaseAt(button);
  ASSERT_TRUE(WaitIdle(sheet.page));
  EXPECT_EQ(GetForegroundWindow(), updater);
  EXPECT_EQ(Starts().size(), 1u);

  // Once it has ended, the next click starts it again.
  UniqueKernelHandle first(OpenProcess(PROCESS_ALL_ACCESS, FALSE, starts[0].processId));
  ASSERT_TRUE(first);
  Click(FindChildByText(updater, TEXT("Close")));
  EXPECT_TRUE(WaitForProcessEnd(first.Get(), kStartWaitMs));
  first.Reset();
  ASSERT_TRUE(WaitUntil([] { return !UpdaterProcesses().Contains(UpdaterKey); }, kStartWaitMs));
  ASSERT_NO_FATAL_FAILURE(ClickButton(sheet));
  ASSERT_TRUE(WaitForWindow(kUpdaterTitle, kStartWaitMs));
  starts = Starts();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1].commandLine, starts[0].commandLine);

  // Closing the sheet ends the program, and its watcher lets it go.
  UniqueKernelHandle second(OpenProcess(PROCESS_ALL_ACCESS, FALSE, starts[1].processId));
  ASSERT_TRUE(second);
  sheet.Close();
  DWORD exitCode = STILL_ACTIVE;
  EXPECT_TRUE(WaitForProcessEnd(second.Get(), 0, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  second.Reset();
  EXPECT_TRUE(WaitUntil([] { return !UpdaterProcesses().Contains(UpdaterKey); }, kStartWaitMs));
  EXPECT_FALSE(FindTopWindow(kUpdaterTitle));
}

// The program is ended by the closing of the sheet whose click started it, whichever thread
// that sheet runs on, and by no other.
TEST_F(UtilityPage, EachSheetEndsOnlyTheProgramItStarted) {
  InstallUpdater();
  auto running = [](size_t start) {
    std::vector<fwupdate::Start> starts = Starts();
    if (starts.size() <= start) return false;
    const UniqueKernelHandle process(
        OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, starts[start].processId));
    if (!process) return false;
    const bool ended = WaitForProcessEnd(process.Get(), 0);
    return !ended;
  };
  {
    DeviceSheet first(&context_);
    ASSERT_TRUE(first.page);
    ASSERT_NO_FATAL_FAILURE(ClickButton(first));
    ASSERT_TRUE(WaitForWindow(kUpdaterTitle, kStartWaitMs));
    {
      DeviceSheet other(&context_, TEXT("V820 Properties (2)"));
      ASSERT_TRUE(other.page);
    }
    EXPECT_TRUE(running(0));
  }
  EXPECT_FALSE(running(0));
  ASSERT_TRUE(WaitUntil([] { return !UpdaterProcesses().Contains(UpdaterKey); }, kStartWaitMs));

  // A later sheet, on a thread of its own, ends what it started.
  DeviceSheet later(&context_);
  ASSERT_TRUE(later.page);
  ASSERT_NO_FATAL_FAILURE(ClickButton(later));
  ASSERT_TRUE(WaitForWindow(kUpdaterTitle, kStartWaitMs));
  ASSERT_EQ(Starts().size(), 2u);
  EXPECT_TRUE(running(1));
  later.Close();
  EXPECT_FALSE(running(1));
}

TEST_F(UtilityPage, APressReleasedElsewhereStartsNothingAndRestoresTheIcon) {
  InstallUpdater();
  DeviceSheet sheet(&context_);
  ASSERT_TRUE(sheet.page);
  PressAt(CenterOf(sheet.Item(IDC_FIRMWARE_UPDATE)));
  ASSERT_TRUE(WaitIdle(sheet.page));
  EXPECT_EQ(UtilityIconId(sheet.page, IDC_FIRMWARE_UPDATE), IDI_FIRMWARE_PRESSED);
  ReleaseAt(PageCorner(sheet.page));
  ASSERT_TRUE(WaitIdle(sheet.page));
  EXPECT_EQ(UtilityIconId(sheet.page, IDC_FIRMWARE_UPDATE), IDI_FIRMWARE_NORMAL);
  EXPECT_TRUE(Starts().empty());
  EXPECT_FALSE(UpdaterProcesses().Contains(UpdaterKey));
}

TEST_F(UtilityPage, ANetworkPrinterShowsTheUnavailableIconAndStartsNothing) {
  InstallUpdater();
  context_.IsNetworkPrinter = 1;
  DeviceSheet sheet(&context_);
  ASSERT_TRUE(sheet.page);
  EXPECT_EQ(UtilityIconId(sheet.page, IDC_FIRMWARE_UPDATE), IDI_FIRMWARE_NETWORK);
  SavePicture(sheet.Sheet(), "utility_page_network.png");
  PressAt(CenterOf(sheet.Item(IDC_FIRMWARE_UPDATE)));
  ASSERT_TRUE(WaitIdle(sheet.page));
  EXPECT_EQ(UtilityIconId(sheet.page, IDC_FIRMWARE_UPDATE), IDI_FIRMWARE_NETWORK);
  ReleaseAt(CenterOf(sheet.Item(IDC_FIRMWARE_UPDATE)));
  ASSERT_TRUE(WaitIdle(sheet.page));
  EXPECT_EQ(UtilityIconId(sheet.page, IDC_FIRMWARE_UPDATE), IDI_FIRMWARE_NETWORK);
  EXPECT_TRUE(Starts().empty());
  EXPECT_FALSE(UpdaterProcesses().Contains(UpdaterKey));
}

TEST_F(UtilityPage, NothingStartsWithoutTheProgramOrWithACommandLineThatWouldNotFit) {
  struct Case {
    const char* what;
    bool installed;
    size_t nameLength;
  } cases[] = {
      {"program missing", false, 4},
      // The quoted path and a blank take 62 characters: 197 more make the 259 that fit.
      {"command line of 260 characters", true, 198},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.installed) InstallUpdater();
    WideString name(c.nameLength, TEXT('P'));
    StringCchCopyW(context_.PrinterName, 260, name.c_str());
    DeviceSheet sheet(&context_);
    ASSERT_TRUE(sheet.page);
    ASSERT_NO_FATAL_FAILURE(ClickButton(sheet));
    EXPECT_FALSE(UpdaterProcesses().Contains(UpdaterKey));
    EXPECT_EQ(UtilityIconId(sheet.page, IDC_FIRMWARE_UPDATE), IDI_FIRMWARE_NORMAL);
  }
  EXPECT_TRUE(Starts().empty());
}

}  // namespace
