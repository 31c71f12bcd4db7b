// Port monitors, the driver folder, the printer's and the user's default DEVMODE, and the
// driver's property sheets behind DocumentPropertiesW and PrinterProperties.
#include <windows.h>
#include <winspool.h>

#include "spooler/properties.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/spooler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The exact spelling matters: the tests find this monitor in the enumerated names with a
// case-sensitive comparison, so it must come back as it was given.
constexpr char16_t kMonitor[] = u"TELVORINE V820 TCP/IP Port Monitor";

// Lists the installed monitors through the usual two-call protocol: a call without a buffer yields
// the size, a second one fills it. The names are returned in enumeration order, and `dlls`, when
// given, receives the DLL names in the same order, so an index into one is valid for the other.
std::vector<std::u16string> MonitorNames(std::vector<std::u16string>* dlls = nullptr) {
  DWORD needed = 0, returned = 0;
  EXPECT_FALSE(EnumMonitorsW(nullptr, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  // A buffer one byte short must be refused as a whole: no record is counted, even though the
  // leading ones would fit.
  EXPECT_FALSE(EnumMonitorsW(nullptr, 2, buffer.data(), needed - 1, &needed, &returned));
  EXPECT_EQ(returned, 0u);
  EXPECT_TRUE(EnumMonitorsW(nullptr, 2, buffer.data(), needed, &needed, &returned));
  std::vector<std::u16string> names;
  for (DWORD i = 0; i < returned; ++i) {
    // The records lie as an array at the start of the buffer and their string members are plain
    // pointers, so the texts are copied out before the buffer goes away.
    const auto& m = reinterpret_cast<const MONITOR_INFO_2W*>(buffer.data())[i];
    names.push_back(m.pName);
    EXPECT_EQ(std::u16string(m.pEnvironment), u"Windows x64");
    if (dlls) dlls->push_back(m.pDLLName);
  }
  return names;
}

TEST(SpoolerMonitors, AddedOnceAndLeftInstalledWhenAddedAgain) {
  winplat::testing::ScopedMachine machine;
  const std::vector<std::u16string> before = MonitorNames();
  EXPECT_NE(std::find(before.begin(), before.end(), u"Local Port"), before.end());
  EXPECT_EQ(std::find(before.begin(), before.end(), kMonitor), before.end());

  MONITOR_INFO_2W info = {const_cast<LPWSTR>(kMonitor), const_cast<LPWSTR>(u"Windows x64"),
                          const_cast<LPWSTR>(u"TLV820tcpportmon.dll")};
  ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  // The second attempt differs in case, leaves out the environment and names another DLL. It is
  // still a duplicate, because the name alone identifies a monitor and is compared without regard
  // to case.
  MONITOR_INFO_2W again = {const_cast<LPWSTR>(u"telvorine v820 tcp/ip port monitor"), nullptr,
                           const_cast<LPWSTR>(u"other.dll")};
  EXPECT_FALSE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&again)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_MONITOR_ALREADY_INSTALLED));

  std::vector<std::u16string> dlls;
  const std::vector<std::u16string> after = MonitorNames(&dlls);
  // One more entry than before means the refused call added nothing beside the accepted one.
  ASSERT_EQ(after.size(), before.size() + 1);
  // The position found at level 2 is used again for the level 1 list below, so both levels must
  // enumerate in the same order.
  const size_t at =
      static_cast<size_t>(std::find(after.begin(), after.end(), kMonitor) - after.begin());
  ASSERT_LT(at, after.size());
  EXPECT_EQ(dlls[at], u"TLV820tcpportmon.dll") << "the first installation stays";

  DWORD needed = 0, returned = 0;
  std::vector<BYTE> names(4096);
  ASSERT_TRUE(EnumMonitorsW(nullptr, 1, names.data(), 4096, &needed, &returned));
  EXPECT_EQ(std::u16string(reinterpret_cast<const MONITOR_INFO_1W*>(names.data())[at].pName),
            kMonitor);
}

