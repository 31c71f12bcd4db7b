// The tab control ("SysTabControl32"): one row of tabs over a raised display area. A click or
// Left/Right selects a tab; the parent hears TCN_SELCHANGING first (TRUE keeps the old one),
// then TCN_SELCHANGE. TCM_SETCURSEL changes the selection without notifications.
#include "controls/common.h"
#include "controls/register.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

namespace winplat::controls {
namespace {

// Keeps a list of tabs with one selected, draws them as a row joined to a raised body, and lets
// mouse, keyboard or TCM_ messages change them. TabProc passes changes to the tabs through
// TabChanged, where LayoutTabs computes a rectangle for each tab; painting and hit testing then
// read those rectangles by tab index. A choice by the user goes through Choose, which asks the
// parent first, while messages set the selection directly.
constexpr int kRowTop = 2;      // the tabs' row starts below a margin for the selected tab
constexpr int kTextPad = 6;     // blank on each side of a tab's text
constexpr int kMinTabWidth = 40;
constexpr int kDisplayPad = 4;  // the display area inside the body's border

// param is the owner's own value, stored and handed back unchanged.
struct Tab {
  std::u16string text;
  LPARAM param = 0;
  DWORD state = 0;
  int image = -1;
};

// After a layout, rects holds one entry for each tab in the same order. current is -1 exactly when
// there are no tabs, as the insert, delete and select messages keep it.
struct TabState {
  HFONT font = nullptr;
  std::vector<Tab> tabs;
  int current = -1;
  std::vector<RECT> rects;  // laid out by Layout
  int rowHeight = 0;
};

int TextWidth(HDC dc, const std::u16string& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// The text a tab shows: '&' marks the next character as a mnemonic and is not drawn.
std::u16string ShownTabText(const std::u16string& text) {
  // "Save &As" becomes "Save As" and "&&" becomes "&"; a lone "&" at the very end is kept.
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    out.push_back(text[i]);
  }
  return out;
}

// With a text height of 13 the row is 19 high. Texts 20 and 60 wide give widths of 40, the
// minimum, and 60 + 12 = 72, so the tabs span 2 to 42 and 42 to 114. The mnemonic sign is left out
// of the measured width.
void LayoutTabs(HWND hwnd, TabState* s) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, FontOr(s->font));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  s->rowHeight = static_cast<int>(tm.tmHeight) + 6;
  s->rects.clear();
  // Leaves room for the selected tab, which is drawn 2 pixels further left.
  int x = 2;
  for (const Tab& t : s->tabs) {
    const int w = std::max(kMinTabWidth, TextWidth(dc, ShownTabText(t.text)) + 2 * kTextPad);
    s->rects.push_back({x, kRowTop, x + w, kRowTop + s->rowHeight});
    x += w;
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
}

// The body starts where the tabs' rectangles end; the value depends on rowHeight, so a layout must
// have run.
int BodyTop(const TabState* s) { return kRowTop + s->rowHeight; }

void PaintTab(HDC dc, const TabState* s, int i, bool focused) {
  RECT r = s->rects[static_cast<size_t>(i)];
  const bool selected = i == s->current;
  // A tab laid out at 2, 2, 42, 21 is drawn at 0, 0, 44, 22 when selected: it overlaps its
  // neighbours and covers one line of the body's border, which makes tab and body look joined.
  if (selected) {
    r.left -= 2;
    r.right += 2;
    r.top -= 2;
    r.bottom += 1;  // over the body's top line
  }
  Fill(dc, r, GetSysColor(COLOR_BTNFACE));
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
  Fill(dc, {r.left, r.top + 2, r.left + 1, r.bottom}, light);          // left side
  Fill(dc, {r.left + 1, r.top + 1, r.left + 2, r.top + 2}, light);     // corner
  Fill(dc, {r.left + 2, r.top, r.right - 2, r.top + 1}, light);        // top
  Fill(dc, {r.right - 2, r.top + 1, r.right - 1, r.top + 2}, dark);    // corner
  Fill(dc, {r.right - 1, r.top + 2, r.right, r.bottom}, dark);         // right side
  Fill(dc, {r.right - 2, r.top + 2, r.right - 1, r.bottom}, shadow);
  RECT text = r;
  if (!selected) text.top += 1;
  Text(dc, FontOr(s->font), s->tabs[static_cast<size_t>(i)].text, text,
       DT_CENTER | DT_VCENTER | DT_SINGLELINE, true);
  if (selected && focused) FocusFrame(dc, {r.left + 3, r.top + 3, r.right - 3, r.bottom - 2});
}

// WS_CLIPSIBLINGS: the visible siblings above the control (a sheet's page over its display
// area) keep their pixels.
void ClipSiblings(HWND hwnd, HDC dc) {
  if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_CLIPSIBLINGS)) return;
  // GW_HWNDPREV walks upwards in the stacking order, from this window to those above it.
  for (HWND above = GetWindow(hwnd, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
    if (!IsWindowVisible(above)) continue;
    RECT r;
    GetWindowRect(above, &r);
    // The two corners go from screen to client coordinates, which this clipping works in.
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
    ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
  }
}

