// The "SysListView32" class in report view: columns mirrored in its header, rows of
// sub-item texts with their state and data, the extended styles and colours, and the
// messages that read and change them. Selection and input are in listview_input.cpp,
// geometry in listview_layout.cpp, pictures in listview_paint.cpp.
#include "controls/listview_internal.h"
#include "controls/register.h"

#include <algorithm>

namespace winplat::controls::listview {
namespace {

void CopyText(const std::u16string& text, LPWSTR to, int capacity, int* copied = nullptr) {
  if (!to || capacity <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(text.data(), n, to);
  to[n] = 0;
  if (copied) *copied = static_cast<int>(n);
}

const std::u16string& TextOf(const View& v, int row, int sub) {
  static const std::u16string empty;
  const auto& texts = v.rows[static_cast<size_t>(row)].texts;
  return sub >= 0 && static_cast<size_t>(sub) < texts.size() ? texts[static_cast<size_t>(sub)] : empty;
}

void SetText(View& v, int row, int sub, LPCWSTR text) {
  auto& texts = v.rows[static_cast<size_t>(row)].texts;
  if (static_cast<size_t>(sub) >= texts.size()) texts.resize(static_cast<size_t>(sub) + 1);
  texts[static_cast<size_t>(sub)] = text ? text : u"";
}

void InvalidateAll(View& v) { InvalidateRect(v.hwnd, nullptr, TRUE); }

// The header's item for a column.
void SyncHeader(View& v, int column, bool insert) {
  const Column& c = v.columns[static_cast<size_t>(column)];
  HDITEMW item{};
  item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
  item.pszText = const_cast<LPWSTR>(c.text.c_str());
  item.cxy = c.width;
  item.fmt = HDF_STRING | (column == 0 ? HDF_LEFT : (c.fmt & LVCFMT_JUSTIFYMASK));
  SendMessageW(v.header, insert ? HDM_INSERTITEMW : HDM_SETITEMW, static_cast<WPARAM>(column),
               reinterpret_cast<LPARAM>(&item));
}

void SyncAllHeaderFormats(View& v) {
  for (int i = 0; i < static_cast<int>(v.columns.size()); ++i) SyncHeader(v, i, false);
}

void ApplyColumn(Column& c, const LVCOLUMNW& from) {
  if (from.mask & LVCF_FMT) c.fmt = from.fmt;
  if (from.mask & LVCF_WIDTH) c.width = std::max(0, from.cx);
  if (from.mask & LVCF_TEXT) c.text = from.pszText ? from.pszText : u"";
  if (from.mask & LVCF_SUBITEM) c.subItem = std::max(0, from.iSubItem);
}

LRESULT InsertColumn(View& v, int index, const LVCOLUMNW* from) {
  if (!from || index < 0) return -1;
  index = std::min(index, static_cast<int>(v.columns.size()));
  Column c;
  c.subItem = index;
  ApplyColumn(c, *from);
  v.columns.insert(v.columns.begin() + index, c);
  SyncHeader(v, index, true);
  SyncAllHeaderFormats(v);
  Layout(v);
  return index;
}

LRESULT GetColumn(const View& v, int index, LVCOLUMNW* to) {
  if (!to || index < 0 || index >= static_cast<int>(v.columns.size())) return FALSE;
  const Column& c = v.columns[static_cast<size_t>(index)];
  if (to->mask & LVCF_FMT) to->fmt = c.fmt;
  if (to->mask & LVCF_WIDTH) to->cx = c.width;
  if (to->mask & LVCF_TEXT) CopyText(c.text, to->pszText, to->cchTextMax);
  if (to->mask & LVCF_SUBITEM) to->iSubItem = c.subItem;
  if (to->mask & LVCF_ORDER) to->iOrder = index;
  return TRUE;
}

// LVSCW_AUTOSIZE: the widest text of the column; LVSCW_AUTOSIZE_USEHEADER: that or the
// header's text, and the last column fills the rest of the view.
int AutoWidth(const View& v, int column, bool useHeader) {
  const Column& c = v.columns[static_cast<size_t>(column)];
  int widest = 0;
  for (int row = 0; row < Count(v); ++row)
    widest = std::max(widest, TextWidth(v, TextOf(v, row, c.subItem)));
  int width = widest + 12;
  if (useHeader) {
    width = std::max(width, TextWidth(v, c.text) + 12);
    if (column + 1 == static_cast<int>(v.columns.size())) {
      RECT client;
      GetClientRect(v.hwnd, &client);
      width = std::max(width, static_cast<int>(client.right) - (ColumnLeft(v, column) + v.scrollX));
    }
  }
  return width;
}

LRESULT SetColumnWidth(View& v, int column, int width) {
  if (column < 0 || column >= static_cast<int>(v.columns.size())) return FALSE;
  if (width == LVSCW_AUTOSIZE) width = AutoWidth(v, column, false);
  else if (width == LVSCW_AUTOSIZE_USEHEADER) width = AutoWidth(v, column, true);
  v.columns[static_cast<size_t>(column)].width = std::max(0, width);
  SyncHeader(v, column, false);
  Layout(v);
  return TRUE;
}

LRESULT InsertItem(View& v, const LVITEMW* from) {
  if (!from || from->iSubItem != 0 || from->iItem < 0) return -1;
  const int index = std::min(from->iItem, Count(v));
  Row row;
  if (from->mask & LVIF_TEXT) row.texts.push_back(from->pszText ? from->pszText : u"");
  if (from->mask & LVIF_PARAM) row.param = from->lParam;
  v.rows.insert(v.rows.begin() + index, std::move(row));
  if (v.anchor >= index) ++v.anchor;
  if (from->mask & LVIF_STATE) {
    const UINT mask = from->stateMask & (LVIS_SELECTED | LVIS_FOCUSED | LVIS_CUT | LVIS_DROPHILITED);
    v.rows[static_cast<size_t>(index)].state = from->state & mask & ~static_cast<UINT>(LVIS_FOCUSED | LVIS_SELECTED);
    if (from->state & mask & (LVIS_FOCUSED | LVIS_SELECTED))
      SetState(v, index, from->state, mask & (LVIS_FOCUSED | LVIS_SELECTED));
  }
  Layout(v);
  NotifyItem(v, LVN_INSERTITEM, index);
  return index;
}

LRESULT SetItem(View& v, const LVITEMW* from) {
  if (!from || from->iItem < 0 || from->iItem >= Count(v) || from->iSubItem < 0) return FALSE;
  const int i = from->iItem;
  if (from->iSubItem > 0) {
    if (from->mask & LVIF_TEXT) SetText(v, i, from->iSubItem, from->pszText);
    InvalidateAll(v);
    return TRUE;
  }
  UINT changed = from->mask & (LVIF_TEXT | LVIF_PARAM);
  if (changed) {
    const UINT state = v.rows[static_cast<size_t>(i)].state;
    if (NotifyItem(v, LVN_ITEMCHANGING, i, state, state, changed)) return FALSE;
    if (i >= Count(v)) return FALSE;
    if (from->mask & LVIF_TEXT) SetText(v, i, 0, from->pszText);
    if (from->mask & LVIF_PARAM) v.rows[static_cast<size_t>(i)].param = from->lParam;
    NotifyItem(v, LVN_ITEMCHANGED, i, state, state, changed);
  }
  if (from->mask & LVIF_STATE) SetState(v, i, from->state, from->stateMask);
  InvalidateAll(v);
  return TRUE;
}

LRESULT GetItem(const View& v, LVITEMW* to) {
  if (!to || to->iItem < 0 || to->iItem >= Count(v) || to->iSubItem < 0) return FALSE;
  const Row& row = v.rows[static_cast<size_t>(to->iItem)];
  if (to->mask & LVIF_TEXT) CopyText(TextOf(v, to->iItem, to->iSubItem), to->pszText, to->cchTextMax);
  if (to->mask & LVIF_PARAM) to->lParam = row.param;
  if (to->mask & LVIF_STATE) to->state = row.state & to->stateMask;
  if (to->mask & LVIF_INDENT) to->iIndent = 0;
  return TRUE;
}

LRESULT DeleteItem(View& v, int index) {
  if (index < 0 || index >= Count(v)) return FALSE;
  NotifyItem(v, LVN_DELETEITEM, index);
  if (index >= Count(v)) return FALSE;
  v.rows.erase(v.rows.begin() + index);
  if (v.anchor == index) v.anchor = -1;
  else if (v.anchor > index) --v.anchor;
  Layout(v);
  return TRUE;
}

LRESULT DeleteAllItems(View& v) {
  // One LVN_DELETEALLITEMS; unless its handler answers TRUE, one LVN_DELETEITEM per item.
  if (!NotifyItem(v, LVN_DELETEALLITEMS, -1))
    for (int i = 0; i < Count(v); ++i) NotifyItem(v, LVN_DELETEITEM, i);
  v.rows.clear();
  v.anchor = -1;
  v.top = 0;
  Layout(v);
  return TRUE;
}

LRESULT NextItem(const View& v, int start, UINT flags) {
  const UINT want = (flags & LVNI_SELECTED ? LVIS_SELECTED : 0) | (flags & LVNI_FOCUSED ? LVIS_FOCUSED : 0);
  const int step = (flags & LVNI_ABOVE) ? -1 : 1;
  int i = start < 0 ? (step > 0 ? 0 : Count(v) - 1) : start + step;
  // The search begins after `start` (at the first item for -1).
  for (; i >= 0 && i < Count(v); i += step)
    if ((v.rows[static_cast<size_t>(i)].state & want) == want) return i;
  return -1;
}

int SelectedCount(const View& v) {
  int n = 0;
  for (const auto& r : v.rows)
    if (r.state & LVIS_SELECTED) ++n;
  return n;
}

LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  View* v = StateOf<View>(hwnd);
  if (!v && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (message) {
    case WM_NCCREATE:
      v = Attach(hwnd, new View());
      v->hwnd = hwnd;
      v->background = GetSysColor(COLOR_WINDOW);
      v->textBackground = GetSysColor(COLOR_WINDOW);
      v->textColour = GetSysColor(COLOR_WINDOWTEXT);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CREATE:
      v->header = CreateWindowExW(0, WC_HEADERW, nullptr, WS_CHILD | HDS_HORZ | HDS_BUTTONS, 0, 0,
                                  0, 0, hwnd, nullptr, nullptr, nullptr);
      SetFont(*v, nullptr);
      return 0;
    case WM_NCDESTROY:
      Detach<View>(hwnd);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SETFONT:
      SetFont(*v, reinterpret_cast<HFONT>(wParam));
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(v->font);
    case WM_SIZE:
      Layout(*v);
      return 0;
    case WM_STYLECHANGED:
      if (index == GWL_STYLE && !v->layingOut) Layout(*v);
      InvalidateAll(*v);
      return 0;
    case WM_ENABLE:
      InvalidateAll(*v);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintControl(hwnd, [&](HDC dc) { Paint(*v, dc); });
    case WM_NCPAINT:
      DefWindowProcW(hwnd, message, wParam, lParam);
      PaintScrollBars(*v);
      return 0;
    case WM_NCHITTEST: {
      const LRESULT hit = ScrollBarHit(*v, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return hit != HTNOWHERE ? hit : DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (wParam == static_cast<WPARAM>(kHitVScroll) || wParam == static_cast<WPARAM>(kHitHScroll)) {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        OnScrollBarPress(*v, wParam, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_VSCROLL:
    case WM_HSCROLL:
      OnScroll(*v, message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam),
               static_cast<short>(HIWORD(wParam)));
      return 0;
    case WM_SETFOCUS: {
      v->focused = true;
      InvalidateAll(*v);
      NMHDR nm{};
      NotifyParent(*v, nm, NM_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS: {
      v->focused = false;
      InvalidateAll(*v);
      NMHDR nm{};
      NotifyParent(*v, nm, NM_KILLFOCUS);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != hwnd) {
        v->leftPressed = v->rightPressed = false;
        v->dragBar = -1;
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
      return OnMouse(*v, message == WM_RBUTTONDBLCLK ? WM_RBUTTONDOWN : message, wParam, lParam);
    case WM_KEYDOWN:
      return OnKey(*v, wParam);

    // Columns.
    case LVM_INSERTCOLUMNW:
      return InsertColumn(*v, index, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_SETCOLUMNW: {
      const auto* from = reinterpret_cast<const LVCOLUMNW*>(lParam);
      if (!from || index < 0 || index >= static_cast<int>(v->columns.size())) return FALSE;
      ApplyColumn(v->columns[static_cast<size_t>(index)], *from);
      SyncHeader(*v, index, false);
      Layout(*v);
      return TRUE;
    }
    case LVM_GETCOLUMNW:
      return GetColumn(*v, index, reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN:
      if (index < 0 || index >= static_cast<int>(v->columns.size())) return FALSE;
      v->columns.erase(v->columns.begin() + index);
      SendMessageW(v->header, HDM_DELETEITEM, wParam, 0);
      SyncAllHeaderFormats(*v);
      Layout(*v);
      return TRUE;
    case LVM_GETCOLUMNWIDTH:
      if (index < 0 || index >= static_cast<int>(v->columns.size())) return 0;
      return v->columns[static_cast<size_t>(index)].width;
    case LVM_SETCOLUMNWIDTH:
      return SetColumnWidth(*v, index, static_cast<short>(LOWORD(lParam)));
    case LVM_GETHEADER:
      return reinterpret_cast<LRESULT>(v->header);

    // Items.
    case LVM_INSERTITEMW:
      return InsertItem(*v, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_SETITEMW:
      return SetItem(*v, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMW:
      return GetItem(*v, reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMTEXTW: {
      auto* from = reinterpret_cast<const LVITEMW*>(lParam);
      if (!from) return FALSE;
      LVITEMW item = *from;
      item.mask = LVIF_TEXT;
      item.iItem = index;
      return SetItem(*v, &item);
    }
    case LVM_GETITEMTEXTW: {
      auto* to = reinterpret_cast<LVITEMW*>(lParam);
      if (!to || index < 0 || index >= Count(*v)) return 0;
      int copied = 0;
      CopyText(TextOf(*v, index, to->iSubItem), to->pszText, to->cchTextMax, &copied);
      return copied;
    }
    case LVM_GETITEMCOUNT:
      return Count(*v);
    case LVM_DELETEITEM:
      return DeleteItem(*v, index);
    case LVM_DELETEALLITEMS:
      return DeleteAllItems(*v);
    case LVM_SETITEMSTATE: {
      const auto* from = reinterpret_cast<const LVITEMW*>(lParam);
      if (!from) return FALSE;
      if (index == -1) {
        SetStateOfAll(*v, from->state, from->stateMask);
        return TRUE;
      }
      return SetState(*v, index, from->state, from->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE:
      if (index < 0 || index >= Count(*v)) return 0;
      return v->rows[static_cast<size_t>(index)].state & static_cast<UINT>(lParam);
    case LVM_GETNEXTITEM:
      return NextItem(*v, index, static_cast<UINT>(lParam));
    case LVM_GETSELECTEDCOUNT:
      return SelectedCount(*v);

    // Geometry and scrolling.
    case LVM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      return rect && ItemRect(*v, index, rect->left, *rect) ? TRUE : FALSE;
    }
    case LVM_GETSUBITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      return rect && SubItemRect(*v, index, rect->top, rect->left, *rect) ? TRUE : FALSE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      return info ? HitTest(*v, *info, message == LVM_SUBITEMHITTEST) : -1;
    }
    case LVM_ENSUREVISIBLE:
      if (index < 0 || index >= Count(*v)) return FALSE;
      EnsureVisible(*v, index);
      return TRUE;
    case LVM_SCROLL:
      ScrollTo(*v, v->top + static_cast<int>(lParam) / v->rowHeight,
               std::max(0, v->scrollX + static_cast<int>(static_cast<INT_PTR>(wParam))));
      return TRUE;
    case LVM_GETTOPINDEX:
      return v->top;
    case LVM_GETCOUNTPERPAGE:
      return CountPerPage(*v);
    case LVM_REDRAWITEMS:
      InvalidateAll(*v);
      return TRUE;

    // Styles and colours.
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD old = v->exStyle;
      const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFU;
      v->exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
      InvalidateAll(*v);
      return static_cast<LRESULT>(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return static_cast<LRESULT>(v->exStyle);
    case LVM_SETBKCOLOR:
      v->background = static_cast<COLORREF>(lParam);
      InvalidateAll(*v);
      return TRUE;
    case LVM_GETBKCOLOR:
      return static_cast<LRESULT>(v->background);
    case LVM_SETTEXTBKCOLOR:
      v->textBackground = static_cast<COLORREF>(lParam);
      InvalidateAll(*v);
      return TRUE;
    case LVM_GETTEXTBKCOLOR:
      return static_cast<LRESULT>(v->textBackground);
    case LVM_SETTEXTCOLOR:
      v->textColour = static_cast<COLORREF>(lParam);
      InvalidateAll(*v);
      return TRUE;
    case LVM_GETTEXTCOLOR:
      return static_cast<LRESULT>(v->textColour);
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void RegisterListView() {
  RegisterControlClass(WC_LISTVIEWW, ListViewProc, CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW), -1);
}

const ClassRegistrar kListViewRegistrar(&RegisterListView);

}  // namespace
}  // namespace winplat::controls::listview