TEST(SpoolerMonitors, RefusesWhatWindowsRefuses) {
  winplat::testing::ScopedMachine machine;
  // One refused AddMonitorW call. Each row departs from a valid request in a single respect, so
  // the expected error can be put down to that one reason.
  struct Case {
    const char* name;
    const WCHAR* server;
    DWORD level;
    MONITOR_INFO_2W info;
    DWORD error;
  };
  const Case cases[] = {
      {"built-in name",
       nullptr,
       2,
       {const_cast<LPWSTR>(u"Local Port"), nullptr, const_cast<LPWSTR>(u"x.dll")},
       ERROR_PRINT_MONITOR_ALREADY_INSTALLED},
      {"no name",
       nullptr,
       2,
       {nullptr, nullptr, const_cast<LPWSTR>(u"x.dll")},
       ERROR_INVALID_PARAMETER},
      {"no dll", nullptr, 2, {const_cast<LPWSTR>(u"M"), nullptr, nullptr}, ERROR_INVALID_PARAMETER},
      {"other environment",
       nullptr,
       2,
       {const_cast<LPWSTR>(u"M"), const_cast<LPWSTR>(u"Windows NT x86"),
        const_cast<LPWSTR>(u"x.dll")},
       ERROR_INVALID_ENVIRONMENT},
      {"level 1",
       nullptr,
       1,
       {const_cast<LPWSTR>(u"M"), nullptr, const_cast<LPWSTR>(u"x.dll")},
       ERROR_INVALID_LEVEL},
      {"remote server",
       u"\\\\server",
       2,
       {const_cast<LPWSTR>(u"M"), nullptr, const_cast<LPWSTR>(u"x.dll")},
       ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // AddMonitorW takes a pointer to non-const data, so each call gets its own copy of the
    // constant row.
    MONITOR_INFO_2W info = c.info;
    EXPECT_FALSE(
        AddMonitorW(const_cast<LPWSTR>(c.server), c.level, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_EQ(GetLastError(), c.error);
  }
  // A fresh machine lists three monitors. Finding three again after the loop shows that none of
  // the refused calls left an entry behind.
  EXPECT_EQ(MonitorNames().size(), 3u);
}

TEST(SpoolerDriverDirectory, TheMachinesFolderInBytes) {
  winplat::testing::ScopedMachine machine;
  const std::u16string expect = u"C:\\Windows\\System32\\spool\\drivers\\x64";
  // Sizes here are in bytes, not characters: the path has 37 UTF-16 units, so with the terminator
  // it needs (37 + 1) * 2 = 76 bytes.
  const DWORD bytes = static_cast<DWORD>((expect.size() + 1) * 2);
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, bytes);
  WCHAR folder[260] = {};
  // 75 bytes is one short of the whole string, which is the boundary where the call must still
  // fail.
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder),
                                          bytes - 1, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder),
                                         sizeof folder, &needed));
  EXPECT_EQ(std::u16string(folder), expect);
  EXPECT_EQ(needed, bytes);
  // The folder must exist after the call, both through its Windows path and, below, as a directory
  // under the machine's root on the host.
  EXPECT_NE(GetFileAttributesW(folder) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_TRUE(
      std::filesystem::is_directory(machine.Root() / "c/Windows/System32/spool/drivers/x64"));

  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, const_cast<LPWSTR>(u"Windows IA64"), 1,
                                          reinterpret_cast<LPBYTE>(folder), sizeof folder,
                                          &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 2, reinterpret_cast<LPBYTE>(folder),
                                          sizeof folder, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

// Holds two handles to one printer: `admin_` opened with full access and `user_` with no defaults.
// Tests write through one and read through the other, which shows what is stored with the printer
// or the user and not with a handle. TearDown closes both before `machine_` is destroyed.
class SpoolerDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    winplat::testing::AddPrinter({.name = u"V820", .port = u"USB001", .driver = u"V820"});
    PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"V820"), &admin_, &all));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"V820"), &user_, nullptr));
  }
  void TearDown() override {
    ClosePrinter(admin_);
    ClosePrinter(user_);
  }

  // A DEVMODE with a driver part of 4 bytes holding `extra`.
  static std::vector<BYTE> DevMode(short copies, DWORD extra) {
    // dmSize covers the public part and dmDriverExtra the 4 bytes after it, so the whole record is
    // their sum. A reader finds the driver part through these two fields, which is why they must
    // match the layout built here.
    std::vector<BYTE> bytes(sizeof(DEVMODEW) + 4);
    auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = 4;
    dm->dmFields = DM_COPIES;
    dm->dmCopies = copies;
    std::memcpy(bytes.data() + sizeof(DEVMODEW), &extra, 4);
    return bytes;
  }
  // GetPrinterW's pDevMode at a level: dmCopies and the driver part, or -1 without one.
  std::pair<int, DWORD> Read(HANDLE printer, DWORD level) {
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(printer, level, nullptr, 0, &needed));
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetPrinterW(printer, level, buffer.data(), needed, &needed));
    // Levels 8 and 9 both use a structure with pDevMode as its single member, so one cast serves
    // both. Level 2 has it among many others.
    const DEVMODEW* dm = level == 2 ? reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pDevMode
                                    : reinterpret_cast<PRINTER_INFO_8W*>(buffer.data())->pDevMode;
    if (!dm) return {-1, 0};
    DWORD extra = 0;
    // The driver part starts dmSize bytes into the record. It is copied and not read through a
    // DWORD pointer, since nothing here guarantees its alignment.
    std::memcpy(&extra, reinterpret_cast<const BYTE*>(dm) + dm->dmSize, 4);
    return {dm->dmCopies, extra};
  }
  // Stores a DEVMODE at level 2, or at another level through the one-pointer structure. A null
  // `devMode` passes a null pDevMode, whose meaning depends on the level: level 9 drops the user's
  // default, level 2 leaves the printer's as it is.
  BOOL Set(HANDLE printer, DWORD level, std::vector<BYTE>* devMode) {
    PRINTER_INFO_2W info2 = {};
    PRINTER_INFO_9W info9 = {};
    auto* dm = devMode ? reinterpret_cast<DEVMODEW*>(devMode->data()) : nullptr;
    info2.pDevMode = dm;
    info9.pDevMode = dm;
    return SetPrinterW(
        printer, level,
        level == 2 ? reinterpret_cast<LPBYTE>(&info2) : reinterpret_cast<LPBYTE>(&info9), 0);
  }
  // The DEVMODE a job started on `printer` carries: dmCopies, or -1.
  int JobCopies(HANDLE printer) {
    DOC_INFO_1W doc = {const_cast<LPWSTR>(u"Card"), nullptr, nullptr};
    const DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    EXPECT_NE(id, 0u);
    DWORD needed = 0;
    // This call only fetches the size, so its result is ignored; the second call is the one that
    // must succeed.
    GetJobW(printer, id, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetJobW(printer, id, 2, buffer.data(), needed, &needed));
    // The job was started only to look at its DEVMODE. Aborting it leaves the handle free for
    // another document, so this helper can be called repeatedly on one handle.
    AbortPrinter(printer);
    const DEVMODEW* dm = reinterpret_cast<JOB_INFO_2W*>(buffer.data())->pDevMode;
    return dm ? dm->dmCopies : -1;
  }

  winplat::testing::ScopedMachine machine_;
  HANDLE admin_ = nullptr;
  HANDLE user_ = nullptr;
};

