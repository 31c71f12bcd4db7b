// The application object, the program entry, threads, runtime classes, the window map and
// CString.
#include "mfc/mfc_harness.h"
#include "mfc/resource.h"

#include <winplat_testing/dialogs.h>
#include <winplat_testing/machine.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

using mfc_test::App;
using mfc_test::WaitFor;

// Runs AfxWinMain on a thread of its own (its queue gets the program's WM_QUIT).
int RunProgram(LPWSTR cmdLine) {
  // Stays -100 unless AfxWinMain's result replaces it; no test expects that value. The join lets
  // the lambda use the caller's locals by reference.
  int code = -100;
  std::thread([&] { code = AfxWinMain(AfxGetInstanceHandle(), nullptr, cmdLine, SW_SHOW); })
      .join();
  return code;
}

// The hook runs inside InitInstance on RunProgram's thread. Its FALSE leads past Run to
// ExitInstance, so the WM_QUIT posted with code 7 is not fetched and the exit code is 0.
TEST(MfcApp, InitInstanceFalseEndsWithoutMessageLoop) {
  winplat::testing::ScopedMachine machine;
  WCHAR cmd[] = u"printer one";
  bool ran = false;
  App().onInit = [&] {
    ran = true;
    EXPECT_EQ(AfxGetApp(), &App());
    EXPECT_EQ(AfxGetThread(), &App());
    EXPECT_EQ(std::u16string(App().m_lpCmdLine), u"printer one");
    // A message posted now is never handled: no loop runs after a refused InitInstance.
    EXPECT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_QUIT, 7, 0));
    return FALSE;
  };
  // Compared as a difference, because the application object is shared and other runs raise the
  // same counter.
  const int exitsBefore = App().exits;
  EXPECT_EQ(RunProgram(cmd), 0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(App().exits, exitsBefore + 1);
  // The title is the string table's AFX_IDS_APP_TITLE.
  EXPECT_EQ(std::u16string(AfxGetAppName()), u"MFC Test Program");
  // The hook holds references to this test's locals, so it is cleared before they go.
  App().onInit = nullptr;
}

TEST(MfcApp, InitInstanceTrueRunsTheLoopUntilQuit) {
  winplat::testing::ScopedMachine machine;
  WCHAR cmd[] = u"";
  std::atomic<int> timers{0};
  App().onInit = [&] {
    // A posted message is handled by Run; its WM_QUIT code becomes the exit code.
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 5, 0, 0);
    std::thread([] {}).join();
    // The loop sees the quit request after the messages already posted, so WM_USER + 5 is fetched
    // first and 42 then ends Run.
    PostQuitMessage(42);
    timers = 1;
    return TRUE;
  };
  EXPECT_EQ(RunProgram(cmd), 42);
  EXPECT_EQ(timers.load(), 1);
  App().onInit = nullptr;
}

// Follows a chain: WM_CLOSE destroys the window, the class library sees its main window go, clears
// m_pMainWnd and posts the quit message, and Run returns 0.
TEST(MfcApp, MainWindowDestroyedEndsTheLoop) {
  winplat::testing::ScopedMachine machine;
  WCHAR cmd[] = u"";
  CWnd* main = nullptr;
  App().onInit = [&] {
    // Created in the hook, on the program's thread, because a window's messages go to the queue of
    // the thread that made it.
    main = new CWnd;
    EXPECT_TRUE(main->CreateEx(0, u"Static", u"Main", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr));
    App().m_pMainWnd = main;
    main->PostMessage(WM_CLOSE);  // the default WM_CLOSE destroys the window
    return TRUE;
  };
  EXPECT_EQ(RunProgram(cmd), 0);
  EXPECT_EQ(App().m_pMainWnd, nullptr);
  EXPECT_EQ(main->m_hWnd, nullptr);
  // A plain CWnd does not delete itself with its window, so the test still owns the object.
  delete main;
  App().onInit = nullptr;
}

