// HTML Help on the machine: each call recorded with its caller, file, command and data, from
// this process and from another one, and no window opened.
#include <htmlhelp.h>
#include <windows.h>
#include <winplat_testing/help.h>
#include <winplat_testing/machine.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

using winplat::testing::HelpCall;
using winplat::testing::HelpCalls;

// The LPARAM carries the address of the caller's int. Returning TRUE keeps EnumWindows going to
// the end.
BOOL CALLBACK CountWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

int TopWindowCount() {
  int count = 0;
  EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

// Each test gets its own scoped machine, which is why the record is expected to start empty.
class Help : public ::testing::Test {
 protected:
  winplat::testing::ScopedMachine machine_;
};

TEST_F(Help, CallsAreRecordedInOrderAndOpenNothing) {
  EXPECT_TRUE(HelpCalls().empty());
  HWND owner = CreateWindowExW(0, u"Static", u"Page", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  // Counted once the owner exists, so a later difference could only come from the help calls.
  const int windows = TopWindowCount();

  const std::u16string chm = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\TLV820hhe.chm";
  EXPECT_EQ(HtmlHelpW(owner, chm.c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
  // Names a line of the record could not hold as they stand.
  const std::u16string odd = u"C:\\100% sure\\tab\there\nand line.chm";
  EXPECT_EQ(HtmlHelpW(nullptr, odd.c_str(), HH_DISPLAY_TOPIC, 7), nullptr);
  // A null file name is recorded as an empty string.
  EXPECT_EQ(HtmlHelpW(nullptr, nullptr, HH_CLOSE_ALL, 0), nullptr);

  const std::vector<HelpCall> expected = {{owner, chm, HH_DISPLAY_TOPIC, 0},
                                          {nullptr, odd, HH_DISPLAY_TOPIC, 7},
                                          {nullptr, u"", HH_CLOSE_ALL, 0}};
  EXPECT_EQ(HelpCalls(), expected);
  EXPECT_EQ(TopWindowCount(), windows);

  winplat::testing::ClearHelpCalls();
  EXPECT_TRUE(HelpCalls().empty());
  HtmlHelpW(owner, u"a.chm", HH_DISPLAY_TOPIC, 0);
  EXPECT_EQ(HelpCalls(), (std::vector<HelpCall>{{owner, u"a.chm", HH_DISPLAY_TOPIC, 0}}));
  DestroyWindow(owner);
}

TEST_F(Help, CallsOfAnotherProcessOfTheMachineAreSeen) {
  HtmlHelpW(nullptr, u"first.chm", HH_DISPLAY_TOPIC, 0);
  // The child carries on with the parent's machine, so its call should land in the same record.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HtmlHelpW(nullptr, u"second.chm", HH_DISPLAY_TOPIC, 0);
    // _exit skips destructors and exit handlers, so the child neither tears down the shared
    // machine nor runs the remaining tests.
    _exit(0);
  }
  int status = 0;
  // Waiting makes sure the child's call is complete before the record is read, and fixes the
  // order: "first.chm", then "second.chm".
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  const std::vector<HelpCall> calls = HelpCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].file, u"first.chm");
  EXPECT_EQ(calls[1].file, u"second.chm");
}

}  // namespace
