// The dialog manager: templates and dialog units, the first focus, keyboard navigation, the
// default button, modal loops nested and on several threads, EndDialog, the default WM_CLOSE,
// and the dialog item calls.
#include "dialogs/dialog_harness.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace dialog_test;
using namespace winplat::testing;

namespace {

// These tests create IDD_CONTROLS on the test's own thread and drive it with direct calls, so no
// modal loop, posted input or waiting is involved. The log reached through Log::Get() outlives a
// single test, so it is emptied on both sides of the test body.
class ModelessDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_ = CreateDialogParamW(TestDialogModule(), MAKEINTRESOURCEW(IDD_CONTROLS), nullptr,
                                 ControlsProc, 0);
    ASSERT_NE(dialog_, nullptr);
    // Drops whatever creation logged, so that the later comparisons see just the notifications the
    // test itself caused.
    Log::Get().Take();
  }
  void TearDown() override {
    // TearDown runs even when the assertion in SetUp failed, so dialog_ can still be null here. A
    // modeless dialog is destroyed directly, since there is no modal loop for EndDialog to finish.
    DestroyWindow(dialog_);
    Log::Get().Take();
  }
  HWND Item(int id) { return GetDlgItem(dialog_, id); }

  HWND dialog_ = nullptr;
};

TEST_F(ModelessDialog, ControlsComeFromTheTemplateWithTheDialogFont) {
  struct Case {
    int id;
    const char16_t* className;
    const char16_t* text;
  };
  // The expected texts keep their ampersands: the window text holds the mnemonic marker, and it
  // disappears only when the control is drawn.
  const Case cases[] = {{IDC_LABEL, u"Static", u"&Name:"},      {IDC_NAME, u"Edit", u""},
                        {IDC_KIND, u"ComboBox", u"Card"},       {IDC_ITEMS, u"ListBox", u""},
                        {IDC_SHOW, u"Button", u"&Show details"}, {IDC_SCROLL, u"ScrollBar", u""},
                        {IDOK, u"Button", u"OK"}};
  // A null answer to WM_GETFONT means the system font, so the assertion shows that a font was
  // really set. The loop then expects the very same handle from the controls, not merely a font
  // that looks alike.
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    HWND item = Item(c.id);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(GetDlgCtrlID(item), c.id);
    WCHAR name[32];
    GetClassNameW(item, name, 32);
    EXPECT_EQ(std::u16string(name), c.className);
    EXPECT_EQ(WindowText(item), c.text);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(item, WM_GETFONT, 0, 0)), font);
  }
  // The error is read directly after the failed lookup, because another call in between could
  // replace it.
  EXPECT_EQ(GetDlgItem(dialog_, 4242), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND));
  WCHAR name[32];
  GetClassNameW(dialog_, name, 32);
  // #32770 is the class name of the system's own dialog class.
  EXPECT_EQ(std::u16string(name), u"#32770");
}

