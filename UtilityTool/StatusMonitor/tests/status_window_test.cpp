// The status window of TLV820SM.exe as a logon starts it, fed by an outside sender of status
// reports and looked at as a user would.
#include "status_window_fixture.h"

#include <future>
#include <wide_string.h>

namespace {

using namespace status_window_testing;

// The sender asks for an answer and the program gives none, so the call comes back when the
// connection ends. The ticks since `start` therefore cover the making of the window as well as the
// sending.
TEST_F(StatusWindowInRealTime, ShowStatusOpensThePrintersWindowAtTheWorkAreasCorner) {
  const DWORD start = GetTickCount();
  const statussend::SendResult sent =
      SendStatusReport(TEXT("ShowStatus/V820/7/SN123/0x10/"), ReadReply::Yes, kStatusPipeName);
  EXPECT_TRUE(sent.sent);
  EXPECT_FALSE(sent.replied);  // unanswered
  // The connection ends once the window exists, well before the server's 10 s. (The
  // machine's list of windows, which this process reads, may show it a moment later.) The
  // thread sanitizer may slow the window's start past those 10 s.
#if !defined(__SANITIZE_THREAD__)
  EXPECT_LT(GetTickCount() - start, 10000u);
#else
  (void)start;
#endif
  EXPECT_TRUE(WaitFor([] { return WindowsTitled(kTitle).size() == 1; }));

  HWND window = wt::WaitForWindow(kTitle, LongWaitMs());
  ASSERT_TRUE(window);
  // The title can be found before the fields are filled. The checks below read each control once,
  // without a retry, so they need the window idle first.
  ASSERT_TRUE(wt::WaitIdle(window, LongWaitMs()));
  EXPECT_EQ(ControlText(window, 1000), TEXT("SN123"));
  // The report's 0x10 is shown in decimal.
  EXPECT_EQ(ControlText(window, 1006), TEXT("16"));
  // The report carries no port; this text comes from the printer's own settings.
  EXPECT_EQ(ControlText(window, 1007), TEXT("USB001"));
  EXPECT_EQ(ControlText(window, 1008), TEXT("Device S/N:"));
  EXPECT_EQ(ControlText(window, 1009), TEXT("Device ID:"));
  EXPECT_EQ(ControlText(window, 1010), TEXT("Port Name:"));
  EXPECT_EQ(ControlText(window, 1005), TEXT("Print Job List"));
  EXPECT_EQ(ControlText(window, 1004), TEXT("Printer Status"));
  EXPECT_EQ(ControlText(window, 1003), TEXT("Cancel Job"));
  EXPECT_EQ(wt::ListHeadings(wt::FindControl(window, IDC_JOB_LIST)),
            (std::vector<WideString>{TEXT("Document Name"), TEXT("Status"), TEXT("Owner"),
                                     TEXT("Pages"), TEXT("Submitted")}));

  RECT workArea{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0));
  const std::optional<RECT> rect = wt::WindowRectOf(window);
  ASSERT_TRUE(rect);
  // The work area leaves out the taskbar, so these two edges put the window in the free corner
  // above or beside it.
  EXPECT_EQ(rect->right, workArea.right);
  EXPECT_EQ(rect->bottom, workArea.bottom);
  // A window shrunk to nothing at the corner would pass both edge checks; the width rules that
  // out.
  EXPECT_GT(rect->right - rect->left, 400);

  EXPECT_TRUE(wt::SaveWindowPng(window, PicturePath("status_window.png").string()));
}

// The id follows the C prefix rules: a leading 0 means octal, so 010 is 1 * 8 + 0 = 8, 0x means
// hexadecimal, so 0x10 is 16, and a text without digits gives 0. The window shows the result in
// decimal.
TEST_F(StatusWindow, DeviceIdFieldsConvertAsNumbers) {
  struct Case {
    WideString printer;
    WideString field;
    WideString shown;
  } cases[] = {
      {TEXT("Octal"), TEXT("010"), TEXT("8")},
      {TEXT("Letters"), TEXT("abc"), TEXT("0")},
      {TEXT("Hex"), TEXT("0x10"), TEXT("16")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field.begin(), c.field.end()));
    // A printer of its own gives each case a window of its own, found by its title, so no case can
    // read the field an earlier one left.
    wt::AddPrinter({.name = c.printer, .port = TEXT("")});
    Send(TEXT("ShowStatus/") + c.printer + TEXT("/1/SN1/") + c.field + TEXT("/"));
    HWND window = wt::WaitForWindow(c.printer + TEXT(" Status Monitor"), LongWaitMs());
    ASSERT_TRUE(window);
    ASSERT_TRUE(wt::WaitIdle(window, LongWaitMs()));
    EXPECT_EQ(ControlText(window, 1006), c.shown);
    // A printer without a port shows none.
    EXPECT_EQ(ControlText(window, 1007), TEXT(""));
  }
}

