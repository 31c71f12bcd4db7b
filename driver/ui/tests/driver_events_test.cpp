#include "ui_events.h"

#include "status_monitor_standin.h"
#include "unique_handle.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/waits.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/system.h"

#include <winspool.h>
#include <winddiui.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <wide_string.h>

namespace {

namespace fs = std::filesystem;
using v820::testing::StatusMonitorStandIn;

// Simulated milliseconds: ample for the monitor's thread on a loaded machine.
constexpr DWORD kMonitorEndMs = 250000;
constexpr const WCHAR* kRunKey = TEXT("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");

// The defaulted comparison covers all three strings, so counting a monitor also checks its
// environment and its DLL.
struct Monitor {
  WideString name, environment, dll;
  bool operator==(const Monitor&) const = default;
};

// The first call only asks for the size, the second fills the buffer. If that one fails, the list
// comes back empty.
std::vector<Monitor> InstalledMonitors() {
  DWORD needed = 0, count = 0;
  EnumMonitorsW(nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  std::vector<Monitor> monitors;
  if (!EnumMonitorsW(nullptr, 2, buffer.data(), needed, &needed, &count)) return monitors;
  const auto* info = reinterpret_cast<const MONITOR_INFO_2W*>(buffer.data());
  // The names point into the buffer, so they are turned into strings before it goes out of scope.
  for (DWORD i = 0; i < count; ++i)
    monitors.push_back(
        {info[i].pName, info[i].pEnvironment ? info[i].pEnvironment : TEXT(""), info[i].pDLLName});
  return monitors;
}

// The Run value's type and bytes, or nothing when it is missing.
std::optional<std::pair<DWORD, WideString>> RunValue() {
  UniqueRegistryKey key;
  if (RegOpenKeyW(HKEY_LOCAL_MACHINE, kRunKey, key.Put()) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0, size = 0;
  std::optional<std::pair<DWORD, WideString>> value;
  if (RegQueryValueExW(key.Get(), TEXT("TLV820"), nullptr, &type, nullptr, &size) ==
      ERROR_SUCCESS) {
    // The size is in bytes and counts a stored terminator, which therefore stays part of the
    // string. The fill character would show up if fewer characters were written than announced.
    WideString data(size / sizeof(WCHAR), TEXT('?'));
    RegQueryValueExW(key.Get(), TEXT("TLV820"), nullptr, &type,
                     reinterpret_cast<BYTE*>(data.data()), &size);
    value.emplace(type, data);
  }
  return value;
}

void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

class DriverEvents : public ::testing::Test {
 protected:
  // Drive C: of the simulated machine is the folder "c" below its root, which lets the tests use
  // ordinary file calls.
  fs::path System32() const { return machine_.Root() / "c" / "Windows" / "System32"; }

  winplat::testing::ScopedMachine machine_;
  // The removal's waits (2 s for the monitor, the pipe's retries) pass fast.
  winplat::testing::ScopedClockScale clock_{50};
};

TEST_F(DriverEvents, InstallationRegistersTheStatusMonitorAndThePortMonitor) {
  const Monitor portMonitor{TEXT("TELVORINE V820 TCP/IP Port Monitor"), TEXT("Windows x64"),
                            TEXT("TLV820tcpportmon.dll")};
  for (int time = 1; time <= 2; ++time) {
    SCOPED_TRACE(time);  // a second installation changes nothing
    EXPECT_EQ(HandleDriverEvent(DRIVER_EVENT_INITIALIZE, 3, nullptr, 0), S_OK);
    const auto run = RunValue();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->first, static_cast<DWORD>(REG_SZ));
    // The path has 32 characters; the length 33 includes the terminating zero, so the value must
    // have been stored together with it.
    EXPECT_EQ(run->second, WideString(TEXT("C:\\Windows\\System32\\TLV820SM.exe\0"), 33));
    const std::vector<Monitor> monitors = InstalledMonitors();
    // Exactly one match, also in the second round: installing again must not add the monitor
    // twice.
    EXPECT_EQ(std::count(monitors.begin(), monitors.end(), portMonitor), 1);
  }
}

// Each row is a full cycle of install, create files, remove and check. The package's own files
// must go in every row, while the configuration folder goes only when nothing foreign is left in
// it.
TEST_F(DriverEvents, RemovalEndsTheStatusMonitorAndDeletesThePackagesFiles) {
  struct Case {
    const char* what;
    bool monitorRunning;
    bool logThere;  // the debug log, which is not the driver's to delete
    DWORD major;    // Windows version: the configuration folder moves with it
    const char* configUnder;
  } cases[] = {
      {"monitor running, nothing else there", true, false, 10, "Users/Public"},
      {"monitor running, the log there", true, true, 10, "Users/Public"},
      {"no monitor", false, false, 6, "Users/Public"},
      {"before Windows Vista", true, false, 5, "Users/Public/Documents"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    winplat::testing::SetWindowsVersion(c.major, 1, TEXT("2600"));
    // The removal in the round before deleted the Run value, so each row installs anew.
    ASSERT_EQ(HandleDriverEvent(DRIVER_EVENT_INITIALIZE, 3, nullptr, 0), S_OK);
    const fs::path config = machine_.Root() / "c" / c.configUnder / "TELVORINE" / "Config";
    Touch(System32() / "TLV820SM.exe");
    Touch(System32() / "TLV820StatusStr.ini");
    Touch(config / "V820 card.ccfg");
    Touch(config / "V820.scfg");
    if (c.logThere) Touch(config / "log.txt");
    std::unique_ptr<StatusMonitorStandIn> monitor;
    if (c.monitorRunning) monitor = std::make_unique<StatusMonitorStandIn>();

    EXPECT_EQ(HandleDriverEvent(DRIVER_EVENT_DELETE, 3, nullptr, 0), S_OK);
    if (monitor) {
      EXPECT_EQ(monitor->Messages(1), std::vector<WideString>{TEXT("ExitStatus")});
      // It ends serving once it has let the connection go.
      EXPECT_TRUE(winplat::testing::WaitUntil([&] { return monitor->Exited(); }, kMonitorEndMs));
    }
    EXPECT_FALSE(RunValue());
    EXPECT_FALSE(fs::exists(System32() / "TLV820SM.exe"));
    EXPECT_FALSE(fs::exists(System32() / "TLV820StatusStr.ini"));
    EXPECT_FALSE(fs::exists(config / "V820 card.ccfg"));
    EXPECT_FALSE(fs::exists(config / "V820.scfg"));
    EXPECT_EQ(fs::exists(config / "log.txt"), c.logThere);
    // With the log still inside, the folder has to stay; without it, the folder is removed as
    // well.
    EXPECT_EQ(fs::exists(config), c.logThere);
    // The first three rows share one folder. A log left by the second would break the third, which
    // expects none.
    fs::remove_all(config);
  }
}

TEST_F(DriverEvents, OtherEventsAndAMissingConfigurationFolderChangeNothing) {
  Touch(System32() / "TLV820SM.exe");
  // Event 3 is neither the initialize nor the delete event; it still reports S_OK but must not
  // touch the registry or the files.
  EXPECT_EQ(HandleDriverEvent(3, 3, nullptr, 0), S_OK);
  EXPECT_FALSE(RunValue());
  EXPECT_TRUE(fs::exists(System32() / "TLV820SM.exe"));

  // Removal without the folder still does the rest; the public folder stays.
  ASSERT_EQ(HandleDriverEvent(DRIVER_EVENT_INITIALIZE, 3, nullptr, 0), S_OK);
  // No configuration folder was created in this test, so its absence must neither fail the event
  // nor stop the other deletions.
  EXPECT_EQ(HandleDriverEvent(DRIVER_EVENT_DELETE, 3, nullptr, 0), S_OK);
  EXPECT_FALSE(RunValue());
  EXPECT_FALSE(fs::exists(System32() / "TLV820SM.exe"));
  EXPECT_TRUE(fs::exists(machine_.Root() / "c" / "Users" / "Public"));
}

}  // namespace
