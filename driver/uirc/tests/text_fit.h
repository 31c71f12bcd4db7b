// Texts measured against their controls in the controls' own fonts: every label, button, box and
// list item shows its whole text, wrapped only between words and only where the control has the
// height for the lines. Shared by the template tests and the page tests.
#pragma once

#include <windows.h>
#include <wide_string.h>

#include <string>
#include <vector>

namespace text_fit {

// The mark of a check box or radio button and the gap before its label; the frame and padding
// a push button or a group box takes from its text; the padding before a list's shown item.
constexpr int kMarkWidth = 17;
constexpr int kButtonPadding = 6;
constexpr int kGroupPadding = 16;
constexpr int kItemPadding = 2;

inline std::string Utf8(const WideString& text) {
  std::string out(text.size() * 3 + 1, '\0');
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                    out.data(), static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

namespace detail {

inline SIZE Extent(HDC dc, const WideString& text, UINT format, int width = 0) {
  RECT r{0, 0, width, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
  return {r.right - r.left, r.bottom - r.top};
}

// Why the text does not fit `width` x `height` pixels on one line (or wrapped between words
// when `wrap`); empty when it fits.
inline std::string Misfit(HDC dc, const WideString& text, int width, int height, bool wrap,
                          UINT prefix) {
  if (!wrap)
    return Extent(dc, text, DT_SINGLELINE | prefix).cx > width ? "wider than its control" : "";
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(TEXT(' '), start);
    if (end == WideString::npos) end = text.size();
    if (Extent(dc, text.substr(start, end - start), DT_SINGLELINE | prefix).cx > width)
      return "a word wider than its control";
    start = end + 1;
  }
  if (Extent(dc, text, DT_WORDBREAK | prefix, width).cy > height) return "more lines than its height";
  return "";
}

inline WideString TextOf(HWND control) {
  WCHAR text[256] = {};
  GetWindowTextW(control, text, 256);
  return text;
}

}  // namespace detail

// One text that does not fit: the control, the text and why.
struct Fault {
  int id;
  WideString text;
  std::string why;
};

inline std::string Describe(const Fault& f) {
  return "control " + std::to_string(f.id) + " \"" + Utf8(f.text) + "\": " + f.why;
}

// The faults of one control: its text, or each item of a drop-down list.
inline void Measure(HDC dc, HWND control, std::vector<Fault>& faults) {
  WCHAR className[32] = {};
  GetClassNameW(control, className, 32);
  const WideString kind(className);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
  RECT r;
  GetClientRect(control, &r);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  auto check = [&](const WideString& text, int width, int height, bool wrap, UINT prefix) {
    if (text.empty()) return;
    const std::string why = detail::Misfit(dc, text, width, height, wrap, prefix);
    if (!why.empty()) faults.push_back({GetDlgCtrlID(control), text, why});
  };
  if (kind == TEXT("Static")) {
    const DWORD type = style & SS_TYPEMASK;
    if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT)
      check(detail::TextOf(control), r.right, r.bottom, !(style & SS_CENTERIMAGE),
            (style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
  } else if (kind == TEXT("Button")) {
    const bool multiline = (style & BS_MULTILINE) != 0;
    switch (style & BS_TYPEMASK) {
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON:
        check(detail::TextOf(control), r.right - kButtonPadding, r.bottom, multiline, 0);
        break;
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        check(detail::TextOf(control), r.right - kMarkWidth, r.bottom, multiline, 0);
        break;
      case BS_GROUPBOX:
        check(detail::TextOf(control), r.right - kGroupPadding, r.bottom, false, 0);
        break;
      default:
        break;
    }
  } else if (kind == TEXT("ComboBox")) {
    COMBOBOXINFO info{sizeof(info)};
    if (GetComboBoxInfo(control, &info)) {
      const int width = info.rcItem.right - info.rcItem.left - kItemPadding;
      const int count = static_cast<int>(SendMessageW(control, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        WCHAR item[256] = {};
        if (SendMessageW(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < 256)
          SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(i),
                       reinterpret_cast<LPARAM>(item));
        check(item, width, 0, false, DT_NOPREFIX);
      }
    }
  }
  SelectObject(dc, old);
}

// The faults of every child of `window` (only the shown ones when `shownOnly`).
inline std::vector<Fault> FaultsOf(HWND window, bool shownOnly) {
  std::vector<Fault> faults;
  HDC dc = GetDC(window);
  for (HWND control = GetWindow(window, GW_CHILD); control;
       control = GetWindow(control, GW_HWNDNEXT))
    if (!shownOnly || IsWindowVisible(control)) Measure(dc, control, faults);
  ReleaseDC(window, dc);
  return faults;
}

}  // namespace text_fit
