// The "Edit" class: single- and multi-line text with a selection and a caret, typing through
// WM_CHAR and the editing keys, limits, read-only, digits only, password dots, cue banner,
// horizontal scrolling with ES_AUTOHSCROLL, word wrap of multi-line edits.
#include "controls/common.h"
#include "controls/controls_internal.h"

#include <algorithm>
#include <climits>
#include <cwctype>
#include <vector>

namespace winplat::controls {
namespace {

constexpr WCHAR kDot = 0x25CF;

struct EditState {
  std::u16string text;
  size_t anchor = 0;  // the selection is [min(anchor, caret), max(anchor, caret))
  size_t caret = 0;
  size_t limit = 30000;
  bool focused = false;
  bool modified = false;
  bool tracking = false;
  HFONT font = nullptr;
  WCHAR password = 0;
  std::u16string cue;
  bool cueWhenFocused = false;
  int scrollX = 0;     // pixels of a single-line edit scrolled off to the left
  size_t firstLine = 0;  // first visible row of a multi-line edit

  size_t SelStart() const { return std::min(anchor, caret); }
  size_t SelEnd() const { return std::max(anchor, caret); }
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
bool Multi(HWND hwnd) { return StyleOf(hwnd) & ES_MULTILINE; }

// One visible row: characters [start, start + length) of the text.
struct Row {
  size_t start;
  size_t length;
};

// Measures with the edit's font on a scratch DC.
class EditMetrics {
 public:
  explicit EditMetrics(HFONT font) : dc_(CreateCompatibleDC(nullptr)) {
    old_ = SelectObject(dc_, FontOr(font));
    GetTextMetricsW(dc_, &tm_);
  }
  ~EditMetrics() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  EditMetrics(const EditMetrics&) = delete;
  EditMetrics& operator=(const EditMetrics&) = delete;

  int LineHeight() const { return tm_.tmHeight; }
  // x of each character boundary of `text` (size + 1 entries), tabs to multiples of 8 average
  // characters.
  std::vector<int> Positions(const std::u16string& text) const {
    std::vector<int> pos(text.size() + 1, 0);
    const int tab = std::max<int>(1, tm_.tmAveCharWidth * 8);
    size_t runStart = 0;
    int runX = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\t') {
        pos[i + 1] = (pos[i] / tab + 1) * tab;
        runStart = i + 1;
        runX = pos[i + 1];
      } else {
        SIZE size{};
        GetTextExtentPoint32W(dc_, text.c_str() + runStart, static_cast<int>(i + 1 - runStart),
                              &size);
        pos[i + 1] = runX + size.cx;
      }
    }
    return pos;
  }

