// A windowed program started through CreateProcessW: its command line, its window found and
// clicked from the test, and no window left listed once it ends.
#include "process_test_support.h"

#include <winplat_testing/built_files.h>
#include <winplat_testing/remote.h>
#include <winplat_testing/waits.h>
#include <winplat_testing/windows.h>

namespace winplat::process_test {
namespace {

using namespace winplat::testing;

constexpr char16_t kTitle[] = u"Process Window";

// The program's window, once it is listed (null when it is not within the bounded wait).
HWND WaitForProgramWindow() {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindWindowW(u"ProcessWindow", kTitle)) != nullptr; });
  return found;
}

class ProcessWindows : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    Install(winplat::testing::BuiltFile(PROCESS_WINDOW_CHILD), kUtility);
  }
};

TEST_F(ProcessWindows, StartedProgramIsFoundClickedAndGoneOnceTerminated) {
  PROCESS_INFORMATION info;
  ASSERT_TRUE(Start(Quoted(kUtility) + u"  \t/config \"C:\\Card Files\\a b.ini\"", info));
  HWND window = WaitForProgramWindow();
  ASSERT_TRUE(window);
  const auto report = ChildReport(machine_.Root(), info.dwProcessId);
  EXPECT_EQ(report.at("line"),
            "\"C:\\Program Files\\V820 Test\\TLV820 UtilityTool.exe\"  \t/config "
            "\"C:\\Card Files\\a b.ini\"");
  EXPECT_EQ(report.at("arguments"), "/config \"C:\\Card Files\\a b.ini\"");

  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  EXPECT_EQ(process, info.dwProcessId);
  HWND button = FindChildByText(window, u"Press");
  ASSERT_TRUE(button);
  Click(button);
  ASSERT_TRUE(WaitIdle(window));
  EXPECT_EQ(WindowText(window), u"Clicked");
  EXPECT_EQ(FindWindowW(nullptr, u"clicked"), window);

  ASSERT_TRUE(TerminateProcess(info.hProcess, 9));
  ExpectEnds(info.hProcess, 9);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(FindWindowW(u"ProcessWindow", nullptr), nullptr);
  EXPECT_EQ(FindWindowW(nullptr, u"Clicked"), nullptr);
  Close(info);
}

TEST_F(ProcessWindows, ExitProcessWhileAMessageBoxIsUpLeavesNoWindowListed) {
  PROCESS_INFORMATION info;
  ASSERT_TRUE(Start(Quoted(kUtility) + u" msgbox", info));
  ExpectEnds(info.hProcess, 5);
  // Taken away by the program itself at its exit, not by a reader that finds it dead.
  EXPECT_FALSE(fs::exists(machine_.Root() / "windows" /
                          (std::to_string(info.dwProcessId) + ".list")));
  EXPECT_EQ(FindWindowW(u"ProcessWindow", nullptr), nullptr);
  EXPECT_EQ(FindWindowW(nullptr, u"Busy"), nullptr);
  EXPECT_TRUE(remote::OtherProcesses().empty());
  Close(info);
}

}  // namespace
}  // namespace winplat::process_test
