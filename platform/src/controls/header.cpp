// The "SysHeader32" class: a row of column captions, drawn as raised buttons in the font it is
// given. The list view keeps it in step with its columns.
#include "controls/common.h"
#include "controls/register.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

namespace winplat::controls {
namespace {

// Keeps an ordered list of captions with their widths in per-window state and answers the HDM_
// messages by reading or editing it. HeaderProc creates the state at WM_NCCREATE and drops it at
// WM_NCDESTROY; in between, a message goes to FontedMessage first, with the font and a paint
// callback, and reaches the switch only if that returns no result. Edits invalidate the whole
// window, so PaintHeader draws again from the list. Positions are not stored: ItemRect works them
// out from the widths.
struct HeaderItem {
  std::u16string text;
  int width = 0;
  int fmt = HDF_LEFT | HDF_STRING;
  LPARAM param = 0;
};

// Vector order is the order on screen, left to right, and the index that messages use.
struct HeaderState {
  std::vector<HeaderItem> items;
  HFONT font = nullptr;
};

int HeaderCount(const HeaderState* s) { return static_cast<int>(s->items.size()); }

// The height a header wants for its font: the text and a margin above and below.
int HeaderHeight(HWND hwnd, HFONT font) {
  HDC dc = GetDC(hwnd);
  // The metrics are those of the selected font, so it goes in first; the old one goes back before
  // the DC is released.
  HGDIOBJ old = SelectObject(dc, FontOr(font));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return static_cast<int>(tm.tmHeight) + 8;
}

// Adds up the widths before the item: with widths 50, 80 and 30, item 2 spans 130 to 160. The
// index is not checked here, so callers must pass one that exists.
RECT ItemRect(HWND hwnd, const HeaderState* s, int index) {
  RECT client;
  GetClientRect(hwnd, &client);
  int left = 0;
  for (int i = 0; i < index; ++i) left += s->items[static_cast<size_t>(i)].width;
  return {left, 0, left + s->items[static_cast<size_t>(index)].width, client.bottom};
}

// Touches only the fields the mask names, so a new width leaves the caption alone. A null text
// clears the caption.
void Apply(HeaderItem& item, const HDITEMW& from) {
  if (from.mask & HDI_TEXT) item.text = from.pszText ? from.pszText : u"";
  // A negative width would make the edges summed by ItemRect run backwards.
  if (from.mask & HDI_WIDTH) item.width = std::max(0, from.cxy);
  if (from.mask & HDI_FORMAT) item.fmt = from.fmt;
  if (from.mask & HDI_LPARAM) item.param = from.lParam;
}

void Read(const HeaderItem& item, HDITEMW& to) {
  if (to.mask & HDI_TEXT && to.pszText && to.cchTextMax > 0) {
    // One place is kept for the terminator: a buffer of 5 gets 4 characters and the null.
    const size_t n = std::min(item.text.size(), static_cast<size_t>(to.cchTextMax - 1));
    std::copy_n(item.text.data(), n, to.pszText);
    to.pszText[n] = 0;
  }
  if (to.mask & HDI_WIDTH) to.cxy = item.width;
  if (to.mask & HDI_FORMAT) to.fmt = item.fmt;
  if (to.mask & HDI_LPARAM) to.lParam = item.param;
  if (to.mask & HDI_ORDER) to.iOrder = 0;
}

void PaintHeader(HWND hwnd, HDC dc, const HeaderState* s) {
  RECT client;
  GetClientRect(hwnd, &client);
  Fill(dc, client, GetSysColor(COLOR_BTNFACE));
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  for (int i = 0; i < HeaderCount(s); ++i) {
    const RECT r = ItemRect(hwnd, s, i);
    // Items run left to right, so nothing after this one can show either.
    if (r.left >= client.right) break;
    if (r.right <= r.left) continue;
    Edge3D(dc, r, false);
    const auto& item = s->items[static_cast<size_t>(i)];
    UINT align = DT_LEFT;
    if ((item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER) align = DT_CENTER;
    else if ((item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT) align = DT_RIGHT;
    Text(dc, s->font, item.text, {r.left + 6, r.top, r.right - 6, r.bottom},
         align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS, enabled);
  }
  // The part right of the last item is one more empty button.
  const RECT last =
      HeaderCount(s) ? ItemRect(hwnd, s, HeaderCount(s) - 1) : RECT{0, 0, 0, client.bottom};
  // The two extra pixels push the button's right edge out of view. With no items it starts at 0
  // and fills the header.
  if (last.right < client.right) Edge3D(dc, {last.right, 0, client.right + 2, client.bottom}, false);
}

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  HeaderState* s = StateOf<HeaderState>(hwnd);
  if (!s && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (s) {
    if (auto done = FontedMessage(hwnd, message, wParam, lParam, s->font,
                                  [&](HDC dc) { PaintHeader(hwnd, dc, s); }))
      return *done;
  }
  // The cast through INT_PTR keeps the sign, so an index of -1 fails the range checks below.
  const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (message) {
    case WM_NCCREATE:
      Attach(hwnd, new HeaderState());
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
      Detach<HeaderState>(hwnd);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case HDM_GETITEMCOUNT:
      return HeaderCount(s);
    case HDM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const HDITEMW*>(lParam);
      if (!item || index < 0) return -1;
      // An index past the end appends: 10 in a list of 3 inserts at 3, which is also the result.
      const int at = std::min(index, HeaderCount(s));
      HeaderItem made;
      Apply(made, *item);
      s->items.insert(s->items.begin() + at, std::move(made));
      InvalidateRect(hwnd, nullptr, TRUE);
      return at;
    }
    case HDM_DELETEITEM:
      if (index < 0 || index >= HeaderCount(s)) return FALSE;
      s->items.erase(s->items.begin() + index);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case HDM_GETITEMW: {
      auto* item = reinterpret_cast<HDITEMW*>(lParam);
      if (!item || index < 0 || index >= HeaderCount(s)) return FALSE;
      Read(s->items[static_cast<size_t>(index)], *item);
      return TRUE;
    }
    case HDM_SETITEMW: {
      const auto* item = reinterpret_cast<const HDITEMW*>(lParam);
      if (!item || index < 0 || index >= HeaderCount(s)) return FALSE;
      Apply(s->items[static_cast<size_t>(index)], *item);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case HDM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect || index < 0 || index >= HeaderCount(s)) return FALSE;
      *rect = ItemRect(hwnd, s, index);
      return TRUE;
    }
    // Moves nothing itself: it fills in the position for the caller to apply and takes the
    // header's height off the caller's rectangle.
    case HDM_LAYOUT: {
      auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
      if (!layout || !layout->prc || !layout->pwpos) return FALSE;
      const bool hidden = (GetWindowLongW(hwnd, GWL_STYLE) & HDS_HIDDEN) != 0;
      const int height = hidden ? 0 : HeaderHeight(hwnd, s->font);
      RECT& r = *layout->prc;
      *layout->pwpos = WINDOWPOS{hwnd, nullptr, r.left, r.top, r.right - r.left, height,
                                 SWP_NOZORDER | SWP_NOACTIVATE};
      // Comes after the position is filled in, which needs the old top. With top 0 and height 24,
      // the rest starts at 24; a hidden header takes nothing.
      r.top += height;
      return TRUE;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void RegisterHeader() {
  RegisterControlClass(WC_HEADERW, HeaderProc, CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW), -1);
}

const ClassRegistrar kHeaderRegistrar(&RegisterHeader);

}  // namespace
}  // namespace winplat::controls
