// The apply of the document pages: the status monitor told whether to show the printer,
// compstui told the sheet was applied, and the page each page marks active.
#include <windows.h>
#include <wide_string.h>
#include <htmlhelp.h>

#include <string>

#include "settings_access.h"
#include "status_monitor_standin.h"
#include "ui_fixture.h"
#include "unique_printer.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/help.h"

namespace ui_test {
namespace {

using v820::testing::StatusMonitorStandIn;

class SheetApplyTest : public UiPluginTest {
 protected:
  void SetUp() override {
    UiPluginTest::SetUp();
    ASSERT_TRUE(monitor_.Started());
  }

  StatusMonitorStandIn monitor_;
};

struct MonitorCase {
  const char* name;
  DWORD isSmEnable;
  const WCHAR* message;
};

// The message is a verb and the printer's name, each followed by a slash. Only the verb depends on
// IsSmEnable.
const MonitorCase kMonitorCases[] = {
    {"Shown", 1, TEXT("ShowSM/V820/")},
    {"ShownOnlyOnErrors", 0, TEXT("UnshowSM/V820/")},
};

// googletest finds this overload by its name and prints the case's name instead of the raw bytes
// of the struct.
void PrintTo(const MonitorCase& c, std::ostream* out) {
  *out << c.name;
}

class MonitorMessageTest : public SheetApplyTest,
                           public ::testing::WithParamInterface<MonitorCase> {};

// Each page reports for itself when applied, so four pages give four equal messages to the monitor
// and four results to compstui.
TEST_P(MonitorMessageTest, EveryPageTellsTheMonitorAndCompstui) {
  const MonitorCase& c = GetParam();
  Sheet sheet(printer_.Get());
  sheet.privateDm->IsSmEnable = c.isSmEnable;
  ASSERT_EQ(Open(sheet), S_OK);
  ASSERT_EQ(sheet.compstui.pages.size(), 4u);
  for (size_t i = 0; i < sheet.compstui.pages.size(); ++i) {
    SCOPED_TRACE(i);
    PageWindow page(sheet.compstui.pages[i].page);
    ASSERT_NE(page.Handle(), nullptr);
    EXPECT_EQ(page.Notify(PSN_APPLY), PSNRET_NOERROR);
    // Checking the count after each page ties every result to the page that sent it; a total at
    // the end would not notice one page reporting twice and another not at all.
    ASSERT_EQ(sheet.compstui.results.size(), i + 1);
    EXPECT_EQ(sheet.compstui.results[i], (std::pair<LPARAM, LPARAM>(0, CPSUI_OK)));
  }
  EXPECT_EQ(monitor_.Messages(4), std::vector<WideString>(4, c.message));
  EXPECT_EQ(monitor_.ShowFlag(TEXT("V820")), c.isSmEnable != 0);
  Call(sheet, SheetKind::Document, PROPSHEETUI_REASON_DESTROY);
}

INSTANTIATE_TEST_SUITE_P(IsSmEnable, MonitorMessageTest, ::testing::ValuesIn(kMonitorCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(SheetApplyTest, TheApplyWaitsForTheMonitorsReply) {
  winplat::testing::ScopedClockScale clock(20);
  Sheet sheet(printer_.Get());
  ASSERT_EQ(Open(sheet), S_OK);
  // Scripted after Open and just before the apply, so that the delayed answer is there for the
  // apply's message.
  monitor_.Script({.kind = StatusMonitorStandIn::Answer::Kind::Monitor, .delayMs = 3000});
  PageWindow page(sheet.compstui.pages[0].page);
  const DWORD start = GetTickCount();
  EXPECT_EQ(page.Notify(PSN_APPLY), PSNRET_NOERROR);
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000AB8 is
  // still 3000.
  EXPECT_GE(GetTickCount() - start, 3000u);
  EXPECT_EQ(sheet.compstui.results.size(), 1u);
  Call(sheet, SheetKind::Document, PROPSHEETUI_REASON_DESTROY);
}

TEST_F(SheetApplyTest, TheMonitorHearsThePrintersFullName) {
  // Longer than the 31 characters of dmDeviceName.
  const WideString name = TEXT("V820 card printer of the front office, second floor");
  winplat::testing::AddPrinter({.name = name});
  UniquePrinterHandle printer;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), printer.Put(), nullptr));
  Sheet sheet(printer.Get());
  // The copy keeps 31 characters, "V820 card printer of the front " with its last space. The full
  // name expected below therefore cannot have come from this record.
  lstrcpynW(sheet.publicDm.dmDeviceName, name.c_str(), CCHDEVICENAME);
  ASSERT_EQ(Open(sheet), S_OK);
  {
    PageWindow page(sheet.compstui.pages[3].page);
    page.Notify(PSN_APPLY);
  }
  EXPECT_EQ(monitor_.Messages(1), std::vector<WideString>{TEXT("UnshowSM/") + name + TEXT("/")});
  Call(sheet, SheetKind::Document, PROPSHEETUI_REASON_DESTROY);
}

// A failed read of the setting counts as not showing the printer, and the page still returns
// PSNRET_NOERROR so that the sheet can close.
TEST_F(SheetApplyTest, WithoutTheSettingsTheMonitorHearsUnshowAndCompstuiNothing) {
  Sheet sheet(printer_.Get());
  ASSERT_EQ(Open(sheet), S_OK);
  // A context of the printer's record alone, with no named settings to read.
  SheetContext bare = {};
  bare.PublicDm = &sheet.publicDm;
  // The callback is supplied so that the empty results below mean the page chose not to call it,
  // not that it had nothing to call.
  bare.ComPropSheet = sheet.compstui.Handle();
  bare.ComPropSheetFn = &ComPropSheetRecorder::Callback;
  // The bare context is given no printer handle, so this record is where it is offered the name.
  lstrcpyW(sheet.publicDm.dmDeviceName, TEXT("V820"));
  // The page record is copied, so pointing lParam at the bare context leaves the sheet's own page
  // as it was.
  PROPSHEETPAGEW record = sheet.compstui.pages[1].page;
  record.lParam = reinterpret_cast<LPARAM>(&bare);
  {
    PageWindow page(record);
    EXPECT_EQ(page.Notify(PSN_APPLY), PSNRET_NOERROR);
  }
  EXPECT_EQ(monitor_.Messages(1), std::vector<WideString>{TEXT("UnshowSM/V820/")});
  EXPECT_TRUE(sheet.compstui.results.empty());
  Call(sheet, SheetKind::Document, PROPSHEETUI_REASON_DESTROY);
}

// ActivePage counts from 1, so the page at index 0 stores 1.
TEST_F(SheetApplyTest, EachPageMarksItselfActive) {
  Sheet sheet(printer_.Get());
  ASSERT_EQ(Open(sheet), S_OK);
  SheetContext* context = sheet.Context();
  const DWORD expected[] = {1, 2, 3, 4};
  for (size_t i = 0; i < std::size(expected); ++i) {
    PageWindow page(sheet.compstui.pages[i].page);
    EXPECT_EQ(page.Notify(PSN_SETACTIVE), 0);
    EXPECT_EQ(context->ActivePage, expected[i]);
  }
  // The first page again, after the others.
  PageWindow page(sheet.compstui.pages[0].page);
  // Going back from 4 to 1 shows that each activation stores the page's own number rather than
  // counting up.
  page.Notify(PSN_SETACTIVE);
  EXPECT_EQ(context->ActivePage, 1u);
  // Activating a page sends the monitor nothing; the tests above get their messages from
  // PSN_APPLY.
  EXPECT_TRUE(monitor_.Messages().empty());
  Call(sheet, SheetKind::Document, PROPSHEETUI_REASON_DESTROY);
}

TEST_F(SheetApplyTest, EveryPagesHelpOpensTheDriversHelpFile) {
  Sheet sheet(printer_.Get());
  ASSERT_EQ(Open(sheet), S_OK);
  // Calls made earlier would otherwise stand in front of the expected ones, since the whole list
  // is compared in order.
  winplat::testing::ClearHelpCalls();
  std::vector<winplat::testing::HelpCall> expected;
  for (const auto& added : sheet.compstui.pages) {
    PageWindow page(added.page);
    page.Notify(PSN_HELP);
    // The owner passed to the help call must be the page's own window. The handle is noted while
    // that window exists and later compared only as a value.
    expected.push_back({page.Handle(),
                        TEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\TLV820hhe.chm"),
                        HH_DISPLAY_TOPIC, 0});
  }
  EXPECT_EQ(winplat::testing::HelpCalls(), expected);
  Call(sheet, SheetKind::Document, PROPSHEETUI_REASON_DESTROY);
}

}  // namespace
}  // namespace ui_test