TEST_F(ModelessDialog, DialogUnitsFollowTheFont) {
  // The base units of the dialog font: the average width of the 52 letters and the height.
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0));
  HDC dc = CreateCompatibleDC(nullptr);
  // The font must be in the DC before measuring, or the DC's default font would be measured. The
  // old object goes back before the DC is deleted, so the dialog's font is not selected in it at
  // that point.
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &size);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  // Dividing by 26 instead of 52 gives twice the average width, which leaves a bit for rounding to
  // the nearest pixel. A text 312 wide gives 12 and then 13 / 2 = 6; one 338 wide gives 13 and
  // then 14 / 2 = 7, so 6.5 rounds up.
  const int baseX = (size.cx / 26 + 1) / 2;
  const int baseY = tm.tmHeight;
  // Guards the comparisons below: with base units near zero, the expected positions would be close
  // to zero too and would prove little.
  ASSERT_GT(baseX, 3);
  ASSERT_GT(baseY, 8);

  RECT r{50, 7, 150, 19};  // IDC_NAME in dialog units
  ASSERT_TRUE(MapDialogRect(dialog_, &r));
  // Adding half the divisor rounds to nearest. With baseX 7, 50 units give (350 + 2) / 4 = 88 for
  // an exact 87.5; with baseY 13, 7 units give (91 + 4) / 8 = 11 for an exact 11.375.
  EXPECT_EQ(r.left, (50 * baseX + 2) / 4);
  EXPECT_EQ(r.top, (7 * baseY + 4) / 8);
  const RECT placed = RectInParent(Item(IDC_NAME));
  EXPECT_EQ(placed.left, r.left);
  EXPECT_EQ(placed.top, r.top);
  EXPECT_EQ(placed.right - placed.left, r.right - r.left);
  RECT client;
  GetClientRect(dialog_, &client);
  // The template's width and height describe the client area, so they are compared with
  // GetClientRect; the caption and borders come on top of them.
  RECT whole{0, 0, 260, 196};
  MapDialogRect(dialog_, &whole);
  EXPECT_EQ(client.right, whole.right);
  EXPECT_EQ(client.bottom, whole.bottom);

  // Without DS_SETFONT the units are the system's.
  HWND plain = CreateDialogParamW(TestDialogModule(), MAKEINTRESOURCEW(IDD_PLAIN_FONT), nullptr,
                                  ControlsProc, 0);
  ASSERT_NE(plain, nullptr);
  // Four horizontal and eight vertical units make exactly one base unit in each direction, so
  // mapping this rectangle yields the base units themselves.
  RECT units{0, 0, 4, 8};
  MapDialogRect(plain, &units);
  EXPECT_EQ(units.right, LOWORD(GetDialogBaseUnits()));
  EXPECT_EQ(units.bottom, HIWORD(GetDialogBaseUnits()));
  DestroyWindow(plain);
}

TEST_F(ModelessDialog, PlainTemplateInMemory) {
  // A DLGTEMPLATE without font: one push button of class ordinal 0x80.
  alignas(4) BYTE data[128] = {};
  size_t at = 0;
  // Appends raw bytes at the running offset without a bounds check. With the 18-byte packed
  // headers the finished template takes 72 of the 128 bytes; a longer title or more items must be
  // counted against that.
  auto put = [&](const void* p, size_t n) {
    std::memcpy(data + at, p, n);
    at += n;
  };
  auto word = [&](WORD w) { put(&w, 2); };
  // The fields are style, extended style, the number of items, then x, y, width and height. Since
  // DS_SETFONT is not in the style, no point size or face name may follow the title.
  DLGTEMPLATE t{WS_POPUP | WS_CAPTION, 0, 1, 0, 0, 100, 50};
  put(&t, sizeof(t));
  word(0);  // menu
  word(0);  // class
  for (char16_t c : std::u16string(u"Plain")) word(c);
  word(0);
  // An item header must start on a DWORD boundary. Here 18 + 2 + 2 + 10 + 2 = 34 bytes have been
  // written, so the offset moves to 36; without this the item would be read two bytes off.
  at = (at + 3) & ~size_t{3};
  DLGITEMTEMPLATE item{WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 10, 10, 40, 14, 77};
  put(&item, sizeof(item));
  // 0xFFFF announces that a class ordinal follows in place of a class name string.
  word(0xFFFF);
  word(0x80);
  for (char16_t c : std::u16string(u"Press")) word(c);
  word(0);
  word(0);  // no creation data
  HWND plain = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(data),
                                          nullptr, ControlsProc, 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(WindowText(plain), u"Plain");
  HWND button = GetDlgItem(plain, 77);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(WindowText(button), u"Press");
  // A plain push button reports DLGC_UNDEFPUSHBUTTON as long as it is not the default one, which
  // also proves that the ordinal produced a real button.
  EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON,
            DLGC_UNDEFPUSHBUTTON);
  DestroyWindow(plain);
}

