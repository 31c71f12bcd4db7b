// Data exchange between a dialog's controls and its members.
#include <afxwin.h>

#include <cwchar>

namespace {

// Thrown by CDataExchange::Fail: UpdateData gives FALSE.
struct ExchangeFailed {};

// Accepts blanks around the number, one leading sign if allowed, then digits only: " -42 " gives
// -42, while "", "-" and "1 000" fail. value is written only on success.
bool ParseNumber(const CString& text, bool allowSign, long long& value) {
  CString t = text;
  t.Trim();
  int i = 0;
  bool negative = false;
  if (allowSign && i < t.GetLength() && (t[i] == TEXT('-') || t[i] == TEXT('+')))
    negative = t[i++] == TEXT('-');
  if (i >= t.GetLength()) return false;
  long long v = 0;
  for (; i < t.GetLength(); ++i) {
    if (t[i] < TEXT('0') || t[i] > TEXT('9')) return false;
    v = v * 10 + (t[i] - TEXT('0'));
    // Checking after each digit keeps v at or below 4294967295 before the next multiplication, so
    // v * 10 + 9 cannot overflow a long long however many digits follow.
    if (v > 0xFFFFFFFFLL) return false;
  }
  value = negative ? -v : v;
  return true;
}

void SetTextIfChanged(HWND control, LPCWSTR text) {
  CString now;
  CWnd::FromHandle(control)->GetWindowText(now);
  // Setting equal text again would still reset the caret and could raise a change notification, so
  // it is skipped.
  if (now != text) ::SetWindowTextW(control, text);
}

}  // namespace

// TRUE copies from the controls to the members, FALSE the other way. The first failing exchange
// throws out of DoDataExchange, so later ones do not run, while members already read keep their
// new values.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const ExchangeFailed&) {
    return FALSE;
  }
  return TRUE;
}

HWND CDataExchange::PrepareCtrl(int id) {
  HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
  m_hWndLastControl = control;
  // Clears the edit mark for each new control, so PrepareEditCtrl must set it after this call, not
  // before.
  m_bEditLastControl = FALSE;
  if (!control) throw ExchangeFailed{};
  return control;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND control = PrepareCtrl(id);
  m_bEditLastControl = TRUE;
  return control;
}

// Does not return, and the exchange functions rely on that to leave value untouched after bad
// input. When saving, it first puts the focus on the last prepared control and selects all the
// text of an edit.
void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_hWndLastControl) {
    ::SetFocus(m_hWndLastControl);
    if (m_bEditLastControl) ::SendMessageW(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  throw ExchangeFailed{};
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // The exchange runs at each UpdateData, so a control attached by an earlier pass is left alone.
  if (control.m_hWnd) return;
  HWND hwnd = dx->PrepareCtrl(id);
  if (!control.SubclassWindow(hwnd)) dx->Fail();
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate)
    CWnd::FromHandle(control)->GetWindowText(value);
  else
    SetTextIfChanged(control, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    CString text;
    CWnd::FromHandle(control)->GetWindowText(text);
    long long v = 0;
    // ParseNumber lets through magnitudes up to 4294967295, so the int range needs its own check:
    // "3000000000" parses but is refused here. The message comes before Fail, which throws.
    if (!ParseNumber(text, true, v) || v < INT32_MIN || v > INT32_MAX) {
      AfxMessageBox(TEXT("Enter a whole number."), MB_OK | MB_ICONEXCLAMATION);
      dx->Fail();
    }
    value = static_cast<int>(v);
  } else {
    CString text;
    text.Format(TEXT("%d"), value);
    SetTextIfChanged(control, text);
  }
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    CString text;
    CWnd::FromHandle(control)->GetWindowText(text);
    long long v = 0;
    // Without a sign the parsed range is 0 to 4294967295, exactly that of UINT, so no further
    // range check is needed.
    if (!ParseNumber(text, false, v)) {
      AfxMessageBox(TEXT("Enter a whole number that is not negative."), MB_OK | MB_ICONEXCLAMATION);
      dx->Fail();
    }
    value = static_cast<UINT>(v);
  } else {
    CString text;
    text.Format(TEXT("%u"), value);
    SetTextIfChanged(control, text);
  }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate)
    value = static_cast<int>(::SendMessageW(control, BM_GETCHECK, 0, 0));
  else
    ::SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// value is the zero-based place of the checked button among the group's radio buttons, or -1 for
// none: with the second of three checked it is 1. The group runs from control id up to the next
// sibling with WS_GROUP.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND first = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (HWND c = first; c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (c != first && (::GetWindowLongW(c, GWL_STYLE) & WS_GROUP)) break;
    // Other controls inside the group are skipped without using up a number.
    if (!(::SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
    if (dx->m_bSaveAndValidate) {
      if (::SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      ::SendMessageW(c, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

// An index of -1 works both ways: CB_GETCURSEL gives it when nothing is selected, and CB_SETCURSEL
// clears the selection on it.
void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate)
    index = static_cast<int>(::SendMessageW(control, CB_GETCURSEL, 0, 0));
  else
    ::SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}
