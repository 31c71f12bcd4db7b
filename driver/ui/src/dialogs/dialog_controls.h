// A dialog's or page's controls by id: their texts, enabled, checked, focused.
#pragma once

#include <windows.h>

// A control's text, as a page or dialog sets it when it opens.
struct ControlText {
  int id;
  const WCHAR* text;
};

inline void EnableControl(HWND dialog, int id, bool on) {
  EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

inline void CheckControl(HWND dialog, int id, bool on) {
  CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

inline bool ControlChecked(HWND dialog, int id) {
  return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

inline void FocusControl(HWND dialog, int id) {
  SetFocus(GetDlgItem(dialog, id));
}
