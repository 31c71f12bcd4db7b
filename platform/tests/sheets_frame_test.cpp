// Property sheets: pages made when first shown, the PSN_ notifications in Windows' order,
// Apply enabled by PSM_CHANGED, OK and Cancel with their results, pages refusing to apply or
// to be left, Help, the keyboard across the frame and its page, errors, and the picture.
#include "sheets/sheet_harness.h"

#include <commctrl.h>
#include <winplat_testing/dialogs.h>
#include <winplat_testing/pictures.h>
#include <winplat_testing/sheets.h>
#include <winplat_testing/windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

using namespace sheet_test;
using namespace winplat::testing;
using Entries = std::vector<std::string>;

namespace {

// A two-page sheet ("General" and "Advanced settings", the second titled from a string id)
// running modally on its own thread.
class TwoPageSheet : public ::testing::Test {
 protected:
  // The log is one object shared by every test in the process, so entries left by an earlier test
  // are thrown away before this one compares its own.
  void SetUp() override { Log::Get().Take(); }
  void TearDown() override {
    // A test that stopped early leaves its sheet up, and the modal loop on the sheet's thread
    // would go on running. Cancel is posted, not sent, so this thread doesn't wait inside the
    // frame's procedure. A sheet that has ended, or was never found, gets no message.
    if (run_ && !run_->Ended() && sheet_ && IsWindow(sheet_))
      PostMessageW(sheet_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // The run goes before the log is emptied, so what the pages log while closing is dropped too.
    run_.reset();
    Log::Get().Take();
  }

  // `headerFlags` go to the sheet as a whole and `generalFlags` to the first page alone. The
  // second page gets no flags, which lets a test compare a page that has an option with one that
  // lacks it.
  void Open(DWORD headerFlags = 0, DWORD generalFlags = 0) {
    pages_[0] = Page(IDD_GENERAL, general_, generalFlags);
    pages_[1] = Page(IDD_ADVANCED, advanced_, 0, MAKEINTRESOURCEW(IDS_ADVANCED_TITLE));
    general_.callerRecord = &pages_[0];
    advanced_.callerRecord = &pages_[1];
    // The records are members, not locals, because the sheet's thread reads them after this call
    // has started it. Waiting for the caption below then gives the test a frame it can drive.
    run_ = std::make_unique<SheetRun>(Header(headerFlags, pages_, 2));
    sheet_ = WaitForSheet(u"Card settings");
    ASSERT_NE(sheet_, nullptr);
  }
  // The page's handle is read afresh on each call, since a page has no window until it is first
  // shown. For such a page the handle is null and there is no control to find.
  HWND PageItem(int page, int id) { return GetDlgItem(ReadSheet(sheet_).pages[page].hwnd, id); }

  PageConfig general_{"General"};
  PageConfig advanced_{"Advanced"};
  PROPSHEETPAGEW pages_[2]{};
  std::unique_ptr<SheetRun> run_;
  HWND sheet_ = nullptr;
};

TEST_F(TwoPageSheet, OnlyTheStartPageIsMadeAndApplyWaitsForAChange) {
  Open();
  const SheetInfo info = ReadSheet(sheet_);
  ASSERT_EQ(info.pages.size(), 2u);
  EXPECT_EQ(info.caption, u"Card settings");
  EXPECT_EQ(info.pages[0].title, u"General");  // the template's caption
  EXPECT_EQ(info.pages[1].title, u"Advanced settings");
  EXPECT_NE(info.pages[0].hwnd, nullptr);
  EXPECT_EQ(info.pages[1].hwnd, nullptr);
  EXPECT_EQ(info.current, 0);
  EXPECT_EQ(info.currentPage, info.pages[0].hwnd);
  EXPECT_TRUE(info.applyVisible);
  EXPECT_FALSE(info.applyEnabled);
  EXPECT_FALSE(info.helpVisible);
  // `Take` empties the log as it reads it, so each comparison covers just the events since the
  // last one. An "Advanced init" here would mean the second page was made too early.
  EXPECT_EQ(Log::Get().Take(), (Entries{"General init", "General setactive"}));
  // WM_INITDIALOG got the sheet's copy of the record, of the size the caller gave.
  EXPECT_TRUE(general_.seenOwnRecord);
  EXPECT_EQ(general_.seenSize, 104u);
  // The page is a child of the frame, over the tab control's display area.
  HWND page = info.pages[0].hwnd;
  EXPECT_EQ(GetParent(page), sheet_);
  EXPECT_TRUE(GetWindowLongW(page, GWL_STYLE) & WS_CHILD);
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so this also fails for a page that kept
  // just one of them from its template.
  EXPECT_FALSE(GetWindowLongW(page, GWL_STYLE) & WS_CAPTION);
  EXPECT_TRUE(IsWindowVisible(page));

  Click(PageItem(0, IDC_NAME));
  TypeText(u"Ann");
  // The typed keys travel through the input path to the sheet's thread. Apply is read after that
  // thread is idle, when the edit's change has reached the page and its PSM_CHANGED has reached
  // the frame.
  WaitIdle(sheet_);
  EXPECT_TRUE(ReadSheet(sheet_).applyEnabled);
}

TEST_F(TwoPageSheet, OkAppliesEveryMadePageAndNotOneNeverShown) {
  Open();
  Log::Get().Take();
  ASSERT_TRUE(PressSheetButton(sheet_, SheetButton::Ok));
  // Joining first means the sheet's thread has finished with its pages, so the log read next is
  // complete. The 1 in "apply 1" is the lParam of PSN_APPLY for OK; the Apply button gives 0.
  EXPECT_EQ(run_->Join(), 1);
  EXPECT_EQ(Log::Get().Take(), (Entries{"General killactive", "General apply 1"}));
  EXPECT_FALSE(IsWindow(sheet_));
}

TEST_F(TwoPageSheet, TabSwitchesKillTheOldPageBeforeTheNewOneIsMade) {
  Open();
  Log::Get().Take();
  ASSERT_TRUE(SwitchSheetTab(sheet_, u"Advanced settings"));
  EXPECT_EQ(Log::Get().Take(),
            (Entries{"General killactive", "Advanced init", "Advanced setactive"}));
  SheetInfo info = ReadSheet(sheet_);
  EXPECT_EQ(info.current, 1);
  EXPECT_NE(info.pages[1].hwnd, nullptr);
  EXPECT_FALSE(IsWindowVisible(info.pages[0].hwnd));
  EXPECT_TRUE(IsWindowVisible(info.pages[1].hwnd));

  // The way back logs no "General init": the first page was hidden, not destroyed, and is shown
  // again with its contents.
  ASSERT_TRUE(SwitchSheetTab(sheet_, 0));
  EXPECT_EQ(Log::Get().Take(), (Entries{"Advanced killactive", "General setactive"}));

  // Ctrl+Tab and Ctrl+Shift+Tab move between the pages as the tabs do.
  SendControlKey(VK_TAB);
  EXPECT_EQ(ReadSheet(sheet_).current, 1);
  SendControlKey(VK_TAB, true);
  EXPECT_EQ(ReadSheet(sheet_).current, 0);
  EXPECT_EQ(Log::Get().Take(), (Entries{"General killactive", "Advanced setactive",
                                        "Advanced killactive", "General setactive"}));

  // A page that answers PSN_KILLACTIVE with TRUE keeps the sheet on it.
  general_.keepOnKillActive = true;
  // The helper's true result tells that the tab was tried, not that the page changed; the current
  // index read below shows the refusal. The tab and the message each ask the page once, hence two
  // "killactive" entries and no "setactive".
  ASSERT_TRUE(SwitchSheetTab(sheet_, 1));
  EXPECT_EQ(SendMessageW(sheet_, PSM_SETCURSEL, 1, 0), FALSE);
  EXPECT_EQ(ReadSheet(sheet_).current, 0);
  EXPECT_EQ(Log::Get().Take(), (Entries{"General killactive", "General killactive"}));
  general_.keepOnKillActive = false;
  EXPECT_EQ(SendMessageW(sheet_, PSM_SETCURSEL, 1, 0), TRUE);
  EXPECT_EQ(ReadSheet(sheet_).current, 1);
  EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet_), ReadSheet(sheet_).pages[1].hwnd);
}