void PaintTabs(HWND hwnd, HDC dc, TabState* s) {
  // Clipping has to be set before the first fill, or the background would be painted over the
  // siblings.
  ClipSiblings(hwnd, dc);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC));
  // The body: a raised border around the display area.
  const RECT body{client.left, BodyTop(s), client.right, client.bottom};
  Fill(dc, {body.left, body.top, body.right, body.bottom}, GetSysColor(COLOR_BTNFACE));
  Edge3D(dc, body, false);
  const bool focused = GetFocus() == hwnd;
  // The selected tab is drawn last because its enlarged edges lie over its neighbours and over the
  // body's top line.
  for (int i = 0; i < static_cast<int>(s->tabs.size()); ++i)
    if (i != s->current) PaintTab(dc, s, i, focused);
  if (s->current >= 0) PaintTab(dc, s, s->current, focused);
}

// Sends synchronously and returns the parent's answer, which Choose reads as a refusal when it is
// not zero.
LRESULT NotifyParent(HWND hwnd, UINT code) {
  NMHDR hdr{};
  hdr.hwndFrom = hwnd;
  hdr.idFrom = static_cast<UINT_PTR>(GetWindowLongPtrW(hwnd, GWLP_ID));
  hdr.code = code;
  return SendMessageW(GetParent(hwnd), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

// A user's choice of tab: the parent may refuse it.
void Choose(HWND hwnd, TabState* s, int index) {
  // The keyboard can ask for -1 or one past the end, for example Left on the first tab; such a
  // choice, and the tab already selected, send nothing.
  if (index < 0 || index >= static_cast<int>(s->tabs.size()) || index == s->current) return;
  if (NotifyParent(hwnd, TCN_SELCHANGING)) return;
  // The parent may destroy the control while handling the notification; s must not be touched
  // then.
  if (!IsWindow(hwnd)) return;
  // Set between the two notifications, so a parent that asks for the selection sees the old tab
  // during TCN_SELCHANGING and the new one during TCN_SELCHANGE.
  s->current = index;
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyParent(hwnd, TCN_SELCHANGE);
}

// Tests the rectangles as laid out, without the growth of the selected tab: with the tabs above, x
// = 43 belongs to the second tab even while the first is drawn to 44.
int TabHitTest(const TabState* s, POINT p) {
  for (size_t i = 0; i < s->rects.size(); ++i)
    if (PtInRect(&s->rects[i], p)) return static_cast<int>(i);
  return -1;
}

// Converts in place between the control's rectangle and its display area. With the body at 21, a
// rectangle of 0, 0, 300, 200 shrinks to 4, 25, 296, 196, and larger turns that back into the
// first.
void Adjust(const TabState* s, BOOL larger, RECT* r) {
  if (!r) return;
  if (larger) {
    r->left -= kDisplayPad;
    r->right += kDisplayPad;
    r->bottom += kDisplayPad;
    r->top -= BodyTop(s) + kDisplayPad;
  } else {
    r->left += kDisplayPad;
    r->right -= kDisplayPad;
    r->bottom -= kDisplayPad;
    r->top += BodyTop(s) + kDisplayPad;
  }
}

void ReadItem(const Tab& t, TCITEMW* item) {
  if (item->mask & TCIF_TEXT && item->pszText && item->cchTextMax > 0) {
    // cchTextMax counts the terminator: "Settings" read with room for 5 gives "Sett".
    const size_t n = std::min(t.text.size(), static_cast<size_t>(item->cchTextMax - 1));
    std::copy_n(t.text.data(), n, item->pszText);
    item->pszText[n] = 0;
  }
  if (item->mask & TCIF_PARAM) item->lParam = t.param;
  if (item->mask & TCIF_IMAGE) item->iImage = t.image;
  if (item->mask & TCIF_STATE) item->dwState = t.state & item->dwStateMask;
}

// Fields outside the mask keep their values, which for a new tab are the defaults of Tab. A null
// text clears the old one.
void WriteItem(Tab& t, const TCITEMW* item) {
  if (item->mask & TCIF_TEXT) t.text = item->pszText ? std::u16string(item->pszText) : u"";
  if (item->mask & TCIF_PARAM) t.param = item->lParam;
  if (item->mask & TCIF_IMAGE) t.image = item->iImage;
  // Bits outside dwStateMask survive: state 1 with mask 2 and new state 2 becomes 3.
  if (item->mask & TCIF_STATE) t.state = (t.state & ~item->dwStateMask) | (item->dwState & item->dwStateMask);
}

// Changes to the list or to a tab's text must end here; otherwise rects would no longer match
// tabs, and PaintTab would index it wrongly.
LRESULT TabChanged(HWND hwnd, TabState* s, LRESULT result) {
  LayoutTabs(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
  return result;
}

LRESULT CALLBACK TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TabState* s = StateOf<TabState>(hwnd);
  if (!s && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  // Taken before the message is handled, so in the insert and delete cases it is the count before
  // the change.
  const int count = s ? static_cast<int>(s->tabs.size()) : 0;
  const int index = static_cast<int>(wParam);
  switch (message) {
    case WM_NCCREATE:
      Attach(hwnd, new TabState());
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CREATE:
      LayoutTabs(hwnd, s);
      return 0;
    case WM_NCDESTROY:
      Detach<TabState>(hwnd);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      LayoutTabs(hwnd, s);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    // PaintTabs asks for the focus itself, so a repaint is enough to show or remove the frame.
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const int hit = TabHitTest(s, p);
      const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
      if (hit >= 0 && (style & TCS_FOCUSONBUTTONDOWN) && !(style & TCS_FOCUSNEVER))
        SetFocus(hwnd);
      // Runs after the focus has moved, so the parent's handling of the new tab sees the focus
      // settled.
      if (hit >= 0) Choose(hwnd, s, hit);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_LEFT) Choose(hwnd, s, s->current - 1);
      else if (wParam == VK_RIGHT) Choose(hwnd, s, s->current + 1);
      else if (wParam == VK_HOME) Choose(hwnd, s, 0);
      else if (wParam == VK_END) Choose(hwnd, s, count - 1);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintControl(hwnd, [&](HDC dc) { PaintTabs(hwnd, dc, s); });
    case TCM_GETITEMCOUNT:
      return count;
    case TCM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
      if (!item || index < 0) return -1;
      // An index past the end appends.
      const int at = std::min(index, count);
      Tab t;
      WriteItem(t, item);
      s->tabs.insert(s->tabs.begin() + at, std::move(t));
      // The first tab becomes selected without a notification. Later inserts at or before the
      // selected tab shift the index, so the same tab stays selected: with current 1, an insert at
      // 0 makes it 2.
      if (s->current < 0) s->current = 0;
      else if (at <= s->current) ++s->current;
      return TabChanged(hwnd, s, at);
    }
    case TCM_SETITEMW: {
      const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
      if (!item || index < 0 || index >= count) return FALSE;
      WriteItem(s->tabs[static_cast<size_t>(index)], item);
      return TabChanged(hwnd, s, TRUE);
    }
    case TCM_GETITEMW: {
      auto* item = reinterpret_cast<TCITEMW*>(lParam);
      if (!item || index < 0 || index >= count) return FALSE;
      ReadItem(s->tabs[static_cast<size_t>(index)], item);
      return TRUE;
    }
    case TCM_DELETEITEM:
      if (index < 0 || index >= count) return FALSE;
      s->tabs.erase(s->tabs.begin() + index);
      if (index < s->current) --s->current;
      else if (index == s->current) s->current = s->tabs.empty() ? -1 : std::min(index, count - 2);
      return TabChanged(hwnd, s, TRUE);
    case TCM_DELETEALLITEMS:
      s->tabs.clear();
      s->current = -1;
      return TabChanged(hwnd, s, TRUE);
    case TCM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r || index < 0 || index >= count) return FALSE;
      *r = s->rects[static_cast<size_t>(index)];
      return TRUE;
    }
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
      if (!info) return -1;
      const int hit = TabHitTest(s, info->pt);
      info->flags = hit < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
      return hit;
    }
    case TCM_GETCURSEL:
    // The control keeps no separate focused tab; the selected one answers for both.
    case TCM_GETCURFOCUS:
      return s->current;
    case TCM_SETCURSEL:
    case TCM_SETCURFOCUS: {
      // An index outside the list, -1 included, leaves the selection as it is.
      if (index < 0 || index >= count) return -1;
      const int old = s->current;
      s->current = index;
      InvalidateRect(hwnd, nullptr, TRUE);
      return message == TCM_SETCURSEL ? old : 0;
    }
    case TCM_ADJUSTRECT:
      Adjust(s, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void RegisterTab() {
  RegisterControlClass(WC_TABCONTROLW, TabProc, CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW),
                       COLOR_BTNFACE);
}

// Passes on the address of RegisterTab, which has no name outside the unnamed namespace.
const ClassRegistrar kTabRegistrar(&RegisterTab);

}  // namespace
}  // namespace winplat::controls