 private:
  HDC dc_;
  HGDIOBJ old_;
  TEXTMETRICW tm_{};
};

std::u16string ShownEditText(const EditState* s, const std::u16string& text) {
  if (!s->password) return text;
  return std::u16string(text.size(), s->password);
}

// The rows of a multi-line edit: split at "\r\n", and wrapped at the width unless the edit
// scrolls horizontally.
std::vector<Row> EditRows(HWND hwnd, const EditState* s, const EditMetrics& m) {
  std::vector<Row> rows;
  RECT r;
  GetClientRect(hwnd, &r);
  const int width = r.right - r.left - 2;
  const bool wrap = !(StyleOf(hwnd) & (ES_AUTOHSCROLL | WS_HSCROLL));
  size_t start = 0;
  const std::u16string& t = s->text;
  while (true) {
    size_t end = t.find(u"\r\n", start);
    const size_t stop = end == std::u16string::npos ? t.size() : end;
    size_t lineStart = start;
    while (wrap && stop > lineStart) {
      const auto pos = m.Positions(t.substr(lineStart, stop - lineStart));
      size_t fit = 0;
      while (fit + 1 < pos.size() && pos[fit + 1] <= width) ++fit;
      if (fit >= stop - lineStart) break;
      size_t cut = fit;
      while (cut > 0 && t[lineStart + cut - 1] != u' ') --cut;
      if (cut == 0) cut = std::max<size_t>(fit, 1);
      rows.push_back({lineStart, cut});
      lineStart += cut;
    }
    rows.push_back({lineStart, stop - lineStart});
    if (end == std::u16string::npos) break;
    start = end + 2;
  }
  return rows;
}

size_t RowOf(const std::vector<Row>& rows, size_t index) {
  for (size_t i = rows.size(); i-- > 0;)
    if (rows[i].start <= index) return i;
  return 0;
}

// Keeps the caret inside the visible part.
void ScrollToCaret(HWND hwnd, EditState* s) {
  RECT r;
  GetClientRect(hwnd, &r);
  EditMetrics m(s->font);
  if (Multi(hwnd)) {
    const auto rows = EditRows(hwnd, s, m);
    const size_t row = RowOf(rows, s->caret);
    const size_t visible = std::max<size_t>(1, static_cast<size_t>((r.bottom - r.top) /
                                                                  std::max(1, m.LineHeight())));
    if (row < s->firstLine) s->firstLine = row;
    if (row >= s->firstLine + visible) s->firstLine = row - visible + 1;
    return;
  }
  const auto pos = m.Positions(ShownEditText(s, s->text));
  const int width = r.right - r.left - 2;
  const int x = pos[s->caret];
  if (x - s->scrollX > width) s->scrollX = x - width;
  if (x < s->scrollX) s->scrollX = std::max(0, x - width / 3);
}

void EditChanged(HWND hwnd, EditState* s, bool notify) {
  s->modified = true;
  DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s->text.c_str()));
  ScrollToCaret(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
  if (notify) {
    Notify(hwnd, EN_UPDATE);
    Notify(hwnd, EN_CHANGE);
  }
}

// Replaces the selection with `insert`, cut to the limit (EN_MAXTEXT when cut). False when
// nothing changed.
bool Replace(HWND hwnd, EditState* s, std::u16string insert) {
  const size_t a = s->SelStart(), b = s->SelEnd();
  const size_t kept = s->text.size() - (b - a);
  if (kept + insert.size() > s->limit) {
    insert.resize(s->limit > kept ? s->limit - kept : 0);
    Notify(hwnd, EN_MAXTEXT);
    if (insert.empty() && a == b) return false;
  }
  std::u16string next = s->text.substr(0, a) + insert + s->text.substr(b);
  if (!Multi(hwnd) && !(StyleOf(hwnd) & ES_AUTOHSCROLL) && !insert.empty()) {
    // Without ES_AUTOHSCROLL a single-line edit takes no more than it can show.
    RECT r;
    GetClientRect(hwnd, &r);
    EditMetrics m(s->font);
    if (m.Positions(ShownEditText(s, next)).back() > r.right - r.left - 2) {
      Notify(hwnd, EN_MAXTEXT);
      return false;
    }
  }
  s->text = std::move(next);
  s->caret = s->anchor = a + insert.size();
  return true;
}