TEST_F(TwoPageSheet, ARefusedApplyKeepsTheSheetOpen) {
  struct Case {
    LRESULT refusal;
    int pageAfter;  // PSNRET_INVALID goes to the refusing page
  };
  for (const Case c : {Case{PSNRET_INVALID_NOCHANGEPAGE, 0}, Case{PSNRET_INVALID, 1}}) {
    SCOPED_TRACE(c.refusal);
    // Each case opens a sheet of its own on the same two page configs, so `applyResult` has to be
    // back at PSNRET_NOERROR and the old run gone before the next round.
    Open();
    // Going to the second page and back makes both pages, so that OK asks both, and leaves page 0
    // current. Without the way back, a final index of 1 would not show that PSNRET_INVALID moved
    // the sheet.
    ASSERT_TRUE(SwitchSheetTab(sheet_, 1));
    ASSERT_TRUE(SwitchSheetTab(sheet_, 0));
    Log::Get().Take();
    advanced_.applyResult = c.refusal;
    ASSERT_TRUE(PressSheetButton(sheet_, SheetButton::Ok));
    EXPECT_FALSE(run_->Ended());
    EXPECT_TRUE(IsWindowVisible(sheet_));
    const Entries refused{"General killactive", "General apply 1", "Advanced apply 1"};
    Entries log = Log::Get().Take();
    // The size is checked first because the range below takes three entries. Just those three are
    // compared, as moving to the refusing page can log more after them.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(Entries(log.begin(), log.begin() + 3), refused);
    EXPECT_EQ(ReadSheet(sheet_).current, c.pageAfter);

    advanced_.applyResult = PSNRET_NOERROR;
    // With the refusal lifted, the same sheet accepts OK, which shows that the refused attempt
    // left it usable. In the PSNRET_INVALID case this second OK starts from page 1.
    ASSERT_TRUE(PressSheetButton(sheet_, SheetButton::Ok));
    EXPECT_EQ(run_->Join(), 1);
    // The first sheet is over before the loop opens the next one under the same caption, so
    // WaitForSheet can't find the old frame.
    run_.reset();
    Log::Get().Take();
  }
}