TEST(MfcApp, MessageBoxesCarryTheProgramTitle) {
  winplat::testing::ScopedMachine machine;
  std::atomic<int> first{0}, second{0};
  App().onInit = [&] {
    first = AfxMessageBox(IDS_SOCKETS_FAILED);
    second = AfxMessageBox(u"Save?", MB_OKCANCEL | MB_ICONWARNING);
    return FALSE;
  };
  WCHAR cmd[] = u"";
  // Each box blocks the program's thread until it is answered, so the test needs this second
  // thread to read and answer them.
  std::thread program([&] { RunProgram(cmd); });
  auto info = winplat::testing::WaitForMessageBox();
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->text, u"Windows sockets could not start.");
  EXPECT_EQ(info->caption, u"MFC Test Program");
  // Compares the type bits alone, as AfxMessageBox may add an icon when the caller names none.
  EXPECT_EQ(info->flags & MB_TYPEMASK, static_cast<UINT>(MB_OK));
  EXPECT_TRUE(winplat::testing::AnswerMessageBox(info->hwnd, IDOK));
  // Waits until the first call has returned, so that the next search does not find the box that is
  // closing.
  ASSERT_TRUE(WaitFor([&] { return first.load() != 0; }));
  info = winplat::testing::WaitForMessageBox();
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->text, u"Save?");
  EXPECT_EQ(info->caption, u"MFC Test Program");
  EXPECT_EQ(info->flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONWARNING));
  EXPECT_TRUE(winplat::testing::AnswerMessageBox(info->hwnd, IDCANCEL));
  program.join();
  EXPECT_EQ(first.load(), IDOK);
  EXPECT_EQ(second.load(), IDCANCEL);
  App().onInit = nullptr;
}

// Checks from inside that the new thread has a CWinThread of its own. The return value becomes the
// thread's exit code, read back as 9 below.
UINT CountTo(LPVOID param) {
  auto* count = static_cast<std::atomic<int>*>(param);
  EXPECT_NE(AfxGetThread(), nullptr);
  EXPECT_EQ(AfxGetThread()->m_nThreadID, GetCurrentThreadId());
  *count = 3;
  return 9;
}

TEST(MfcApp, BeginThreadRunsTheProcedure) {
  winplat::testing::ScopedMachine machine;
  std::atomic<int> count{0};
  // Starts suspended so that auto-delete can be turned off first; a running thread could finish
  // and delete the object while the test still uses its handle.
  CWinThread* thread = AfxBeginThread(&CountTo, &count, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  EXPECT_NE(thread->m_hThread, nullptr);
  EXPECT_NE(thread->m_nThreadID, 0u);
  EXPECT_EQ(count.load(), 0);
  thread->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread->m_hThread, &code));
  EXPECT_EQ(code, 9u);
  EXPECT_EQ(count.load(), 3);
  // With auto-delete off the test owns the object, whose destructor closes the thread handle.
  delete thread;

  // Auto-deleting: the object goes with its thread.
  count = 0;
  // The pointer is compared with null and not kept, since the object may already be gone.
  ASSERT_NE(AfxBeginThread(&CountTo, &count), nullptr);
  EXPECT_TRUE(WaitFor([&] { return count.load() == 3; }));
}

class Tracked : public CWnd {
  DECLARE_DYNAMIC(Tracked)
};
// Links the class to CWnd's runtime class; IsKindOf climbs that chain, so CWnd and CObject match
// and CDialog does not.
IMPLEMENT_DYNAMIC(Tracked, CWnd)

