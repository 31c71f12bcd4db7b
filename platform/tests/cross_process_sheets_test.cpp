// The test API for property sheets on a sheet of another process: a peer program opens a
// two-page sheet; the test finds it, reads it, switches its tab, applies and closes it.
#include "child_process.h"
#include "resource.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/sheets.h>
#include <winplat_testing/windows.h>

#include <string>

namespace cross_process {
namespace {

using namespace winplat::testing;

class CrossProcessSheets : public ::testing::Test {
 protected:
  // The peer's next line that starts with `prefix` (earlier ones skipped); "" at its end.
  std::string Expect(const std::string& prefix) {
    for (;;) {
      std::string line = peer_.ReadLine();
      if (line.empty() || line.starts_with(prefix)) return line;
    }
  }

  ScopedMachine machine_;
  ChildProcess peer_{"winplat_cross_process_sheets_peer", {}};
};

TEST_F(CrossProcessSheets, SheetOfThePeerIsReadSwitchedAppliedAndClosed) {
  ASSERT_TRUE(peer_.Started());
  ASSERT_EQ(Expect("ready"), "ready") << peer_.ReadError();
  HWND sheet = WaitForSheet(u"Peer settings");
  ASSERT_TRUE(sheet);
  DWORD process = 0;
  GetWindowThreadProcessId(sheet, &process);
  EXPECT_NE(process, GetCurrentProcessId());
  EXPECT_TRUE(SheetTabs(sheet));

  SheetInfo info = ReadSheet(sheet);
  EXPECT_EQ(info.caption, u"Peer settings");
  ASSERT_EQ(info.pages.size(), 2u);
  EXPECT_EQ(info.pages[0].title, u"General");
  EXPECT_EQ(info.pages[1].title, u"Advanced");
  EXPECT_TRUE(info.pages[0].hwnd);
  EXPECT_FALSE(info.pages[1].hwnd);  // not shown yet
  EXPECT_EQ(info.current, 0);
  EXPECT_EQ(info.currentPage, info.pages[0].hwnd);
  EXPECT_TRUE(info.applyVisible);
  EXPECT_FALSE(info.applyEnabled);
  EXPECT_FALSE(info.helpVisible);

  // A change on the first page enables Apply; its press applies both shown pages.
  ASSERT_TRUE(SwitchSheetTab(sheet, u"Advanced"));
  info = ReadSheet(sheet);
  EXPECT_EQ(info.current, 1);
  ASSERT_TRUE(info.pages[1].hwnd);
  EXPECT_EQ(info.currentPage, info.pages[1].hwnd);
  EXPECT_FALSE(SwitchSheetTab(sheet, 5));
  EXPECT_FALSE(SwitchSheetTab(sheet, u"No such page"));

  ASSERT_TRUE(SwitchSheetTab(sheet, 0));
  Click(FindControl(info.pages[0].hwnd, IDC_NAME));
  TypeText(u"Ann");
  WaitIdle(sheet);
  EXPECT_TRUE(ReadSheet(sheet).applyEnabled);
  ASSERT_TRUE(PressSheetButton(sheet, SheetButton::Apply));
  EXPECT_EQ(Expect("apply"), "apply General");
  EXPECT_EQ(Expect("apply"), "apply Advanced");
  EXPECT_FALSE(ReadSheet(sheet).applyEnabled);
  EXPECT_FALSE(PressSheetButton(sheet, SheetButton::Help));  // hidden

  ASSERT_TRUE(PressSheetButton(sheet, SheetButton::Ok));
  EXPECT_EQ(Expect("apply"), "apply General");
  EXPECT_EQ(Expect("apply"), "apply Advanced");
  EXPECT_EQ(Expect("result"), "result 1");
  EXPECT_EQ(peer_.Wait(), 0);
  EXPECT_FALSE(SheetTabs(sheet));
}

}  // namespace
}  // namespace cross_process