TEST_F(StatusWindow, RecordsReachTheOpenWindow) {
  HWND window = OpenWindow(TEXT("ShowStatus/V820/7/SN123/0x10/"));
  ASSERT_TRUE(window);
  // The window writes the serial number, then the device id: both are waited for.
  auto shows = [window](const WideString& serial, const WideString& id) {
    // Both fields are compared in one look, so a moment with the new serial number beside the old
    // id counts as not yet and is looked at again.
    return WaitFor(
        [&] { return ControlText(window, 1000) == serial && ControlText(window, 1006) == id; });
  };
  Send(TEXT("SetPtrInfo/V820/7/SN9/0x20/0x45000000/0/0/0/"));
  EXPECT_TRUE(shows(TEXT("SN9"), TEXT("32")));
  // A record without a serial number leaves both as they are.
  Send(TEXT("SetPtrInfo/V820/7//64/0x45000000/0/0/0/"));
  Send(TEXT("SetPtrInfo/V820/7/SN10/65/0x45000000/0/0/0/"));
  EXPECT_TRUE(shows(TEXT("SN10"), TEXT("65")));
  // Comparing the whole list with the first handle shows that the records neither opened a second
  // window nor replaced this one.
  EXPECT_EQ(WindowsTitled(kTitle), std::vector<HWND>{window});
}

TEST_F(StatusWindowInRealTime, TwoQuickRecordsOpenOneWindow) {
  Send(TEXT("ShowSM/V820/"));
  // The second may find no window yet and open its own, which the first one's refuses: the
  // record then reaches the first.
  Send(TEXT("PageEnd/V820/1/1/"));
  // SN2 is the mark that a record got through: neither of the two records before it carries a
  // serial number.
  Send(TEXT("SetPtrInfo/V820/1/SN2/2/0x45000000/0/0/0/"));
  HWND window = wt::WaitForWindow(kTitle, LongWaitMs());
  ASSERT_TRUE(window);
  EXPECT_TRUE(WaitFor([&] {
    // Every window with the title is searched, because the one found first may be the one that is
    // refused and goes away.
    for (HWND w : WindowsTitled(kTitle))
      if (ControlText(w, 1000) == TEXT("SN2")) return true;
    return false;
  }));
  ASSERT_TRUE(wt::WaitIdle(window, LongWaitMs()));
  // Counted last, once SN2 has arrived and the window is idle; an earlier count could catch the
  // second window before it is refused.
  EXPECT_EQ(WindowsTitled(kTitle).size(), 1u);
}

TEST_F(StatusWindow, OnceTheUserClosesItTheNextRecordOpensANewOne) {
  HWND first = OpenWindow(TEXT("ShowStatus/V820/7/SN123/0x10/"));
  ASSERT_TRUE(first);
  // The close box, at the right end of the caption.
  const std::optional<RECT> rect = wt::WindowRectOf(first);
  ASSERT_TRUE(rect);
  RECT frame{};
  // Growing an empty rectangle to a frame moves its left edge to minus the border's width, which
  // the next line turns positive.
  AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, 0);
  const int border = -frame.left;
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  // The box is taken as a square as high as the caption, and its centre is clicked. With the
  // window's right edge at 1000, its top at 500, a border of 3 and a caption of 20, that is (987,
  // 513).
  const POINT closeBox{rect->right - border - caption / 2, rect->top + border + caption / 2};
  wt::PressAt(closeBox);
  wt::ReleaseAt(closeBox);
  // The next record must not be sent before this: while the old window is still there, the record
  // could go to it instead of opening a new one.
  ASSERT_TRUE(WaitFor([] { return WindowsTitled(kTitle).empty(); }));

  // PageEnd carries no serial number, so the SN123 read below cannot come from this record.
  Send(TEXT("PageEnd/V820/7/1/"));
  HWND second = wt::WaitForWindow(kTitle, LongWaitMs());
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  ASSERT_TRUE(wt::WaitIdle(second, LongWaitMs()));
  // Built from the printer's record, which keeps what the earlier report set.
  EXPECT_EQ(ControlText(second, 1000), TEXT("SN123"));
}

