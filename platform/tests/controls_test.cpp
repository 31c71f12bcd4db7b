// The standard controls in the test dialog, acted on as a user: the notifications they give
// and their order, typing and editing keys, limits, combo and list choices, scrolling, owner
// drawing, and what the dialog shows as a picture.
#include "dialogs/dialog_harness.h"
#include "winplat_testing/pictures.h"

#include <gtest/gtest.h>

#include <winplat/gdi.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace dialog_test;
using namespace winplat::testing;

namespace {

class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::Get().Take();
    run_ = std::make_unique<ModalRun>(IDD_CONTROLS, ControlsProc);
    dialog_ = run_->Wait(u"Controls");
    ASSERT_NE(dialog_, nullptr);
    Log::Get().Take();
  }
  void TearDown() override {
    if (dialog_ && IsWindow(dialog_)) PostMessageW(dialog_, WM_COMMAND, IDCANCEL, 0);
    run_->Join();
    Log::Get().Take();
  }
  HWND Item(int id) { return GetDlgItem(dialog_, id); }
  std::vector<std::string> Take() {
    WaitIdle(dialog_);
    return Log::Get().Take();
  }

  std::unique_ptr<ModalRun> run_;
  HWND dialog_ = nullptr;
};

TEST_F(Controls, ClicksGiveTheNotificationsInOrder) {
  struct Case {
    const char* name;
    int id;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"auto check box", IDC_SHOW, {"1000 EN_KILLFOCUS", "1008 BN_CLICKED"}},
      {"plain check box", IDC_MANUAL, {"1009 BN_CLICKED"}},
      {"auto radio button", IDC_SLOW, {"1012 BN_CLICKED"}},
      {"disabled push button", IDC_APPLY, {}},
      {"edit", IDC_NUMBER, {"1001 EN_SETFOCUS"}},
      {"owner-drawn button", IDC_OWNERDRAWN, {"1001 EN_KILLFOCUS", "1015 BN_CLICKED"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Click(Item(c.id));
    // The owner-drawn button is painted by its parent as often as it changes look.
    auto log = Take();
    const auto drawn = std::remove(log.begin(), log.end(), "1015 WM_DRAWITEM");
    if (c.id == IDC_OWNERDRAWN) {
      EXPECT_NE(drawn, log.end()) << "WM_DRAWITEM";
    }
    log.erase(drawn, log.end());
    EXPECT_EQ(log, c.expected);
  }
  EXPECT_EQ(ReadControl(Item(IDC_SHOW)).check, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(ReadControl(Item(IDC_MANUAL)).check, static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(ReadControl(Item(IDC_SLOW)).check, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(ReadControl(Item(IDC_FAST)).check, static_cast<UINT>(BST_UNCHECKED));
  EXPECT_TRUE(ReadControl(Item(IDC_OWNERDRAWN)).focused);
}

TEST_F(Controls, TypingAndEditingKeys) {
  HWND name = Item(IDC_NAME);
  TypeText(u"abcd");
  EXPECT_EQ(ReadControl(name).text, u"abcd");
  const auto typed = Take();
  ASSERT_EQ(typed.size(), 8u);
  EXPECT_EQ(typed[0], "1000 EN_UPDATE");
  EXPECT_EQ(typed[1], "1000 EN_CHANGE");

  struct Step {
    std::vector<UINT> keys;
    const char16_t* type;
    const char16_t* text;
  };
  const Step steps[] = {
      {{VK_HOME, VK_RIGHT, VK_DELETE}, u"", u"acd"},
      {{VK_END, VK_BACK}, u"", u"ac"},
      {{VK_LEFT}, u"X", u"aXc"},
      {{VK_END}, u"\b\b", u"a"},
  };
  for (const auto& step : steps) {
    for (UINT vk : step.keys) SendKey(vk);
    if (*step.type) TypeText(step.type);
    EXPECT_EQ(ReadControl(name).text, step.text);
  }
  // Backspace comes as WM_CHAR; VK_BACK above was the key and its character.

  // Digits only from typing into ES_NUMBER; WM_SETTEXT is not filtered.
  SendKey(VK_TAB);
  TypeText(u"1a2");
  EXPECT_EQ(ReadControl(Item(IDC_NUMBER)).text, u"12");
  SetDlgItemTextW(dialog_, IDC_NUMBER, u"x9");
  EXPECT_EQ(ReadControl(Item(IDC_NUMBER)).text, u"x9");

  // The password edit keeps the text it shows as dots.
  SendKey(VK_TAB);
  TypeText(u"pw");
  EXPECT_EQ(ReadControl(Item(IDC_PASSWORD)).text, u"pw");

  // A read-only edit takes no typing until EM_SETREADONLY clears it.
  HWND readOnly = Item(IDC_READONLY);
  Click(readOnly);
  TypeText(u"z");
  EXPECT_EQ(ReadControl(readOnly).text, u"Read only text");
  SendMessageW(readOnly, EM_SETREADONLY, FALSE, 0);
  SendKey(VK_END);
  TypeText(u"z");
  EXPECT_EQ(ReadControl(readOnly).text, u"Read only textz");
}

TEST_F(Controls, LimitSelectionAndSetText) {
  HWND name = Item(IDC_NAME);
  SendMessageW(name, EM_LIMITTEXT, 3, 0);
  EXPECT_EQ(SendMessageW(name, EM_GETLIMITTEXT, 0, 0), 3);
  Log::Get().Take();
  TypeText(u"abcd");
  EXPECT_EQ(ReadControl(name).text, u"abc");
  auto log = Take();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "1000 EN_MAXTEXT");

  SendMessageW(name, EM_SETSEL, 1, 3);
  DWORD start = 0, end = 0;
  SendMessageW(name, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 3u);
  SendMessageW(name, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"Z"));
  EXPECT_EQ(ReadControl(name).text, u"aZ");
  EXPECT_EQ(ReadControl(name).selStart, 2u);

  // WM_SETTEXT gives EN_UPDATE and EN_CHANGE for a single-line edit only.
  Take();
  SetDlgItemTextW(dialog_, IDC_NAME, u"set");
  SetDlgItemTextW(dialog_, IDC_NOTES, u"multi\r\nline");
  const std::vector<std::string> expected = {"1000 EN_UPDATE", "1000 EN_CHANGE"};
  EXPECT_EQ(Take(), expected);
  EXPECT_EQ(SendMessageW(Item(IDC_NOTES), EM_GETLINECOUNT, 0, 0), 2);
}

TEST_F(Controls, ComboBoxChoices) {
  HWND kind = Item(IDC_KIND);
  EXPECT_EQ(ReadControl(kind).entries, (std::vector<std::u16string>{u"Card", u"Ribbon", u"Film"}));
  EXPECT_EQ(ReadControl(kind).selection, 0);
  ASSERT_TRUE(ChooseComboEntry(kind, u"Ribbon"));
  const std::vector<std::string> chosen = {"1000 EN_KILLFOCUS", "1005 CBN_SETFOCUS",
                                           "1005 CBN_DROPDOWN", "1005 CBN_SELCHANGE",
                                           "1005 CBN_SELENDOK", "1005 CBN_CLOSEUP"};
  EXPECT_EQ(Take(), chosen);
  EXPECT_EQ(ReadControl(kind).selection, 1);
  EXPECT_EQ(ReadControl(kind).text, u"Ribbon");
  EXPECT_FALSE(ReadControl(kind).dropped);

  // A program's choice notifies nothing; a key's does.
  SendMessageW(kind, CB_SETCURSEL, 2, 0);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(SendMessageW(kind, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
  EXPECT_EQ(SendMessageW(kind, CB_GETCURSEL, 0, 0), CB_ERR);
  SendKey(VK_DOWN);
  EXPECT_EQ(Take(), std::vector<std::string>{"1005 CBN_SELCHANGE"});
  EXPECT_EQ(ReadControl(kind).selection, 0);
  EXPECT_EQ(SendMessageW(kind, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(u"film")),
            2);

  // Typed text of a drop-down combo box is its text, not a selection.
  HWND free = Item(IDC_FREE);
  SendKey(VK_TAB);
  Take();
  TypeText(u"Mag");
  EXPECT_EQ(ReadControl(free).text, u"Mag");
  EXPECT_EQ(ReadControl(free).selection, CB_ERR);
  const auto edits = Take();
  ASSERT_EQ(edits.size(), 6u);
  EXPECT_EQ(edits[0], "1006 CBN_EDITUPDATE");
  EXPECT_EQ(edits[1], "1006 CBN_EDITCHANGE");
  ASSERT_TRUE(ChooseComboEntry(free, 2));
  EXPECT_EQ(ReadControl(free).text, u"Film");
}

TEST_F(Controls, ListBoxAndScrollBar) {
  HWND items = Item(IDC_ITEMS);
  RECT row{};
  SendMessageW(items, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
  ClickAt(items, {(row.left + row.right) / 2, (row.top + row.bottom) / 2});
  EXPECT_EQ(ReadControl(items).selection, 1);
  auto log = Take();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "1007 LBN_SELCHANGE");
  SendKey(VK_DOWN);
  EXPECT_EQ(ReadControl(items).selection, 2);
  EXPECT_EQ(Take(), std::vector<std::string>{"1007 LBN_SELCHANGE"});
  SendMessageW(items, LB_SETCURSEL, 0, 0);
  EXPECT_TRUE(Take().empty());

  HWND bar = Item(IDC_SCROLL);
  RECT r;
  GetClientRect(bar, &r);
  ClickAt(bar, {r.right - 3, r.bottom / 2});
  const std::vector<std::string> scrolled = {"1013 WM_HSCROLL 1", "1013 WM_HSCROLL 8"};
  EXPECT_EQ(Take(), scrolled);
  EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 1);
}

// Pixels of a saved picture, read back from the PNG's surface through GDI would need a PNG
// reader; the picture is checked through the window's own DC instead, as the user sees it.
int DarkPixels(HDC dc, const RECT& r) {
  int dark = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      if (c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 200) ++dark;
    }
  return dark;
}

TEST_F(Controls, PictureShowsTextsAndStates) {
  Click(Item(IDC_SHOW));
  ASSERT_TRUE(ChooseComboEntry(Item(IDC_KIND), u"Film"));
  SendMessageW(Item(IDC_KIND), CB_SHOWDROPDOWN, TRUE, 0);
  const std::string path = winplat::testing::TestPicturePath("controls_dialog.png").string();
  ASSERT_TRUE(SaveWindowPng(dialog_, path));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  SendMessageW(Item(IDC_KIND), CB_SHOWDROPDOWN, FALSE, 0);

  // What the controls show, through a DC of the dialog: text where the labels are, a check
  // mark in the checked box and none in the unchecked one.
  HDC dc = GetDC(dialog_);
  ASSERT_NE(dc, nullptr);
  EXPECT_GT(DarkPixels(dc, RectInParent(Item(IDC_LABEL))), 10);
  EXPECT_GT(DarkPixels(dc, RectInParent(Item(IDOK))), 10);
  RECT show = RectInParent(Item(IDC_SHOW));
  RECT manual = RectInParent(Item(IDC_MANUAL));
  const int boxShow = DarkPixels(dc, {show.left + 2, show.top, show.left + 12, show.bottom});
  const int boxManual = DarkPixels(dc, {manual.left + 2, manual.top, manual.left + 12,
                                        manual.bottom});
  EXPECT_GT(boxShow, boxManual + 5);
  ReleaseDC(dialog_, dc);
}

}  // namespace

namespace {

TEST_F(Controls, MultilineCheckBoxWrapsItsText) {
  HWND box = Item(IDC_MANUAL);
  SetWindowLongW(box, GWL_STYLE, GetWindowLongW(box, GWL_STYLE) | BS_MULTILINE);
  SetWindowTextW(box, u"The back image printed on the front side of the card");
  SetWindowPos(box, nullptr, 0, 0, 140, 44, SWP_NOMOVE | SWP_NOZORDER);
  InvalidateRect(box, nullptr, TRUE);
  WaitIdle(dialog_);

  // Lines above and below the middle: the text is wrapped and centred as a block.
  HDC dc = GetDC(dialog_);
  ASSERT_NE(dc, nullptr);
  const RECT r = RectInParent(box);
  const int middle = (r.top + r.bottom) / 2;
  EXPECT_GT(DarkPixels(dc, {r.left + 16, r.top, r.right, middle - 2}), 10);
  EXPECT_GT(DarkPixels(dc, {r.left + 16, middle + 2, r.right, r.bottom}), 10);
  ReleaseDC(dialog_, dc);
}

}  // namespace