TEST_F(ModelessDialog, GetDlgItemIntTranslatesDecimalText) {
  struct Case {
    const char16_t* text;
    BOOL isSigned;
    BOOL translated;
    UINT value;
  };
  // The accepted range depends on isSigned: up to 4294967295 unsigned, from -2147483648 to
  // 2147483647 signed, and one step beyond fails. A failure yields 0, which is also the value of a
  // valid "0", so the translated flag is what tells them apart.
  const Case cases[] = {
      {u"42", FALSE, TRUE, 42},
      {u"  7  ", FALSE, TRUE, 7},
      {u"-5", TRUE, TRUE, static_cast<UINT>(-5)},
      {u"-5", FALSE, FALSE, 0},
      {u"+3", TRUE, TRUE, 3},
      {u"12a", FALSE, FALSE, 0},
      {u"", FALSE, FALSE, 0},
      {u"-", TRUE, FALSE, 0},
      {u"4294967295", FALSE, TRUE, 4294967295u},
      {u"4294967296", FALSE, FALSE, 0},
      {u"2147483647", TRUE, TRUE, 2147483647u},
      {u"2147483648", TRUE, FALSE, 0},
      {u"-2147483648", TRUE, TRUE, 0x80000000u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::u16string(c.text).size()));
    ASSERT_TRUE(SetDlgItemTextW(dialog_, IDC_NAME, c.text));
    // -1 is neither TRUE nor FALSE, so the comparison fails if the call leaves the flag unwritten.
    BOOL translated = -1;
    EXPECT_EQ(GetDlgItemInt(dialog_, IDC_NAME, &translated, c.isSigned), c.value);
    EXPECT_EQ(translated, c.translated);
  }
  // The same bits are written twice: as signed they read -3, as unsigned 4294967296 - 3 =
  // 4294967293.
  SetDlgItemInt(dialog_, IDC_NAME, static_cast<UINT>(-3), TRUE);
  EXPECT_EQ(WindowText(Item(IDC_NAME)), u"-3");
  SetDlgItemInt(dialog_, IDC_NAME, static_cast<UINT>(-3), FALSE);
  EXPECT_EQ(WindowText(Item(IDC_NAME)), u"4294967293");
  // Four characters hold three digits and the NUL, so the ten-digit text is cut to "429" and the
  // returned length, which leaves out the NUL, is 3.
  WCHAR buffer[4];
  EXPECT_EQ(GetDlgItemTextW(dialog_, IDC_NAME, buffer, 4), 3u);
  EXPECT_EQ(std::u16string(buffer), u"429");
}

TEST_F(ModelessDialog, ButtonCallsAndAutoRadioGroup) {
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_FAST), static_cast<UINT>(BST_CHECKED));
  // Takes the first and last id of the range and then the one to check; the others in the range
  // are unchecked.
  ASSERT_TRUE(CheckRadioButton(dialog_, IDC_FAST, IDC_SLOW, IDC_SLOW));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_FAST), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_SLOW), static_cast<UINT>(BST_CHECKED));
  EXPECT_TRUE(Log::Get().Take().empty()) << "programmatic checks notify nothing";

  // BM_CLICK acts as a user: the auto radio button checks itself, unchecks its group, and
  // the dialog hears BN_CLICKED.
  SendDlgItemMessageW(dialog_, IDC_NORMAL, BM_CLICK, 0, 0);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_NORMAL), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_SLOW), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_FAST), static_cast<UINT>(BST_UNCHECKED));
  SendDlgItemMessageW(dialog_, IDC_SHOW, BM_CLICK, 0, 0);
  SendDlgItemMessageW(dialog_, IDC_MANUAL, BM_CLICK, 0, 0);
  // Both buttons were clicked and both notified, but just IDC_SHOW toggled itself. IDC_MANUAL
  // stays unchecked until code sets it, as CheckDlgButton does below.
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_SHOW), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_MANUAL), static_cast<UINT>(BST_UNCHECKED));
  // An entry is the control's id followed by the notification, in the order of the three clicks.
  const std::vector<std::string> expected = {"1011 BN_CLICKED", "1008 BN_CLICKED",
                                             "1009 BN_CLICKED"};
  EXPECT_EQ(Log::Get().Take(), expected);

  ASSERT_TRUE(CheckDlgButton(dialog_, IDC_MANUAL, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_MANUAL), static_cast<UINT>(BST_CHECKED));
  // A disabled button ignores BM_CLICK.
  SendDlgItemMessageW(dialog_, IDC_APPLY, BM_CLICK, 0, 0);
  EXPECT_TRUE(Log::Get().Take().empty());
}

