// Message boxes: answered by clicking as a user, read through the test API, closed where
// Windows lets them close, owned by a window of another thread.
#include "dialogs/dialog_harness.h"
#include "ui_thread_end.h"
#include "winplat_testing/pictures.h"
#include "winplat_testing/waits.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace dialog_test;
using namespace winplat::testing;

namespace {

// A message box shown on a thread of its own.
class BoxRun {
 public:
  // The text is moved into the object because the thread reads it later. The caption is kept as a
  // pointer only, so it must live until the box has closed; the tests pass literals or null.
  BoxRun(HWND owner, std::u16string text, const char16_t* caption, UINT type)
      : text_(std::move(text)), thread_([this, owner, caption, type] {
          threadId_ = GetCurrentThreadId();
          result_ = MessageBoxW(owner, text_.c_str(), caption, type);
          // Set after the result, so whoever sees it true also reads the final result.
          ended_ = true;
        }) {}
  // Covers a test that leaves early through a failed ASSERT: destroying a std::thread that is
  // still joinable would end the program.
  ~BoxRun() { Join(); }
  int Join() {
    // The thread's id is known once it runs.
    WaitUntil([this] { return threadId_.load() != 0; });
    ui_thread_end::Join(thread_, threadId_, [this] { return ended_.load(); });
    return result_.load();
  }
  bool Ended() const { return ended_.load(); }

