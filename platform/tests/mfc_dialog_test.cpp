// Dialogs of the class library driven as a user would: data exchange both ways, the modal
// loop and PreTranslateMessage, message-map entries and reflection.
#include "mfc/mfc_dialogs.h"
#include "ui_thread_end.h"

#include <winplat_testing/dialogs.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/pictures.h>
#include <winplat_testing/windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

using namespace mfc_test;
namespace wt = winplat::testing;

// A dialog's DoModal on a thread of its own. A dialog still up when the test gives up on it
// (a failed assertion, a wait that ran out) is cancelled, so that a fault fails the test
// rather than hanging it.
class ModalThread {
 public:
  explicit ModalThread(MainDlg& dialog)
      : dialog_(dialog), thread_([this] {
          threadId_ = GetCurrentThreadId();
          result_ = dialog_.DoModal();
          done_ = true;
        }) {}
  ~ModalThread() { Join(); }
  INT_PTR Join() {
    // The thread's id is known once it runs.
    WaitFor([this] { return threadId_.load() != 0; });
    ui_thread_end::Join(thread_, threadId_, [this] { return done_.load(); });
    return result_;
  }
  bool Done() const { return done_; }

 private:
  MainDlg& dialog_;
  std::atomic<DWORD> threadId_{0};
  std::atomic<INT_PTR> result_{-2};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

HWND Item(HWND dialog, int id) { return wt::FindControl(dialog, id); }

// The log without what comes whenever the clock or a repaint says: the dialog's timer ticks
// and the colour questions of painting.
std::vector<std::string> TakeWithoutTimers() {
  std::vector<std::string> lines;
  for (std::string& line : Log::Take())
    if (!line.starts_with("timer ") && line.find("ctlcolor") == std::string::npos)
      lines.push_back(std::move(line));
  return lines;
}

void ReplaceText(HWND edit, const std::u16string& text) {
  wt::Click(edit);
  wt::SendKey(VK_END);
  for (int i = 0; i < 10; ++i) wt::SendKey(VK_BACK);
  wt::TypeText(text);
}

class MfcDialog : public ::testing::Test {
 protected:
  void SetUp() override { Log::Take(); }
  wt::ScopedMachine machine_;
};

TEST_F(MfcDialog, DataExchangeBothWaysAndOk) {
  MainDlg dialog;
  ModalThread run(dialog);
  HWND dlg = wt::WaitForWindow(u"MFC Main");
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(wt::WaitIdle(dlg));
  // Members to controls.
  EXPECT_EQ(wt::ReadControl(Item(dlg, IDC_NAME)).text, u"Alice");
  EXPECT_EQ(wt::ReadControl(Item(dlg, IDC_COUNT)).text, u"12");
  EXPECT_EQ(wt::ReadControl(Item(dlg, IDC_SIZE)).text, u"300");
  EXPECT_EQ(wt::ReadControl(Item(dlg, IDC_SHOW)).check, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(wt::ReadControl(Item(dlg, IDC_FAST)).check, static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(wt::ReadControl(Item(dlg, IDC_SLOW)).check, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(wt::ReadControl(Item(dlg, IDC_KIND)).selection, 1);
  // The user changes them all.
  ReplaceText(Item(dlg, IDC_NAME), u"Bob");
  ReplaceText(Item(dlg, IDC_COUNT), u"-34");
  ReplaceText(Item(dlg, IDC_SIZE), u"4000000000");
  wt::Click(Item(dlg, IDC_SHOW));
  wt::Click(Item(dlg, IDC_FAST));
  ASSERT_TRUE(wt::ChooseComboEntry(Item(dlg, IDC_KIND), 2));
  ASSERT_TRUE(wt::WaitIdle(dlg));
  wt::Click(Item(dlg, IDOK));
  EXPECT_EQ(run.Join(), IDOK);
  // Controls to members.
  EXPECT_EQ(dialog.name, u"Bob");
  EXPECT_EQ(dialog.count, -34);
  EXPECT_EQ(dialog.size, 4000000000u);
  EXPECT_EQ(dialog.show, 0);
  EXPECT_EQ(dialog.speed, 0);
  EXPECT_EQ(dialog.kind, 2);
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  EXPECT_EQ(dialog.nameEdit.m_hWnd, nullptr);
}

TEST_F(MfcDialog, BadNumberKeepsTheDialogOpen) {
  MainDlg dialog;
  ModalThread run(dialog);
  HWND dlg = wt::WaitForWindow(u"MFC Main");
  ASSERT_NE(dlg, nullptr);
  ReplaceText(Item(dlg, IDC_COUNT), u"12x");
  wt::Click(Item(dlg, IDOK));
  auto box = wt::WaitForMessageBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, u"Enter a whole number.");
  EXPECT_TRUE(wt::AnswerMessageBox(box->hwnd, IDOK));
  ASSERT_TRUE(wt::WaitIdle(dlg));
  EXPECT_FALSE(run.Done());
  EXPECT_TRUE(wt::ReadControl(Item(dlg, IDC_COUNT)).focused);
  wt::Click(Item(dlg, IDCANCEL));
  EXPECT_EQ(run.Join(), IDCANCEL);
  EXPECT_EQ(dialog.count, 12);
}

TEST_F(MfcDialog, EndDialogInOnInitDialogNeverShows) {
  MainDlg dialog;
  dialog.endInInit = true;
  EXPECT_EQ(dialog.DoModal(), 5);
  const auto log = Log::Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "destroy, was visible 0"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "timer 7"), log.end());
}

TEST_F(MfcDialog, CloseEndsWithCancelAndInitFalseStillShows) {
  MainDlg dialog;
  dialog.initFalse = true;
  ModalThread run(dialog);
  HWND dlg = wt::WaitForWindow(u"MFC Main");
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(IsWindowVisible(dlg));
  // The program's InitInstance may end while other threads run modal dialogs.
  mfc_test::App().onInit = [] { return FALSE; };
  WCHAR cmd[] = u"";
  int code = -1;
  std::thread([&] { code = AfxWinMain(AfxGetInstanceHandle(), nullptr, cmd, SW_SHOW); }).join();
  EXPECT_EQ(code, 0);
  mfc_test::App().onInit = nullptr;
  EXPECT_FALSE(run.Done());
  PostMessageW(dlg, WM_CLOSE, 0, 0);
  EXPECT_EQ(run.Join(), IDCANCEL);
}

TEST_F(MfcDialog, MessageMapEntriesAndReflection) {
  MainDlg dialog;
  dialog.pressOpensSmall = true;
  ModalThread run(dialog);
  HWND dlg = wt::WaitForWindow(u"MFC Main");
  ASSERT_NE(dlg, nullptr);
  // The timer, the worker's message and the status edit's first paint come in no fixed order.
  EXPECT_TRUE(WaitFor([] { return Log::Has("timer 7") && Log::Has("private from worker 1"); }));
  EXPECT_TRUE(WaitFor([] { return Log::Has("edit ctlcolor"); }));
  EXPECT_TRUE(WaitFor([] { return Log::Has("dialog ctlcolor got edit brush 1"); }));

  PostMessageW(dlg, WM_SEND_NOTIFIES, 0, 0);
  ASSERT_TRUE(WaitFor([] { return Log::Has("notify results 5 3"); }));
  EXPECT_TRUE(Log::Has("list reflected click 1010"));
  EXPECT_FALSE(Log::Has("dialog click"));
  EXPECT_TRUE(Log::Has("dialog setfocus 1010"));

  // The help command goes on from the dialog to the application's help handler.
  PostMessageW(dlg, WM_COMMAND, ID_HELP, 0);
  EXPECT_TRUE(WaitFor([] { return Log::Has("help"); }));

  // A nested modal dialog disables its owner until it ends.
  wt::Click(Item(dlg, IDC_PRESS));
  HWND small = wt::WaitForWindow(u"MFC Small");
  ASSERT_NE(small, nullptr);
  EXPECT_TRUE(Log::Has("press"));
  EXPECT_FALSE(IsWindowEnabled(dlg));
  EXPECT_EQ(GetParent(small), dlg);
  wt::Click(Item(small, IDOK));
  ASSERT_TRUE(WaitFor([] { return Log::Has("small ended, owner enabled 1"); }));
  EXPECT_EQ(dialog.smallResult, IDOK);
  wt::Click(Item(dlg, IDCANCEL));
  EXPECT_EQ(run.Join(), IDCANCEL);
}

TEST_F(MfcDialog, PreTranslateWalksFromTheControlToTheDialog) {
  MainDlg dialog;
  ModalThread run(dialog);
  HWND dlg = wt::WaitForWindow(u"MFC Main");
  ASSERT_NE(dlg, nullptr);
  wt::Click(Item(dlg, IDC_NAME));
  ASSERT_TRUE(wt::WaitIdle(dlg));
  Log::Take();
  wt::SendKey(VK_ESCAPE);
  ASSERT_TRUE(wt::WaitIdle(dlg));
  const auto escape = TakeWithoutTimers();
  std::string seen;
  for (const std::string& line : escape) seen += line + "; ";
  ASSERT_EQ(escape.size(), 2u) << seen;
  EXPECT_EQ(escape[0], "edit key 27");
  EXPECT_EQ(escape[1], "dialog swallowed escape");
  EXPECT_FALSE(run.Done());
  // Enter goes on to IsDialogMessage: the default button, OK.
  wt::SendKey(VK_RETURN);
  EXPECT_EQ(run.Join(), IDOK);
  const auto enter = TakeWithoutTimers();
  ASSERT_FALSE(enter.empty());
  EXPECT_EQ(enter[0], "edit key 13");
}

TEST_F(MfcDialog, PictureOfTheDialog) {
  MainDlg dialog;
  ModalThread run(dialog);
  HWND dlg = wt::WaitForWindow(u"MFC Main");
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(WaitFor([] { return Log::Has("timer 7"); }));
  const auto path = wt::TestPicturePath("mfc_main_dialog.png");
  EXPECT_TRUE(wt::SaveWindowPng(dlg, path.string()));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  wt::Click(Item(dlg, IDCANCEL));
  EXPECT_EQ(run.Join(), IDCANCEL);
}

}  // namespace