TEST(MfcApp, RuntimeClassesAndTheWindowMap) {
  winplat::testing::ScopedMachine machine;
  Tracked wnd;
  EXPECT_TRUE(wnd.IsKindOf(RUNTIME_CLASS(CWnd)));
  EXPECT_TRUE(wnd.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(wnd.IsKindOf(RUNTIME_CLASS(CDialog)));
  EXPECT_STREQ(wnd.GetRuntimeClass()->m_lpszClassName, "Tracked");

  HWND hwnd = CreateWindowExW(0, u"Static", u"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  // Without a permanent object FromHandle gives the thread's temporary one, the same each
  // time until the temporary objects are deleted.
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
  CWnd* temp = CWnd::FromHandle(hwnd);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->m_hWnd, hwnd);
  EXPECT_EQ(CWnd::FromHandle(hwnd), temp);
  CWnd* other = nullptr;
  // Window maps belong to a thread, so another thread makes its own temporary object for the same
  // handle. That pointer is compared but not followed, as the thread has ended.
  std::thread([&] { other = CWnd::FromHandle(hwnd); }).join();
  EXPECT_NE(other, temp);
  // Attached, the object is permanent and wins.
  EXPECT_TRUE(wnd.Attach(hwnd));
  EXPECT_EQ(CWnd::FromHandle(hwnd), &wnd);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &wnd);
  CWnd second;
  // A handle has one permanent object at most: the second Attach is refused and `wnd` keeps the
  // window.
  EXPECT_FALSE(second.Attach(hwnd));
  EXPECT_EQ(wnd.Detach(), hwnd);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
  // Ends the life of `temp`, which must not be used from here on; the window itself remains.
  AfxDeleteTempMaps();
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
  // A subclassed window's object detaches when the window is destroyed.
  EXPECT_TRUE(wnd.SubclassWindow(hwnd));
  EXPECT_TRUE(wnd.DestroyWindow());
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST(MfcString, FormatAndEditing) {
  struct Case {
    CString made;
    const char16_t* expected;
  };
  CString a, b, c, d, e;
  a.Format(u"%d/%u/%x/%02X", -5, 7u, 255, 10);
  b.Format(u"%s %s", u"Printer", u"Status Monitor");
  c.Format(u"%-4s|%4d|%.2f", u"ab", 42, 3.14159);
  d.Format(u"%d", 0);
  // 3000 characters and two brackets make 3002, which shows that a long result is not cut.
  const std::u16string longText(3000, u'x');
  e.Format(u"[%s]", longText.c_str());
  const Case cases[] = {{a, u"-5/7/ff/0A"},
                        {b, u"Printer Status Monitor"},
                        {c, u"ab  |  42|3.14"},
                        {d, u"0"}};
  for (const auto& k : cases) EXPECT_EQ(std::u16string(k.made), k.expected);
  EXPECT_EQ(e.GetLength(), 3002);

  CString s(u"  Hello World \t");
  // Trim takes the spaces and the tab from both ends. In the 11 characters left, the two o's are
  // at 4 and 7 and the W at 6; a start past the end, such as 20, gives an empty string.
  s.Trim();
  EXPECT_EQ(s, u"Hello World");
  EXPECT_EQ(s.Left(5), u"Hello");
  EXPECT_EQ(s.Mid(6), u"World");
  EXPECT_EQ(s.Mid(6, 2), u"Wo");
  EXPECT_EQ(s.Right(3), u"rld");
  EXPECT_EQ(s.Mid(20), u"");
  EXPECT_EQ(s.Find(u'o'), 4);
  EXPECT_EQ(s.Find(u'o', 5), 7);
  EXPECT_EQ(s.Find(u"World"), 6);
  EXPECT_EQ(s.Find(u'z'), -1);
  s.MakeUpper();
  EXPECT_EQ(s, u"HELLO WORLD");
  EXPECT_EQ(s.CompareNoCase(u"hello world"), 0);
  EXPECT_TRUE(s != CString(u"hello world"));

  CString buffer;
  WCHAR* p = buffer.GetBuffer(10);
  p[0] = u'a';
  p[1] = u'b';
  // ReleaseBuffer without a length looks for this terminator to set the new length, here 2.
  p[2] = 0;
  buffer.ReleaseBuffer();
  EXPECT_EQ(buffer.GetLength(), 2);
  buffer += u"cd";
  EXPECT_EQ(buffer + CString(u"!"), u"abcd!");

  CString loaded;
  EXPECT_TRUE(loaded.LoadString(IDS_SOCKETS_FAILED));
  EXPECT_EQ(loaded, u"Windows sockets could not start.");
  // An id that the string table lacks makes LoadString return FALSE.
  EXPECT_FALSE(loaded.LoadString(4321));
}

}  // namespace