TEST_F(ModelessDialog, TabAndGroupOrder) {
  // Of the three radio buttons just IDC_FAST, the checked one, is listed: Tab enters the group at
  // one place and the arrow keys move inside it.
  const int tabOrder[] = {IDC_NAME, IDC_NUMBER, IDC_PASSWORD, IDC_NOTES, IDC_READONLY,
                          IDC_KIND, IDC_FREE,   IDC_ITEMS,    IDC_SHOW,  IDC_MANUAL,
                          IDC_FAST, IDC_OWNERDRAWN, IDOK,     IDCANCEL};
  // A null start asks for the first tab stop. The loop checks the current control before it moves
  // on, so after the last entry the variable has already wrapped round to the start.
  HWND at = GetNextDlgTabItem(dialog_, nullptr, FALSE);
  for (int id : tabOrder) {
    EXPECT_EQ(GetDlgCtrlID(at), id);
    at = GetNextDlgTabItem(dialog_, at, FALSE);
  }
  EXPECT_EQ(GetDlgCtrlID(at), IDC_NAME) << "wraps past the disabled Apply";
  EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(dialog_, Item(IDC_NAME), TRUE)), IDCANCEL);
  // The group runs from the WS_GROUP radio button to the next WS_GROUP control.
  EXPECT_EQ(GetDlgCtrlID(GetNextDlgGroupItem(dialog_, Item(IDC_FAST), FALSE)), IDC_NORMAL);
  // From the last radio button the search wraps to the first of the same group and does not run on
  // into the next control.
  EXPECT_EQ(GetDlgCtrlID(GetNextDlgGroupItem(dialog_, Item(IDC_SLOW), FALSE)), IDC_FAST);
  EXPECT_EQ(GetDlgCtrlID(GetNextDlgGroupItem(dialog_, Item(IDC_FAST), TRUE)), IDC_SLOW);
  // The low word carries the default button's id, and DC_HASDEFID in the high word says that there
  // is one.
  EXPECT_EQ(SendMessageW(dialog_, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
}

TEST(ModalDialog, FirstFocusTabArrowsAndEnter) {
  Log::Get().Take();
  // The dialog runs its modal loop on another thread, while this one plays the user with
  // keystrokes and looks at the windows from outside.
  ModalRun run(IDD_CONTROLS, ControlsProc);
  HWND dialog = run.Wait(u"Controls");
  ASSERT_NE(dialog, nullptr);
  auto item = [dialog](int id) { return GetDlgItem(dialog, id); };
  // WM_INITDIALOG returned TRUE: the focus is on the first tab stop, its text selected.
  EXPECT_EQ(FocusOf(dialog), item(IDC_NAME));
  EXPECT_TRUE(ReadControl(item(IDC_NAME)).focused);

  // Going back from the first tab stop wraps to the last one that can take the focus, which is
  // Cancel.
  SendShiftedKey(VK_TAB);
  EXPECT_EQ(FocusOf(dialog), item(IDCANCEL));
  // The focused push button is the default one while it has the focus.
  EXPECT_EQ(SendMessageW(item(IDCANCEL), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON,
            DLGC_DEFPUSHBUTTON);
  EXPECT_EQ(SendMessageW(item(IDOK), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
  SendKey(VK_TAB);
  EXPECT_EQ(FocusOf(dialog), item(IDC_NAME));
  EXPECT_EQ(SendMessageW(item(IDOK), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON,
            DLGC_DEFPUSHBUTTON);

  // Tab to the radio group lands on its checked button; the arrows move and check within it.
  for (int i = 0; i < 10; ++i) SendKey(VK_TAB);
  ASSERT_EQ(FocusOf(dialog), item(IDC_FAST));
  Log::Get().Take();
  SendKey(VK_DOWN);
  EXPECT_EQ(FocusOf(dialog), item(IDC_NORMAL));
  EXPECT_EQ(ReadControl(item(IDC_NORMAL)).check, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(ReadControl(item(IDC_FAST)).check, static_cast<UINT>(BST_UNCHECKED));
  // The first Up goes from IDC_NORMAL back to IDC_FAST, the second wraps to IDC_SLOW. That gives
  // the ids 1011, 1010 and 1012 in the log, the Down included.
  SendKey(VK_UP);
  SendKey(VK_UP);
  EXPECT_EQ(FocusOf(dialog), item(IDC_SLOW)) << "the arrows wrap within the group";
  const std::vector<std::string> clicks = {"1011 BN_CLICKED", "1010 BN_CLICKED",
                                           "1012 BN_CLICKED"};
  EXPECT_EQ(Log::Get().Take(), clicks);

  // Enter away from a push button clicks the default button: IDOK ends the dialog.
  SendKey(VK_RETURN);
  // Join comes before the log is read: the dialog's thread does the logging, and its end
  // guarantees that the last click has been recorded.
  EXPECT_EQ(run.Join(), IDOK);
  EXPECT_EQ(Log::Get().Take(), std::vector<std::string>{"1 BN_CLICKED"});
}

TEST(ModalDialog, KeysThatEndTheDialog) {
  struct Case {
    const char* name;
    std::vector<UINT> keys;  // after the first focus on IDC_NAME
    bool shiftTab;           // Shift+Tab first (to Cancel)
    INT_PTR result;
  };
  // Escape cancels with the focus on the edit. Enter gives IDCANCEL in the second case because the
  // focused push button takes over as default; from the edit it would have clicked OK.
  const Case cases[] = {
      {"Escape", {VK_ESCAPE}, false, IDCANCEL},
      {"Enter on the focused Cancel", {VK_RETURN}, true, IDCANCEL},
      {"Space on the focused Cancel", {VK_SPACE}, true, IDCANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModalRun run(IDD_CONTROLS, ControlsProc);
    ASSERT_NE(run.Wait(u"Controls"), nullptr);
    if (c.shiftTab) SendShiftedKey(VK_TAB);
    for (UINT vk : c.keys) SendKey(vk);
    EXPECT_EQ(run.Join(), c.result);
    Log::Get().Take();
  }
}

TEST(ModalDialog, DefaultCloseClicksCancelUnlessItIsDisabled) {
  {
    ModalRun run(IDD_CONTROLS, ControlsProc);
    HWND dialog = run.Wait(u"Controls");
    ASSERT_NE(dialog, nullptr);
    Log::Get().Take();
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.Join(), IDCANCEL);
    const auto log = Log::Get().Take();
    ASSERT_FALSE(log.empty());
    // The close arrives as an ordinary click on id 2, IDCANCEL, so the dialog procedure needs no
    // WM_CLOSE branch of its own for this.
    EXPECT_EQ(log[0], "2 BN_CLICKED");
  }
  {
    // The window menu's Close comes the same way.
    ModalRun run(IDD_CONTROLS, ControlsProc);
    HWND dialog = run.Wait(u"Controls");
    ASSERT_NE(dialog, nullptr);
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(run.Join(), IDCANCEL);
    Log::Get().Take();
  }
  {
    ModalRun run(IDD_NO_CANCEL, NestedProc, 1);
    HWND dialog = run.Wait(u"Nested 1");
    ASSERT_NE(dialog, nullptr);
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    SendKey(VK_ESCAPE);
    // The dialog must have worked off both the close and the Escape before the checks that nothing
    // happened; otherwise they would pass merely because the messages were still waiting.
    ASSERT_TRUE(WaitIdle(dialog));
    EXPECT_TRUE(IsWindowVisible(dialog)) << "a disabled Cancel keeps the dialog open";
    EXPECT_FALSE(run.Ended());
    SendKey(VK_RETURN);
    EXPECT_EQ(run.Join(), IDOK);
  }
}

INT_PTR CALLBACK EndsAtOnce(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    // The result is stored while the dialog is still being created; DialogBoxParamW must then
    // return 4 without entering a visible modal phase.
    EndDialog(dialog, 4);
    return TRUE;
  }
  // WM_SHOWWINDOW also announces hiding, with wParam zero, so just the showing case is logged.
  if ((message == WM_SHOWWINDOW && wParam) || message == WM_PAINT)
    Log::Get().Add("shown");
  return FALSE;
}

TEST(ModalDialog, EndDialogInsideInitDialogReturnsWithoutShowing) {
  Log::Get().Take();
  HWND owner = CreateWindowExW(0, u"Static", u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  // Called on the test's own thread, which works because the dialog ends during its
  // initialisation. If it stayed open, this call would not return.
  EXPECT_EQ(DialogBoxParamW(TestDialogModule(), MAKEINTRESOURCEW(IDD_NESTED), owner, EndsAtOnce,
                            0),
            4);
  EXPECT_TRUE(Log::Get().Take().empty());
  // A modal dialog disables its owner, so this early way out must enable it again as well.
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

TEST(ModalDialog, ThreeNestedDialogsEndInOrder) {
  Log::Get().Take();
  // The parameter is the nesting level, which appears in the title. That makes the windows of the
  // one template distinguishable to Wait.
  ModalRun run(IDD_NESTED, NestedProc, 1);
  HWND first = run.Wait(u"Nested 1");
  ASSERT_NE(first, nullptr);
  Click(GetDlgItem(first, IDC_OPEN));
  HWND second = run.Wait(u"Nested 2");
  ASSERT_NE(second, nullptr);
  Click(GetDlgItem(second, IDC_OPEN));
  HWND third = run.Wait(u"Nested 3");
  ASSERT_NE(third, nullptr);
  // A modal dialog disables just its own owner; the first stays disabled because the second, which
  // it owns, is still open.
  EXPECT_FALSE(IsWindowEnabled(first));
  EXPECT_FALSE(IsWindowEnabled(second));
  EXPECT_EQ(GetWindow(third, GW_OWNER), second);

  // A click on a disabled owner does nothing.
  Click(GetDlgItem(first, IDOK));
  EXPECT_FALSE(run.Ended());

  Click(GetDlgItem(third, IDOK));
  // The click is handled on the dialog's thread, so the test waits for the window to vanish and
  // then for the owner to settle before it looks at the enabled states.
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(third); }));
  ASSERT_TRUE(WaitIdle(second));
  EXPECT_TRUE(IsWindowEnabled(second));
  // Ending the third dialog releases one level: the second is usable again while the first still
  // waits for the second.
  EXPECT_FALSE(IsWindowEnabled(first));
  EXPECT_EQ(GetForegroundWindow(), second);
  SendKey(VK_ESCAPE);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(second); }));
  ASSERT_TRUE(WaitIdle(first));
  EXPECT_TRUE(IsWindowEnabled(first));
  Click(GetDlgItem(first, IDOK));
  EXPECT_EQ(run.Join(), IDOK);
  // An entry holds the level and the result: OK ended the third with 1, Escape the second with 2.
  // The first has no entry; its result comes back through Join.
  const std::vector<std::string> order = {"3 ended 1", "2 ended 2"};
  EXPECT_EQ(Log::Get().Take(), order);
}

TEST(ModalDialog, TwoThreadsEndTheirDialogsIndependently) {
  Log::Get().Take();
  // The two dialogs lie on one spot: the second starts once the first is up, so it is on top.
  ModalRun a(IDD_NESTED, NestedProc, 10);
  HWND first = a.Wait(u"Nested 10");
  ASSERT_NE(first, nullptr);
  ModalRun b(IDD_NESTED, NestedProc, 20);
  HWND second = b.Wait(u"Nested 20");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(a.ThreadId(), b.ThreadId());
  Click(GetDlgItem(second, IDCANCEL));
  EXPECT_EQ(b.Join(), IDCANCEL);
  // Ending the dialog on one thread must leave the modal loop of the other running.
  EXPECT_FALSE(a.Ended());
  EXPECT_TRUE(IsWindowVisible(first));
  Click(GetDlgItem(first, IDOK));
  EXPECT_EQ(a.Join(), IDOK);
}

}  // namespace
