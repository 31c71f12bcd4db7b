// The shared part of the dialog, control and message box tests.
#include "dialog_harness.h"

#include "../ui_thread_end.h"

#include <winplat_testing/clock.h>

#include <chrono>
#include <functional>
#include <iterator>
#include <utility>

namespace dialog_test {

// Created on first use and shared by the whole process, so entries left by one test stay until
// somebody takes them.
Log& Log::Get() {
  static Log log;
  return log;
}

// Locked because dialog procedures add from the dialog's thread while the test takes entries from
// its own.
void Log::Add(std::string entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.push_back(std::move(entry));
}

// Copies out and empties under one lock, so an entry added meanwhile is neither lost nor returned
// twice. A second call with nothing new gives an empty list.
std::vector<std::string> Log::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(entries_, {});
}

namespace {

// Lower-cases A to Z because class names are compared without regard to case: "Button" gives
// "button". A null or dead window gives an empty string.
std::u16string ClassOf(HWND hwnd) {
  WCHAR name[64];
  const int n = GetClassNameW(hwnd, name, 64);
  std::u16string out(name, static_cast<size_t>(n > 0 ? n : 0));
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

void Fill(HWND dialog) {
  for (const char16_t* entry : {u"Card", u"Ribbon", u"Film"}) {
    SendDlgItemMessageW(dialog, IDC_KIND, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    SendDlgItemMessageW(dialog, IDC_FREE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  }
  for (const char16_t* entry : {u"First", u"Second", u"Third"})
    SendDlgItemMessageW(dialog, IDC_ITEMS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  // Only IDC_KIND starts with a selection; IDC_FREE gets the same entries but none selected.
  SendDlgItemMessageW(dialog, IDC_KIND, CB_SETCURSEL, 0, 0);
  SetDlgItemTextW(dialog, IDC_READONLY, u"Read only text");
  SetDlgItemTextW(dialog, IDC_NOTES, u"Line one\r\nLine two");
  SendDlgItemMessageW(dialog, IDC_NAME, EM_SETCUEBANNER, 0,
                      reinterpret_cast<LPARAM>(u"Your name"));
  SendDlgItemMessageW(dialog, IDC_SCROLL, SBM_SETRANGE, 0, 10);
  SendDlgItemMessageW(dialog, IDC_PICTURE, STM_SETICON,
                      reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_INFORMATION)), 0);
  // Checks IDC_FAST and clears every other id from IDC_FAST to IDC_SLOW, so those ids must stay in
  // one unbroken range.
  CheckRadioButton(dialog, IDC_FAST, IDC_SLOW, IDC_FAST);
}

}  // namespace

// The class has to choose the table because codes repeat between classes: 1 is both CBN_SELCHANGE
// and LBN_SELCHANGE. An unknown class or code comes back as the decimal number, so the log still
// shows it.
std::string NotificationName(HWND control, WORD code) {
  const std::u16string cls = ClassOf(control);
  struct Name {
    WORD code;
    const char* name;
  };
  static const Name kButton[] = {{BN_CLICKED, "BN_CLICKED"}, {BN_DOUBLECLICKED, "BN_DBLCLK"},
                                 {BN_SETFOCUS, "BN_SETFOCUS"}, {BN_KILLFOCUS, "BN_KILLFOCUS"}};
  static const Name kEdit[] = {{EN_SETFOCUS, "EN_SETFOCUS"}, {EN_KILLFOCUS, "EN_KILLFOCUS"},
                               {EN_CHANGE, "EN_CHANGE"},     {EN_UPDATE, "EN_UPDATE"},
                               {EN_MAXTEXT, "EN_MAXTEXT"}};
  static const Name kCombo[] = {
      {CBN_SELCHANGE, "CBN_SELCHANGE"},     {CBN_SETFOCUS, "CBN_SETFOCUS"},
      {CBN_KILLFOCUS, "CBN_KILLFOCUS"},     {CBN_EDITCHANGE, "CBN_EDITCHANGE"},
      {CBN_EDITUPDATE, "CBN_EDITUPDATE"},   {CBN_DROPDOWN, "CBN_DROPDOWN"},
      {CBN_CLOSEUP, "CBN_CLOSEUP"},         {CBN_SELENDOK, "CBN_SELENDOK"},
      {CBN_SELENDCANCEL, "CBN_SELENDCANCEL"}};
  static const Name kList[] = {{LBN_SELCHANGE, "LBN_SELCHANGE"}, {LBN_DBLCLK, "LBN_DBLCLK"},
                               {LBN_SETFOCUS, "LBN_SETFOCUS"}, {LBN_KILLFOCUS, "LBN_KILLFOCUS"}};
  auto find = [code](const Name* names, size_t n) -> std::string {
    for (size_t i = 0; i < n; ++i)
      if (names[i].code == code) return names[i].name;
    return std::to_string(code);
  };
  if (cls == u"button") return find(kButton, std::size(kButton));
  if (cls == u"edit") return find(kEdit, std::size(kEdit));
  if (cls == u"combobox") return find(kCombo, std::size(kCombo));
  if (cls == u"listbox") return find(kList, std::size(kList));
  return std::to_string(code);
}

INT_PTR CALLBACK ControlsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Fill(dialog);
      return TRUE;
    // Logged before the dialog ends, so the closing click is in the log: OK gives "1 BN_CLICKED"
    // and result 1. If the dialog has no control with the id, the class is empty and the entry
    // reads "2 0" for a cancel, yet code 0 equals BN_CLICKED and still ends the dialog.
    case WM_COMMAND: {
      HWND control = GetDlgItem(dialog, LOWORD(wParam));
      Log::Get().Add(std::to_string(LOWORD(wParam)) + " " +
                     NotificationName(control, HIWORD(wParam)));
      if ((LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) && HIWORD(wParam) == BN_CLICKED)
        EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    }
    case WM_HSCROLL: {
      HWND bar = reinterpret_cast<HWND>(lParam);
      Log::Get().Add(std::to_string(GetDlgCtrlID(bar)) + " WM_HSCROLL " +
                     std::to_string(LOWORD(wParam)));
      // A scroll bar control does not move itself on a line step; its parent has to set the new
      // position. Other scroll codes are only logged.
      const int pos = static_cast<int>(SendMessageW(bar, SBM_GETPOS, 0, 0));
      if (LOWORD(wParam) == SB_LINERIGHT) SendMessageW(bar, SBM_SETPOS, pos + 1, TRUE);
      if (LOWORD(wParam) == SB_LINELEFT) SendMessageW(bar, SBM_SETPOS, pos - 1, TRUE);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlType == ODT_BUTTON && item->CtlID == IDC_OWNERDRAWN &&
          item->hwndItem == GetDlgItem(dialog, IDC_OWNERDRAWN)) {
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 160));
        FillRect(item->hDC, &item->rcItem, brush);
        DeleteObject(brush);
        Log::Get().Add(std::to_string(item->CtlID) + " WM_DRAWITEM");
      }
      // A dialog procedure's return value only says that the message was handled; the message's
      // own result goes through DWLP_MSGRESULT.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK NestedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // The level arrives only with WM_INITDIALOG, so it is kept in the window for later commands.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      const std::string title = "Nested " + std::to_string(lParam);
      SetWindowTextW(dialog, std::u16string(title.begin(), title.end()).c_str());
      return TRUE;
    }
    case WM_COMMAND: {
      const auto level = GetWindowLongPtrW(dialog, DWLP_USER);
      if (LOWORD(wParam) == IDC_OPEN) {
        // Returns only when the inner dialog has ended, so the innermost level is logged first.
        // Opening from level 1 and pressing OK in level 2 logs "2 ended 1".
        const INT_PTR result = DialogBoxParamW(TestDialogModule(), MAKEINTRESOURCEW(IDD_NESTED),
                                               dialog, NestedProc, level + 1);
        Log::Get().Add(std::to_string(level + 1) + " ended " + std::to_string(result));
      } else if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// The thread starts in the constructor's body, not in the initialiser list: thread_ is declared
// before the atomics, and the new thread writes to them at once.
ModalRun::ModalRun(int templateId, DLGPROC proc, LPARAM param, HWND owner) {
  thread_ = std::thread([this, templateId, proc, param, owner] {
    threadId_ = GetCurrentThreadId();
    // Stored before ended_ is set, so whoever sees Ended() true finds the final result. Until then
    // it is -2, which differs from the -1 of a failed DialogBoxParamW.
    result_ = DialogBoxParamW(TestDialogModule(), MAKEINTRESOURCEW(templateId), owner, proc,
                              param);
    ended_ = true;
  });
}

// Destroying a std::thread that is still joinable terminates the program. This also runs after a
// test's own Join, so joining twice has to work.
ModalRun::~ModalRun() { Join(); }

// Becoming visible is not enough: the idle wait lets the dialog's thread finish its pending work
// before the test acts on it.
HWND ModalRun::Wait(const std::u16string& title) {
  HWND hwnd = winplat::testing::WaitForWindow(title);
  if (hwnd) winplat::testing::WaitIdle(hwnd);
  return hwnd;
}

INT_PTR ModalRun::Join() {
  // The thread's id is known once it runs.
  winplat::testing::WaitUntil([this] { return threadId_.load() != 0; });
  ui_thread_end::Join(thread_, threadId_, [this] { return ended_.load(); });
  return result_.load();
}

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
  return winplat::testing::WaitUntil(condition, timeoutMs);
}

// Treats the rectangle as two points, its corners, and maps both from the screen. With the
// parent's client origin at (100, 50), a left edge at 110 becomes 10.
RECT RectInParent(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace dialog_test