// A dialog by default takes Escape as Cancel and Enter as its default button, and either could end
// it. This window has to stay open on both.
TEST_F(StatusWindow, EscapeAndEnterLeaveTheWindowOpen) {
  HWND window = OpenWindow(TEXT("ShowStatus/V820/7/SN123/0x10/"));
  ASSERT_TRUE(window);
  // The click puts the keyboard focus inside the window; without it the keys could go elsewhere
  // and the test would prove nothing.
  wt::Click(wt::FindControl(window, IDC_SERIAL_EDIT));
  wt::SendKey(VK_ESCAPE);
  wt::SendKey(VK_RETURN);
  // The keys have to be handled before the look at the windows, or a close they caused could come
  // after it.
  ASSERT_TRUE(wt::WaitIdle(window, LongWaitMs()));
  EXPECT_EQ(WindowsTitled(kTitle), std::vector<HWND>{window});
}

// The second word shows that a longer word beginning with ExitStatus ends the program too. Each
// round ends the monitor, so the next one has to start its own.
TEST_F(StatusWindow, ExitStatusEndsTheProgramWithItsWindowsOpen) {
  for (const WideString word : {TEXT("ExitStatus"), TEXT("ExitStatusX")}) {
    SCOPED_TRACE(std::string(word.begin(), word.end()));
    if (!monitor_) {
      // The next logon starts the next monitor.
      std::vector<wt::LoggedOnProgram> started = wt::LogOn();
      ASSERT_EQ(started.size(), 1u);
      monitor_.Reset(started[0].process);
      ASSERT_TRUE(monitor_);
      // WaitNamedPipeW fails at once, whatever its timeout, while no pipe of that name exists. It
      // is therefore called again until the new monitor has made its pipe.
      ASSERT_TRUE(WaitFor([] { return WaitNamedPipeW(kStatusPipeName, 100) != FALSE; }));
    }
    ASSERT_TRUE(OpenWindow(TEXT("ShowStatus/V820/7/SN123/0x10/")));
    wt::AddPrinter({.name = TEXT("Other")});
    Send(TEXT("ShowSM/Other/"));
    Send(TEXT("PageEnd/Other/1/1/"));
    ASSERT_TRUE(wt::WaitForWindow(TEXT("Other Status Monitor"), LongWaitMs()));
    Send(word);
    // A value the program is not expected to return, so that the 0 checked below must have come
    // from the ended process.
    DWORD code = 99;
    ASSERT_TRUE(wt::WaitForProcessEnd(monitor_.Get(), LongWaitMs(), &code));
    EXPECT_EQ(code, 0u);
    // The empty handle is what makes the next round log on again.
    monitor_.Reset();
    EXPECT_TRUE(WaitFor([] {
      return WindowsTitled(kTitle).empty() && WindowsTitled(TEXT("Other Status Monitor")).empty();
    }));
    const statussend::SendResult unserved =
        SendStatusReport(TEXT("ShowSM/V820/"), ReadReply::Yes, kStatusPipeName);
    EXPECT_FALSE(unserved.sent);
    // This error means that no pipe of the name is left; a pipe that was merely busy would give
    // another one.
    EXPECT_EQ(unserved.error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
}

// With the show flag set, a report without an error is enough to open the window. With it cleared,
// an error, the one warning named below or an encoder failure still opens it. Each case has a new
// printer, so no flag or window is carried over.
TEST_F(StatusWindow, ReportsOpenTheWindowByTheShowRule) {
  struct Case {
    const char* what;
    WideString printer;
    WideString flag;
    WideString report;
  } cases[] = {
      {"a first page end has error 0", TEXT("New"), TEXT(""), TEXT("PageEnd/New/1/1/")},
      {"shown, no error", TEXT("Shown"), TEXT("ShowSM/Shown/"),
       TEXT("UpdateStatus/Shown/1/0x45000000/0/0/0/")},
      {"hidden, an error", TEXT("Hidden"), TEXT("UnshowSM/Hidden/"),
       TEXT("UpdateStatus/Hidden/1/0x45000201/0/0x57000000/0/")},
      {"hidden, the always-shown warning", TEXT("Warned"), TEXT("UnshowSM/Warned/"),
       TEXT("UpdateStatus/Warned/1/0x45000000/0/0x57000405/0/")},
      {"hidden, an encoder failure", TEXT("Encoder"), TEXT("UnshowSM/Encoder/"),
       TEXT("EncodingFailed/Encoder/0/")},
      // Without the flag this report opens nothing: the prefixed word set it.
      {"shown by a prefixed word", TEXT("Prefixed"), TEXT("ShowSMX/Prefixed/"),
       TEXT("UpdateStatus/Prefixed/1/0x45000000/0/0x57000000/0/")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wt::AddPrinter({.name = c.printer});
    // The flag goes first, as the report is judged by the flag in force when it is handled. An
    // empty flag leaves the new printer in its starting state.
    if (!c.flag.empty()) Send(c.flag);
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // report begins with the word.
    if (c.report.rfind(TEXT("EncodingFailed"), 0) == 0) {
      // The sender gets its reply only after the box is answered, so it waits on a thread of its
      // own while this one answers. `c` outlives that thread's use of it, because get() below
      // waits for the result within the same round.
      auto notice = std::async(std::launch::async, [&c] {
        return SendStatusReport(c.report, ReadReply::Yes, kStatusPipeName);
      });
      std::optional<wt::MessageBoxInfo> box = wt::WaitForMessageBox(LongWaitMs());
      ASSERT_TRUE(box);
      ASSERT_TRUE(wt::AnswerMessageBox(box->hwnd, IDOK));
      EXPECT_EQ(notice.get().reply, TEXT("IDOK"));
    } else {
      Send(c.report);
    }
    EXPECT_TRUE(wt::WaitForWindow(c.printer + TEXT(" Status Monitor"), LongWaitMs()));
  }
}

TEST_F(StatusWindow, TheTrayMessagesRestoreAndCloseTheWindow) {
  HWND window = OpenWindow(TEXT("ShowStatus/V820/7/SN123/0x10/"));
  ASSERT_TRUE(window);
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(WaitFor([&] { return wt::WindowIconic(window); }));
  // Only the program icon's messages count.
  PostMessageW(window, WM_USER + 909, 127, WM_LBUTTONDBLCLK);
  // A tray icon reports its id in wParam and the mouse message in lParam, so posting the pair does
  // what a double click on the icon would.
  PostMessageW(window, WM_USER + 909, 128, WM_LBUTTONDBLCLK);
  ASSERT_TRUE(WaitFor([&] { return !wt::WindowIconic(window); }));
  EXPECT_TRUE(wt::SaveWindowPng(window, PicturePath("status_window_restored.png").string()));

  // Posted, not sent: a popup menu runs its own message loop until a choice is made, and a sent
  // message could hold this thread there before it chooses Exit.
  PostMessageW(window, WM_USER + 909, 128, WM_RBUTTONUP);
  ASSERT_TRUE(wt::ChooseMenuItem(TEXT("Exit"), LongWaitMs()));
  EXPECT_TRUE(WaitFor([] { return WindowsTitled(kTitle).empty(); }));
}

TEST_F(StatusWindow, TheRibbonQuestionBoxAsTheUserSeesIt) {
  // The question is answered through the pipe, so the sender blocks until the box is closed and
  // needs its own thread.
  auto answer = std::async(std::launch::async, [] {
    return SendStatusReport(TEXT("ShowError/V820/"), ReadReply::Yes, kStatusPipeName);
  });
  std::optional<wt::MessageBoxInfo> box = wt::WaitForMessageBox(LongWaitMs());
  ASSERT_TRUE(box);
  // The caption is the name of the printer in the report.
  EXPECT_EQ(box->caption, TEXT("V820"));
  // The picture has to be taken before the answer, which closes the box.
  EXPECT_TRUE(wt::SaveWindowPng(box->hwnd, PicturePath("status_ribbon_question.png").string()));
  ASSERT_TRUE(wt::AnswerMessageBox(box->hwnd, IDOK));
  const statussend::SendResult result = answer.get();
  EXPECT_TRUE(result.replied);
  // The reply is the name of the pressed button as text, not its number.
  EXPECT_EQ(result.reply, TEXT("IDOK"));
}

}  // namespace