// Walks through the order in which a job's DEVMODE is chosen: the one its handle was opened with,
// then the user's default, then the printer's, then none. The copy counts 7, 5 and 2 tell which
// source was used.
TEST_F(SpoolerDefaults, PrinterAndUserDefaultsRoundTripAndJobsStartFromThem) {
  EXPECT_EQ(Read(user_, 2).first, -1);
  EXPECT_EQ(JobCopies(user_), -1);

  std::vector<BYTE> printerDm = DevMode(2, 0xA1A2A3A4);
  ASSERT_TRUE(Set(admin_, 2, &printerDm));
  EXPECT_EQ(Read(user_, 2), std::make_pair(2, DWORD{0xA1A2A3A4}));
  EXPECT_EQ(Read(user_, 8), std::make_pair(2, DWORD{0xA1A2A3A4}));
  // Setting the printer's default does not create one for the user; level 9 stays empty although
  // level 2 already shows a DEVMODE.
  EXPECT_EQ(Read(user_, 9).first, -1);
  EXPECT_EQ(JobCopies(user_), 2);

  std::vector<BYTE> userDm = DevMode(5, 0xB1B2B3B4);
  ASSERT_TRUE(Set(user_, 9, &userDm)) << "the user's own default needs no administration";
  EXPECT_EQ(Read(user_, 9), std::make_pair(5, DWORD{0xB1B2B3B4}));
  EXPECT_EQ(Read(user_, 2).first, 5) << "the user's default wins at level 2";
  // Level 8 still gives the printer's own 2 copies, so the user's 5 were stored beside them and
  // did not replace them.
  EXPECT_EQ(Read(user_, 8).first, 2);
  EXPECT_EQ(JobCopies(user_), 5);

  // A handle opened with a DEVMODE keeps it for its jobs.
  std::vector<BYTE> own = DevMode(7, 0);
  PRINTER_DEFAULTSW defaults = {nullptr, reinterpret_cast<DEVMODEW*>(own.data()), 0};
  HANDLE withOwn = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"V820"), &withOwn, &defaults));
  EXPECT_EQ(JobCopies(withOwn), 7);
  ClosePrinter(withOwn);

  // Removing the user's default uncovers the printer's again, so the next job goes from 5 copies
  // back to 2.
  ASSERT_TRUE(Set(user_, 9, nullptr));
  EXPECT_EQ(Read(user_, 9).first, -1);
  EXPECT_EQ(JobCopies(user_), 2);
  ASSERT_TRUE(Set(admin_, 2, nullptr)) << "no DEVMODE leaves the default";
  EXPECT_EQ(Read(user_, 8).first, 2);
}