 private:
  std::u16string text_;
  std::atomic<DWORD> threadId_{0};
  // Matches no button's id, so a box that never returned a result cannot pass for an answered one.
  std::atomic<int> result_{-1};
  std::atomic<bool> ended_{false};
  // Declared last, so it starts when the text and the atomics it uses are already built.
  std::thread thread_;
};

TEST(MessageBox, AnsweredByClickingOkAndRead) {
  BoxRun run(GetDesktopWindow(), u"The ribbon is out. Load a new ribbon and press OK.",
             u"V820 Printer", MB_OKCANCEL | MB_ICONERROR | MB_SYSTEMMODAL | MB_TOPMOST);
  const auto box = WaitForMessageBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, u"The ribbon is out. Load a new ribbon and press OK.");
  EXPECT_EQ(box->caption, u"V820 Printer");
  // MB_OKCANCEL 0x1, MB_ICONERROR 0x10, MB_SYSTEMMODAL 0x1000 and MB_TOPMOST 0x40000 add up to
  // 0x41011.
  EXPECT_EQ(box->flags, static_cast<UINT>(0x41011));
  EXPECT_EQ(box->owner, GetDesktopWindow());
  EXPECT_EQ(WindowText(box->hwnd), u"V820 Printer");
  EXPECT_TRUE(GetWindowLongW(box->hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // The default button has the focus; the text shows on a static of the box.
  EXPECT_EQ(FocusOf(box->hwnd), GetDlgItem(box->hwnd, IDOK));
  EXPECT_NE(FindChildByText(box->hwnd, box->text, u"Static"), nullptr);

  // Taken before the answer, since the window is gone after it.
  ASSERT_TRUE(SaveWindowPng(box->hwnd, winplat::testing::TestPicturePath("msgbox.png").string()));

  ASSERT_TRUE(AnswerMessageBox(box->hwnd, IDOK));
  EXPECT_EQ(run.Join(), IDOK);
  EXPECT_TRUE(OpenMessageBoxes().empty());
}

TEST(MessageBox, ButtonsDefaultsAndClosing) {
  struct Case {
    const char* name;
    UINT type;
    std::vector<std::u16string> buttons;
    UINT closeKey;       // Escape or Enter
    bool closes;         // the key ends the box
    int result;          // what the key (or else a click on `answer`) gives
    // Written without the mnemonic's ampersand; null where the key already closes the box.
    const char16_t* answer;
  };
  // Escape gives IDCANCEL where there is a Cancel button and IDOK where OK is the only button; the
  // other boxes ignore it. Enter presses the default button: with MB_DEFBUTTON3 on Yes, No, Cancel
  // that is Cancel, hence IDCANCEL.
  const Case cases[] = {
      {"OK closed", MB_OK, {u"OK"}, VK_ESCAPE, true, IDOK, nullptr},
      {"OK Cancel closed", MB_OKCANCEL, {u"OK", u"Cancel"}, VK_ESCAPE, true, IDCANCEL, nullptr},
      {"Yes No cannot close", MB_YESNO, {u"&Yes", u"&No"}, VK_ESCAPE, false, IDNO, u"No"},
      {"Yes No Cancel closed", MB_YESNOCANCEL, {u"&Yes", u"&No", u"Cancel"}, VK_ESCAPE, true,
       IDCANCEL, nullptr},
      {"Retry Cancel closed", MB_RETRYCANCEL, {u"&Retry", u"Cancel"}, VK_ESCAPE, true,
       IDCANCEL, nullptr},
      {"Abort Retry Ignore cannot close", MB_ABORTRETRYIGNORE,
       {u"&Abort", u"&Retry", u"&Ignore"}, VK_ESCAPE, false, IDIGNORE, u"Ignore"},
      {"second button default", MB_YESNO | MB_DEFBUTTON2, {u"&Yes", u"&No"}, VK_RETURN, true,
       IDNO, nullptr},
      {"third button default", MB_YESNOCANCEL | MB_DEFBUTTON3, {u"&Yes", u"&No", u"Cancel"},
       VK_RETURN, true, IDCANCEL, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoxRun run(nullptr, u"Question?", nullptr, c.type | MB_ICONQUESTION);
    const auto box = WaitForMessageBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->caption, u"Error") << "a null caption";
    std::vector<std::u16string> shown;
    // The box's children also include statics, so only windows of class Button are collected, in
    // sibling order, which has to match the order in the table.
    for (HWND b = GetWindow(box->hwnd, GW_CHILD); b; b = GetWindow(b, GW_HWNDNEXT)) {
      WCHAR cls[16];
      GetClassNameW(b, cls, 16);
      if (std::u16string(cls) == u"Button") shown.push_back(WindowText(b));
    }
    EXPECT_EQ(shown, c.buttons);
    SendKey(c.closeKey);
    if (!c.closes) {
      PostMessageW(box->hwnd, WM_CLOSE, 0, 0);
      // Lets the box handle both the key and WM_CLOSE first; checked earlier, a box that is still
      // open would prove nothing.
      ASSERT_TRUE(WaitIdle(box->hwnd));
      EXPECT_FALSE(run.Ended());
      ASSERT_TRUE(AnswerMessageBox(box->hwnd, c.answer));
    }
    // Ends this round's box before the next one opens, so that WaitForMessageBox cannot find the
    // old one.
    EXPECT_EQ(run.Join(), c.result);
  }
}

TEST(MessageBox, OwnerOfAnotherThreadIsDisabledWhileTheBoxIsOpen) {
  Log::Get().Take();
  ModalRun dialog(IDD_NESTED, NestedProc, 1);
  HWND owner = dialog.Wait(u"Nested 1");
  ASSERT_NE(owner, nullptr);
  // Declared after the dialog and so destroyed first: if an ASSERT fails, the box is joined before
  // its owner's dialog.
  BoxRun box(owner, u"Working from a worker.", u"Worker", MB_OK | MB_ICONINFORMATION);
  const auto info = WaitForMessageBox();
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->owner, owner);
  EXPECT_NE(info->threadId, dialog.ThreadId());
  EXPECT_FALSE(IsWindowEnabled(owner));
  ASSERT_TRUE(AnswerMessageBox(info->hwnd, u"OK"));
  EXPECT_EQ(box.Join(), IDOK);
  ASSERT_TRUE(WaitIdle(owner));
  EXPECT_TRUE(IsWindowEnabled(owner));
  // A disabled window takes no mouse input, so this click works only after the box has enabled its
  // owner again.
  Click(GetDlgItem(owner, IDOK));
  EXPECT_EQ(dialog.Join(), IDOK);
}

}  // namespace
