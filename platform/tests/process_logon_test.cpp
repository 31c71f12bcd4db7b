// The logon: the Run key's programs started without arguments.
#include "process_test_support.h"

#include <winplat_testing/logon.h>

namespace winplat::process_test {
namespace {

// The tests write values under this key and let LogOn start the programs they name, as a sign-in
// would. LogOn returns one entry for each start it tried, and the process handles in those entries
// are the caller's to close.
constexpr const char16_t* kRunKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

void SetRun(const char16_t* name, std::u16string value, DWORD type = REG_SZ) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, kRunKey, &key), ERROR_SUCCESS);
  // The registry counts bytes and includes the closing NUL, so a value of 7 characters is stored
  // as 16 bytes.
  ASSERT_EQ(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

using Logon = ProcessTest;

TEST_F(Logon, StartsEachRunProgramWithoutArgumentsInTheKeysOrder) {
  SetRun(u"TLV820", kMonitor);
  SetRun(u"Utility", Quoted(kUtility) + u" exit 9");
  SetRun(u"Gone", u"C:\\Windows\\System32\\Gone.exe");
  SetRun(u"Number", u"ignored", REG_BINARY);

  std::vector<testing::LoggedOnProgram> started = testing::LogOn();
  // Four values give three entries: the REG_BINARY one is passed over, while the missing program
  // keeps its place with a null process and its error.
  ASSERT_EQ(started.size(), 3u);
  EXPECT_EQ(started[0].valueName, u"TLV820");
  EXPECT_EQ(started[0].program, kMonitor);
  EXPECT_EQ(started[1].program, kUtility);
  EXPECT_EQ(started[2].process, nullptr);
  EXPECT_EQ(started[2].error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // Only the first two entries have a process to wait for. The second value ended in "exit 9", so
  // code 0 and a line of just the quoted program show that its arguments were dropped.
  for (int i = 0; i < 2; ++i) {
    DWORD code = 1;
    ASSERT_TRUE(testing::WaitForProcessEnd(started[i].process, 20000, &code));
    EXPECT_EQ(code, 0u);  // no arguments: the program's own default
    auto report = ChildReport(machine_.Root(), started[i].processId);
    EXPECT_EQ(report["arguments"], "");
    EXPECT_EQ(report["line"], i == 0 ? ToUtf8(kMonitor) : ToUtf8(Quoted(kUtility)));
    CloseHandle(started[i].process);
  }
}

TEST_F(Logon, WaitForTheEndOfARunningProgramHasALimit) {
  PROCESS_INFORMATION info;
  ASSERT_TRUE(Start(Quoted(kUtility) + u" sleep", info));
  // Running out of time only returns false; the program goes on and has to be terminated below.
  EXPECT_FALSE(testing::WaitForProcessEnd(info.hProcess, 50));
  ASSERT_TRUE(TerminateProcess(info.hProcess, 0));
  EXPECT_TRUE(testing::WaitForProcessEnd(info.hProcess, 20000));
  Close(info);
}

TEST_F(Logon, NoRunKeyStartsNothing) {
  EXPECT_TRUE(testing::LogOn().empty());
}

}  // namespace
}  // namespace winplat::process_test