TEST_F(TwoPageSheet, ApplyThenCancelResetsThePagesAndReportsTheApply) {
  Open();
  Click(PageItem(0, IDC_REFUSE));  // checked: the page refuses PSN_APPLY
  WaitIdle(sheet_);
  ASSERT_TRUE(ReadSheet(sheet_).applyEnabled);
  ASSERT_TRUE(PressSheetButton(sheet_, SheetButton::Apply));
  EXPECT_TRUE(ReadSheet(sheet_).applyEnabled);  // refused: still to apply
  // The second click clears the box, so the page accepts again. The log is emptied after it to
  // drop the entries of the refused Apply.
  Click(PageItem(0, IDC_REFUSE));
  WaitIdle(sheet_);
  Log::Get().Take();
  ASSERT_TRUE(PressSheetButton(sheet_, SheetButton::Apply));
  EXPECT_EQ(Log::Get().Take(), (Entries{"General killactive", "General apply 0"}));
  EXPECT_FALSE(ReadSheet(sheet_).applyEnabled);
  EXPECT_TRUE(IsWindowVisible(sheet_));
  // PSM_UNCHANGED after PSM_CHANGED leaves Apply disabled.
  HWND page = ReadSheet(sheet_).pages[0].hwnd;
  // The frame is told which page changed by the window in wParam. The messages are sent, so the
  // button's state can be read as soon as each returns.
  SendMessageW(sheet_, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
  EXPECT_TRUE(ReadSheet(sheet_).applyEnabled);
  SendMessageW(sheet_, PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
  EXPECT_FALSE(ReadSheet(sheet_).applyEnabled);

  ASSERT_TRUE(PressSheetButton(sheet_, SheetButton::Cancel));
  EXPECT_EQ(run_->Join(), 1);  // the Apply went through
  // Cancel sends neither "killactive" nor "apply", and the second page is absent because it was
  // never made.
  EXPECT_EQ(Log::Get().Take(), (Entries{"General reset"}));
}

TEST_F(TwoPageSheet, CancelWithoutApplyGivesZero) {
  Open(PSH_NOAPPLYNOW);
  EXPECT_FALSE(ReadSheet(sheet_).applyVisible);
  // With PSH_NOAPPLYNOW there is no Apply to press, and the helper reports that as false.
  EXPECT_FALSE(PressSheetButton(sheet_, SheetButton::Apply));
  ASSERT_TRUE(PressSheetButton(sheet_, SheetButton::Cancel));
  EXPECT_EQ(run_->Join(), 0);
}

TEST_F(TwoPageSheet, HelpGoesToTheCurrentPageWhenItHasHelp) {
  Open(0, PSP_HASHELP);
  SheetInfo info = ReadSheet(sheet_);
  // PSP_HASHELP on a single page is enough to show the button, though the header asks for none.
  // Whether it is enabled then follows the current page.
  EXPECT_TRUE(info.helpVisible);
  EXPECT_TRUE(info.helpEnabled);
  Log::Get().Take();
  ASSERT_TRUE(PressSheetButton(sheet_, SheetButton::Help));
  EXPECT_EQ(Log::Get().Take(), (Entries{"General help"}));
  ASSERT_TRUE(SwitchSheetTab(sheet_, 1));  // no PSP_HASHELP: Help is grey
  EXPECT_FALSE(ReadSheet(sheet_).helpEnabled);
  Log::Get().Take();
  // Pressing the grey button still returns true from the helper, so the proof that nothing
  // happened is the empty log.
  ASSERT_TRUE(PressSheetButton(sheet_, SheetButton::Help));
  EXPECT_EQ(Log::Get().Take(), Entries{});
}

TEST_F(TwoPageSheet, TabCrossesFrameAndPageAndEnterIsOk) {
  Open();
  HWND tabs = SheetTabs(sheet_);
  HWND name = PageItem(0, IDC_NAME);
  HWND refuse = PageItem(0, IDC_REFUSE);
  HWND ok = GetDlgItem(sheet_, IDOK);
  HWND cancel = GetDlgItem(sheet_, IDCANCEL);
  Click(name);
  ASSERT_EQ(FocusOf(sheet_), name);
  // The five stops form one ring over two windows: from the page's last control to the frame's
  // buttons, then the tabs, then back into the page. It ends on `name`, so the Shift+Tab below
  // must land on `tabs`.
  const HWND forward[] = {refuse, ok, cancel, tabs, name};  // Apply is disabled: skipped
  for (HWND expected : forward) {
    SendKey(VK_TAB);
    EXPECT_EQ(FocusOf(sheet_), expected);
  }
  SendShiftedKey(VK_TAB);
  EXPECT_EQ(FocusOf(sheet_), tabs);
  // The arrows on the focused tab control switch pages, with the page notifications.
  Log::Get().Take();
  SendKey(VK_RIGHT);
  EXPECT_EQ(ReadSheet(sheet_).current, 1);
  EXPECT_EQ(Log::Get().Take(),
            (Entries{"General killactive", "Advanced init", "Advanced setactive"}));
  SendKey(VK_LEFT);
  EXPECT_EQ(ReadSheet(sheet_).current, 0);
  // Focus goes back into the page so that Enter is pressed in an edit control and has to reach the
  // frame's OK from there. Both pages apply, because the arrow key made the second one.
  Click(name);
  Log::Get().Take();
  SendKey(VK_RETURN);
  EXPECT_EQ(run_->Join(), 1);
  EXPECT_EQ(Log::Get().Take(),
            (Entries{"General killactive", "General apply 1", "Advanced apply 1"}));
}

TEST_F(TwoPageSheet, ASheetOpenedFromAPageIsModalOverTheFrame) {
  Open();
  HWND page = ReadSheet(sheet_).pages[0].hwnd;
  // The message is posted because the nested sheet is modal: a send would not return until that
  // sheet closed, and this thread is the one that has to close it.
  PostMessageW(page, WM_APP, 0, 0);
  HWND nested = WaitForSheet(u"Nested sheet");
  ASSERT_NE(nested, nullptr);
  EXPECT_FALSE(IsWindowEnabled(sheet_));
  // The owner is the top-level frame, not the page that opened the sheet, and it is the frame that
  // gets disabled.
  EXPECT_EQ(GetWindow(nested, GW_OWNER), sheet_);
  Log::Get().Take();
  ASSERT_TRUE(PressSheetButton(nested, SheetButton::Ok));
  // "General nested 1" is logged after the nested sheet has returned its result to the page, so
  // the log is read once the outer sheet is idle again.
  WaitIdle(sheet_);
  EXPECT_EQ(Log::Get().Take(),
            (Entries{"Nested killactive", "Nested apply 1", "General nested 1"}));
  EXPECT_TRUE(IsWindowEnabled(sheet_));
  ASSERT_TRUE(PressSheetButton(sheet_, SheetButton::Ok));
  EXPECT_EQ(run_->Join(), 1);
}

TEST_F(TwoPageSheet, EscapeCancels) {
  Open();
  // Focus sits in the page's edit control, so Escape has to pass from the page to the frame to
  // cancel.
  Click(PageItem(0, IDC_NAME));
  Log::Get().Take();
  SendKey(VK_ESCAPE);
  EXPECT_EQ(run_->Join(), 0);
  EXPECT_EQ(Log::Get().Take(), (Entries{"General reset"}));
}

TEST_F(TwoPageSheet, PictureShowsTabsPageAndButtons) {
  Open(0, PSP_HASHELP);
  // Both pages must have been shown before they are measured, as the loop below takes the
  // rectangle of each page's window.
  ASSERT_TRUE(SwitchSheetTab(sheet_, 1));
  ASSERT_TRUE(SwitchSheetTab(sheet_, 0));
  Click(PageItem(0, IDC_NAME));
  TypeText(u"Ann Smith");
  WaitIdle(sheet_);

  // Nothing is clipped: the pages sit inside the tab control, the buttons below it, all
  // inside the frame's client area.
  RECT client;
  GetClientRect(sheet_, &client);
  auto inSheet = [&](HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    // Mapping two points from the screen (null) to the frame turns the whole rectangle into client
    // coordinates, so tabs, pages and buttons can be compared directly.
    MapWindowPoints(nullptr, sheet_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const RECT tabs = inSheet(SheetTabs(sheet_));
  for (const auto& p : ReadSheet(sheet_).pages) {
    const RECT r = inSheet(p.hwnd);
    EXPECT_GE(r.left, tabs.left);
    EXPECT_LE(r.right, tabs.right);
    EXPECT_GT(r.top, tabs.top);
    EXPECT_LE(r.bottom, tabs.bottom);
  }
  for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP}) {
    const RECT r = inSheet(GetDlgItem(sheet_, id));
    EXPECT_GT(r.top, tabs.bottom);
    EXPECT_LE(r.bottom, client.bottom);
    EXPECT_GE(r.left, client.left);
    EXPECT_LE(r.right, client.right);
  }
  // The largest page sets the size: the General page's 212 dialog units of width.
  RECT general{0, 0, 212, 140};
  // The page's own dialog font decides the scale. Left and top are 0, so right and bottom come out
  // as width and height: with a base unit 6 pixels wide, 212 * 6 / 4 = 318 pixels.
  MapDialogRect(ReadSheet(sheet_).pages[0].hwnd, &general);
  const RECT page0 = inSheet(ReadSheet(sheet_).pages[0].hwnd);
  EXPECT_EQ(page0.right - page0.left, general.right);
  EXPECT_EQ(page0.bottom - page0.top, general.bottom);

  const std::string path = winplat::testing::TestPicturePath("property_sheet.png").string();
  ASSERT_TRUE(SaveWindowPng(sheet_, path));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

TEST(PropertySheet, RecordsOfEachVersionFollowEachOtherByTheirSize) {
  Log::Get().Take();
  PageConfig first{"First"}, second{"Second"};
  // A version-1 record (72 bytes) followed by a version-4 one, packed as the sizes say.
  alignas(8) unsigned char buffer[PROPSHEETPAGEW_V1_SIZE + sizeof(PROPSHEETPAGEW)] = {};
  PROPSHEETPAGEW p1 = Page(IDD_GENERAL, first);
  // The size is lowered before the copy, because the reader finds the second record by adding the
  // first one's dwSize. At 72 bytes it lands on `p2`; the full size would land inside it.
  p1.dwSize = PROPSHEETPAGEW_V1_SIZE;
  std::memcpy(buffer, &p1, PROPSHEETPAGEW_V1_SIZE);
  PROPSHEETPAGEW p2 = Page(IDD_ADVANCED, second, 0, u"Second");
  std::memcpy(buffer + PROPSHEETPAGEW_V1_SIZE, &p2, sizeof(p2));
  PROPSHEETHEADERW h = Header(PSH_NOAPPLYNOW, reinterpret_cast<PROPSHEETPAGEW*>(buffer), 2);
  h.dwSize = PROPSHEETHEADERW_V1_SIZE;
  // Starting on the second page makes the sheet step over the shorter record first. The first
  // page's `seenSize` stays 0 until the switch below makes it.
  h.nStartPage = 1;
  SheetRun run(h);
  HWND sheet = WaitForSheet(u"Card settings");
  ASSERT_NE(sheet, nullptr);
  const SheetInfo info = ReadSheet(sheet);
  ASSERT_EQ(info.pages.size(), 2u);
  EXPECT_EQ(info.pages[1].title, u"Second");
  EXPECT_EQ(info.current, 1);  // nStartPage
  EXPECT_EQ(second.seenSize, sizeof(PROPSHEETPAGEW));
  ASSERT_TRUE(SwitchSheetTab(sheet, 0));
  EXPECT_EQ(first.seenSize, PROPSHEETPAGEW_V1_SIZE);
  ASSERT_TRUE(PressSheetButton(sheet, SheetButton::Cancel));
  EXPECT_EQ(run.Join(), 0);
  Log::Get().Take();
}

TEST(PropertySheet, BadHeadersAndMissingTemplatesFailWithoutAWindow) {
  PageConfig config{"Page"};
  // The second record names a template the module doesn't have. `good` counts one page and so
  // leaves it out; `missing` counts two. That case must fail at once, although the bad page isn't
  // the start page.
  PROPSHEETPAGEW pages[2] = {Page(IDD_GENERAL, config), Page(4242, config)};
  struct Case {
    const char* what;
    PROPSHEETHEADERW header;
  };
  PROPSHEETHEADERW good = Header(0, pages, 1);
  PROPSHEETHEADERW badSize = good;
  badSize.dwSize = 40;
  PROPSHEETHEADERW noPages = good;
  noPages.nPages = 0;
  PROPSHEETHEADERW missing = Header(0, pages, 2);
  PROPSHEETHEADERW modeless = good;
  modeless.dwFlags |= PSH_MODELESS;
  PROPSHEETHEADERW noArray = good;
  noArray.ppsp = nullptr;
  for (const Case& c : {Case{"size", badSize}, Case{"no pages", noPages},
                        Case{"missing template", missing}, Case{"modeless", modeless},
                        Case{"no array", noArray}}) {
    SCOPED_TRACE(c.what);
    // The call runs on the test's own thread, since each case has to return at once without
    // entering a modal loop.
    EXPECT_EQ(PropertySheetW(&c.header), -1);
    EXPECT_EQ(FindTopWindow(u"Card settings"), nullptr);
  }
  EXPECT_EQ(PropertySheetW(nullptr), -1);
  PROPSHEETPAGEW tiny = pages[0];
  tiny.dwSize = 40;
  EXPECT_EQ(CreatePropertySheetPageW(&tiny), nullptr);
  EXPECT_EQ(CreatePropertySheetPageW(nullptr), nullptr);
}

}  // namespace
