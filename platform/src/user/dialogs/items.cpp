// The dialog item calls: finding items by id, their texts and numbers, check boxes and radio
// groups.
#include <winplat/errors.h>
#include <winplat/kernel.h>
#include <winplat/controls.h>
#include <winplat/dialogs.h>

#include <climits>
#include <string>

// Finds a dialog's controls by id and carries texts, numbers and button checks to and from them.
// The lookup walks the direct children in sibling order, so the first of several controls sharing
// an id wins and deeper descendants are not found. The calls that take a single id go through it
// and return FALSE or 0 when it fails; CheckRadioButton walks the children itself because it needs
// a range of ids.
HWND GetDlgItem(HWND dialog, int id) {
  if (!IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (static_cast<int>(GetWindowLongPtrW(c, GWLP_ID)) == id) return c;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // For a window without WS_CHILD the id slot holds its menu handle, so 0 is returned rather than
  // a handle cut to an int.
  if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) return 0;
  return static_cast<int>(GetWindowLongPtrW(hwnd, GWLP_ID));
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) {
    // The caller gets a terminated empty string even when the control is missing.
    if (text && maxCount > 0) text[0] = 0;
    return 0;
  }
  return static_cast<UINT>(
      SendMessageW(item, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // The flag only picks how the same 32 bits are read: 0xFFFFFFFF becomes "-1" when signed and
  // "4294967295" when not.
  const std::string digits = isSigned ? std::to_string(static_cast<int>(value))
                                      : std::to_string(value);
  const std::u16string text(digits.begin(), digits.end());
  return SetDlgItemTextW(dialog, id, text.c_str());
}

// Leading blanks are skipped, then an optional '-' when signed, then decimal digits; trailing
// blanks are allowed. Anything else, no digit at all, or a value out of range fails.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  // Cleared first so that each early return reports failure; the returned 0 alone could also be a
  // real number.
  if (translated) *translated = FALSE;
  WCHAR text[64];
  HWND item = GetDlgItem(dialog, id);
  if (!item) return 0;
  const int n = GetWindowTextW(item, text, 64);
  // The buffer holds 63 characters and the terminator, so a length of 63 may be a cut text and is
  // refused.
  if (n >= 63) return 0;
  int i = 0;
  while (text[i] == u' ' || text[i] == u'\t') ++i;
  bool negative = false;
  // Without isSigned the sign stays unread, and the digit count of 0 then fails the text.
  if (isSigned && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long value = 0;
  int digits = 0;
  for (; text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
    value = value * 10 + (text[i] - u'0');
    // Stopping here keeps a long run of digits from overflowing value; the tighter signed range is
    // tested after the sign is applied.
    if (value > 0xFFFFFFFFLL) return 0;
  }
  while (text[i] == u' ' || text[i] == u'\t') ++i;
  if (!digits || text[i] != 0) return 0;
  if (negative) value = -value;
  if (isSigned ? (value < INT_MIN || value > INT_MAX) : value > UINT_MAX) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(value);
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SendMessageW(item, message, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) return FALSE;
  SendMessageW(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (!IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    const int id = static_cast<int>(GetWindowLongPtrW(c, GWLP_ID));
    // Clearing the rest of the range in the same pass leaves no old choice behind; a check id
    // outside the range clears all of it.
    if (id >= first && id <= last)
      SendMessageW(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}