void MoveCaret(HWND hwnd, EditState* s, size_t to, bool extend) {
  s->caret = std::min(to, s->text.size());
  if (!extend) s->anchor = s->caret;
  ScrollToCaret(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void Char(HWND hwnd, EditState* s, WCHAR ch) {
  const DWORD style = StyleOf(hwnd);
  if (style & ES_READONLY) return;
  if (ch == 1) {  // Ctrl+A
    s->anchor = 0;
    MoveCaret(hwnd, s, s->text.size(), true);
    return;
  }
  std::u16string insert;
  if (ch == VK_BACK) {
    if (s->anchor == s->caret) {
      if (s->caret == 0) return;
      s->anchor = s->caret - ((s->caret >= 2 && s->text.compare(s->caret - 2, 2, u"\r\n") == 0)
                                  ? 2 : 1);
    }
  } else if (ch == u'\r' && (style & ES_MULTILINE)) {
    insert = u"\r\n";
  } else if (ch == u'\t' && (style & ES_MULTILINE)) {
    insert = u"\t";
  } else if (ch < 0x20) {
    return;
  } else {
    if ((style & ES_NUMBER) && (ch < u'0' || ch > u'9')) {
      MessageBeep(0);
      return;
    }
    if (style & ES_UPPERCASE) ch = static_cast<WCHAR>(std::towupper(static_cast<wint_t>(ch)));
    if (style & ES_LOWERCASE) ch = static_cast<WCHAR>(std::towlower(static_cast<wint_t>(ch)));
    insert.assign(1, ch);
  }
  if (Replace(hwnd, s, insert)) EditChanged(hwnd, s, true);
}

void KeyDown(HWND hwnd, EditState* s, UINT vk) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (vk) {
    case VK_LEFT:
      if (!shift && s->anchor != s->caret) MoveCaret(hwnd, s, s->SelStart(), false);
      else if (s->caret > 0) MoveCaret(hwnd, s, s->caret - 1, shift);
      return;
    case VK_RIGHT:
      if (!shift && s->anchor != s->caret) MoveCaret(hwnd, s, s->SelEnd(), false);
      else MoveCaret(hwnd, s, s->caret + 1, shift);
      return;
    case VK_HOME:
    case VK_END:
    case VK_UP:
    case VK_DOWN: {
      if (!Multi(hwnd)) {
        if (vk == VK_HOME) MoveCaret(hwnd, s, 0, shift);
        else if (vk == VK_END) MoveCaret(hwnd, s, s->text.size(), shift);
        return;
      }
      EditMetrics m(s->font);
      const auto rows = EditRows(hwnd, s, m);
      const size_t row = RowOf(rows, s->caret);
      if (vk == VK_HOME) MoveCaret(hwnd, s, rows[row].start, shift);
      else if (vk == VK_END) MoveCaret(hwnd, s, rows[row].start + rows[row].length, shift);
      else {
        const size_t target = vk == VK_UP ? (row ? row - 1 : 0)
                                          : std::min(row + 1, rows.size() - 1);
        const size_t column = std::min(s->caret - rows[row].start, rows[target].length);
        MoveCaret(hwnd, s, rows[target].start + column, shift);
      }
      return;
    }
    case VK_DELETE:
      if (StyleOf(hwnd) & ES_READONLY) return;
      if (s->anchor == s->caret) {
        if (s->caret >= s->text.size()) return;
        s->anchor = s->caret + (s->text.compare(s->caret, 2, u"\r\n") == 0 ? 2 : 1);
      }
      if (Replace(hwnd, s, u"")) EditChanged(hwnd, s, true);
      return;
    default:
      return;
  }
}

// The character boundary nearest a client point.
size_t EditHitTest(HWND hwnd, EditState* s, int x, int y) {
  EditMetrics m(s->font);
  if (!Multi(hwnd)) {
    const auto pos = m.Positions(ShownEditText(s, s->text));
    const int at = x - 1 + s->scrollX;
    size_t best = 0;
    for (size_t i = 0; i < pos.size(); ++i)
      if (std::abs(pos[i] - at) < std::abs(pos[best] - at)) best = i;
    return best;
  }
  const auto rows = EditRows(hwnd, s, m);
  const size_t row = std::min(rows.size() - 1,
                              s->firstLine + static_cast<size_t>(std::max(0, y - 1) /
                                                                 std::max(1, m.LineHeight())));
  const auto pos = m.Positions(s->text.substr(rows[row].start, rows[row].length));
  size_t best = 0;
  for (size_t i = 0; i < pos.size(); ++i)
    if (std::abs(pos[i] - (x - 1)) < std::abs(pos[best] - (x - 1))) best = i;
  return rows[row].start + best;
}

// Draws characters [from, to) of one row whose boundaries are at `pos`, from x0.
void DrawRun(HDC dc, const std::u16string& row, const std::vector<int>& pos, size_t from,
             size_t to, int x0, int y, int height, bool selected) {
  if (from >= to) return;
  if (selected)
    Fill(dc, {x0 + pos[from], y, x0 + pos[to], y + height}, GetSysColor(COLOR_HIGHLIGHT));
  size_t i = from;
  while (i < to) {
    size_t j = i;
    while (j < to && row[j] != u'\t') ++j;
    if (j > i) TextOutW(dc, x0 + pos[i], y, row.c_str() + i, static_cast<int>(j - i));
    i = j < to ? j + 1 : j;
  }
}

void PaintEdit(HWND hwnd, HDC dc, EditState* s) {
  RECT r;
  GetClientRect(hwnd, &r);
  const DWORD style = StyleOf(hwnd);
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  const bool asStatic = !enabled || (style & ES_READONLY);
  FillRect(dc, &r, ParentBrush(hwnd, dc, asStatic ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT));
  const COLORREF ink = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  EditMetrics m(s->font);
  HGDIOBJ old = SelectObject(dc, FontOr(s->font));
  const int mode = SetBkMode(dc, TRANSPARENT);
  const int h = m.LineHeight();
  const bool showSel = s->focused || (style & ES_NOHIDESEL);
  if (s->text.empty() && !s->cue.empty() && (!s->focused || s->cueWhenFocused)) {
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    TextOutW(dc, r.left + 1, r.top + (Multi(hwnd) ? 1 : (r.bottom - r.top - h) / 2),
             s->cue.c_str(), static_cast<int>(s->cue.size()));
  }
  auto drawRow = [&](const std::u16string& row, size_t rowStart, int x0, int y) {
    const auto pos = m.Positions(row);
    const size_t a = std::clamp(s->SelStart(), rowStart, rowStart + row.size()) - rowStart;
    const size_t b = std::clamp(s->SelEnd(), rowStart, rowStart + row.size()) - rowStart;
    const bool sel = showSel && a < b;
    SetTextColor(dc, ink);
    DrawRun(dc, row, pos, 0, sel ? a : row.size(), x0, y, h, false);
    if (sel) {
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      DrawRun(dc, row, pos, a, b, x0, y, h, true);
      SetTextColor(dc, ink);
      DrawRun(dc, row, pos, b, row.size(), x0, y, h, false);
    }
    if (s->focused && s->caret >= rowStart && s->caret <= rowStart + row.size()) {
      const int x = x0 + pos[s->caret - rowStart];
      Fill(dc, {x, y, x + 1, y + h}, GetSysColor(COLOR_WINDOWTEXT));
    }
  };
  if (!Multi(hwnd)) {
    const std::u16string shown = ShownEditText(s, s->text);
    const int width = m.Positions(shown).back();
    int x0 = r.left + 1 - s->scrollX;
    if (width < r.right - r.left - 2) {
      if (style & ES_CENTER) x0 = (r.left + r.right - width) / 2;
      else if (style & ES_RIGHT) x0 = r.right - 1 - width;
    }
    drawRow(shown, 0, x0, r.top + (r.bottom - r.top - h) / 2);
  } else {
    const auto rows = EditRows(hwnd, s, m);
    int y = r.top + 1;
    for (size_t i = s->firstLine; i < rows.size() && y < r.bottom; ++i, y += h) {
      // The caret at a wrapped row's end shows at the next row's start.
      const std::u16string row = s->text.substr(rows[i].start, rows[i].length);
      drawRow(row, rows[i].start, r.left + 1, y);
    }
  }
  SetBkMode(dc, mode);
  SelectObject(dc, old);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  EditState* s = StateOf<EditState>(hwnd);
  if (!s && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (s) {
    if (auto done = FontedMessage(hwnd, message, wParam, lParam, s->font,
                                  [&](HDC dc) { PaintEdit(hwnd, dc, s); }))
      return *done;
  }
  switch (message) {
    case WM_NCCREATE: {
      s = Attach(hwnd, new EditState());
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (cs->lpszName) s->text = cs->lpszName;
      if (cs->style & ES_PASSWORD) s->password = kDot;
      if (cs->style & ES_MULTILINE) s->limit = 0xFFFFFFFF;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_NCDESTROY:
      Detach<EditState>(hwnd);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      if (Multi(hwnd) && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN &&
          (StyleOf(hwnd) & ES_WANTRETURN))
        code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETTEXT: {
      s->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
      s->anchor = s->caret = 0;
      s->scrollX = 0;
      s->firstLine = 0;
      EditChanged(hwnd, s, !Multi(hwnd));
      s->modified = false;
      return TRUE;
    }
    case WM_GETTEXT: {
      if (!lParam || wParam == 0) return 0;
      const size_t n = std::min<size_t>(s->text.size(), wParam - 1);
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      std::copy_n(s->text.c_str(), n, out);
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(s->text.size());
    case WM_CHAR:
      Char(hwnd, s, static_cast<WCHAR>(wParam));
      return 0;
    case WM_KEYDOWN:
      KeyDown(hwnd, s, static_cast<UINT>(wParam));
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      SetCapture(hwnd);
      s->tracking = true;
      const bool extend = (wParam & MK_SHIFT) != 0;
      MoveCaret(hwnd, s, EditHitTest(hwnd, s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), extend);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->tracking)
        MoveCaret(hwnd, s, EditHitTest(hwnd, s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), true);
      return 0;
    case WM_LBUTTONUP:
      if (s->tracking) {
        s->tracking = false;
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      s->tracking = false;
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_GETSEL: {
      const DWORD a = static_cast<DWORD>(s->SelStart()), b = static_cast<DWORD>(s->SelEnd());
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = a;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = b;
      return MAKELRESULT(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
    }
    case EM_SETSEL: {
      const auto start = static_cast<int>(static_cast<INT_PTR>(wParam));
      const auto end = static_cast<int>(lParam);
      const size_t n = s->text.size();
      if (start < 0) {
        s->anchor = s->caret;
      } else {
        s->anchor = std::min<size_t>(static_cast<size_t>(start), n);
        s->caret = end < 0 ? n : std::min<size_t>(static_cast<size_t>(end), n);
      }
      ScrollToCaret(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case EM_REPLACESEL:
      if (Replace(hwnd, s, lParam ? reinterpret_cast<LPCWSTR>(lParam) : u""))
        EditChanged(hwnd, s, true);
      return 0;
    case EM_LIMITTEXT:
      s->limit = wParam ? wParam : (Multi(hwnd) ? 0xFFFFFFFF : 0x7FFFFFFE);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(s->limit);
    case EM_SETREADONLY: {
      const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
      SetWindowLongW(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR:
      s->password = static_cast<WCHAR>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR:
      return s->password;
    case EM_GETMODIFY:
      return s->modified;
    case EM_SETMODIFY:
      s->modified = wParam != 0;
      return 0;
    case EM_SCROLLCARET:
      ScrollToCaret(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case EM_GETLINECOUNT: {
      if (!Multi(hwnd)) return 1;
      EditMetrics m(s->font);
      return static_cast<LRESULT>(EditRows(hwnd, s, m).size());
    }
    case EM_SETCUEBANNER:
      if (Multi(hwnd)) return FALSE;
      s->cue = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
      s->cueWhenFocused = wParam != 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case EM_GETCUEBANNER: {
      if (!wParam || !lParam) return FALSE;
      const size_t n = std::min<size_t>(s->cue.size(), static_cast<size_t>(lParam) - 1);
      std::copy_n(s->cue.c_str(), n, reinterpret_cast<LPWSTR>(wParam));
      reinterpret_cast<LPWSTR>(wParam)[n] = 0;
      return TRUE;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterEdit() {
  RegisterControlClass(WC_EDITW, EditProc, CS_DBLCLKS | CS_PARENTDC,
                       LoadCursorW(nullptr, IDC_IBEAM), -1);
}

}  // namespace winplat::controls