TEST_F(SpoolerDefaults, RefusesWhatWindowsRefuses) {
  std::vector<BYTE> dm = DevMode(3, 0);
  EXPECT_FALSE(Set(user_, 2, &dm));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Level 8 reads only the printer's default, so -1 shows that the denied call stored nothing.
  EXPECT_EQ(Read(user_, 8).first, -1);
  // A dmSize of 8 would end the record inside the device name, long before the fields a reader
  // needs, so the record is refused even with full access.
  reinterpret_cast<DEVMODEW*>(dm.data())->dmSize = 8;
  EXPECT_FALSE(Set(admin_, 2, &dm));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(Set(admin_, 5, &dm));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  PRINTER_INFO_9W info = {};
  // The last argument is a printer command. Together with level 9 a command other than 0 is not
  // supported.
  EXPECT_FALSE(SetPrinterW(admin_, 9, reinterpret_cast<LPBYTE>(&info), 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

TEST_F(SpoolerDefaults, PropertiesGoToTheDriversInterface) {
  DEVMODEW out = {};
  SetLastError(0);
  EXPECT_EQ(DocumentPropertiesW(nullptr, user_, nullptr, nullptr, nullptr, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
  EXPECT_FALSE(PrinterProperties(nullptr, user_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
  std::vector<BYTE> dm = DevMode(2, 0);
  ASSERT_TRUE(Set(admin_, 2, &dm));
  // A size query can be answered without a driver once a default exists: the result is the public
  // part plus the 4 driver bytes. Before that there was nothing to measure and the same call gave
  // -1.
  EXPECT_EQ(DocumentPropertiesW(nullptr, user_, nullptr, nullptr, nullptr, 0),
            static_cast<LONG>(sizeof(DEVMODEW) + 4))
      << "the size is known from the default";
  // Filling a DEVMODE is the driver's work, so with no handler set this fails although the size is
  // known.
  EXPECT_EQ(DocumentPropertiesW(nullptr, user_, nullptr, &out, nullptr, DM_OUT_BUFFER), -1);

  std::u16string seen;
  DWORD seenMode = 0;
  // The handler stands in for the driver's interface and records what it is given. Its lambdas
  // refer to locals of this test, so it has to be cleared before the test returns.
  winplat::spooler::SetPropertiesHandler(
      {.documentProperties = [&](HWND, HANDLE, const std::u16string& name, DEVMODEW* output,
                                 const DEVMODEW*, DWORD mode) -> LONG {
         seen = name;
         seenMode = mode;
         if (output) output->dmCopies = 9;
         return IDOK;
       },
       .printerProperties = [&](HWND, HANDLE, const std::u16string& name) -> BOOL {
         seen = name + u" device";
         return TRUE;
       }});
  // The handler's own result comes back unchanged, and `out` is the caller's buffer itself, as the
  // 9 copies written there show.
  EXPECT_EQ(
      DocumentPropertiesW(nullptr, user_, nullptr, &out, nullptr, DM_OUT_BUFFER | DM_IN_PROMPT),
      IDOK);
  EXPECT_EQ(seen, u"V820");
  EXPECT_EQ(seenMode, static_cast<DWORD>(DM_OUT_BUFFER | DM_IN_PROMPT));
  EXPECT_EQ(out.dmCopies, 9);
  EXPECT_TRUE(PrinterProperties(nullptr, user_));
  EXPECT_EQ(seen, u"V820 device");
  winplat::spooler::SetPropertiesHandler({});
  EXPECT_FALSE(PrinterProperties(nullptr, user_));
  // A null handle is reported as such and not as a missing driver, although no handler is set at
  // this point.
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, nullptr, nullptr, nullptr, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
