// The tree view ("SysTreeView32"): items under parents, shown one row each with lines and
// expand buttons as the style asks, one selected item (the caret), selection by mouse and
// keys with TVN_SELCHANGING/TVN_SELCHANGED, expanding, deleting with TVN_DELETEITEM, and a
// scroll bar of its own when the rows exceed the client.
#include "controls/common.h"
#include "controls/register.h"
#include "controls/treeview_items.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace winplat::controls {
namespace {

using tree::Node;

// Draws and drives a tree whose nodes live in TreeState::items; Visible() flattens it to a list of
// rows, and top, painting, hit testing and scrolling all count in indexes of that list. TreeProc
// sends each message to a helper: SelectNode moves the caret, Expand opens and closes, DeleteItem
// removes, and UpdateBar brings top and the scroll bar into line with the rows. Notify calls the
// parent synchronously, and the parent may delete items or destroy the window before it returns.
// So code that goes on after a notification often has to check IsWindow and look nodes up again by
// handle.
constexpr int kIndent = 19;
constexpr UINT kBarId = 1;

// Created in WM_NCCREATE and detached in WM_NCDESTROY. The caret and pressed pointers refer to
// nodes held by items, so DeleteItem clears them as those nodes go.
struct TreeState {
  tree::Items items;
  Node* caret = nullptr;
  Node* pressed = nullptr;  // the item a left press began on
  int top = 0;              // the first row shown
  bool focused = false;
  int setFocusDepth = 0;    // NM_SETFOCUS being handled by the parent
  HFONT font = nullptr;
  HWND bar = nullptr;       // the vertical scroll bar, shown when needed
  bool destroying = false;
  bool deleting = false;    // TVN_DELETEITEM being sent
};

// Measured from the current font on every call, so nothing needs refreshing when the font changes.
// A text height of 16 gives 19 and one of 12 gives 16; the minimum also keeps the divisions by it
// valid.
int RowHeight(const TreeState* s) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontOr(s->font));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return std::max<int>(16, tm.tmHeight + 3);
}

// The client area without the scroll bar.
RECT Area(HWND hwnd, const TreeState* s) {
  RECT r;
  GetClientRect(hwnd, &r);
  if (s->bar && IsWindowVisible(s->bar)) r.right -= GetSystemMetrics(SM_CXVSCROLL);
  return r;
}

// Counts whole rows only, and at least one: 100 pixels with rows of 16 give 6, though painting
// also shows the part of the seventh.
int TreeRows(HWND hwnd, const TreeState* s) {
  const RECT r = Area(hwnd, s);
  return std::max(1, static_cast<int>((r.bottom - r.top) / RowHeight(s)));
}

// Where an item's row begins: its depth, one more with lines or buttons at the root.
int LevelOf(HWND hwnd, TreeState* s, const Node* n) {
  const bool atRoot = (Style(hwnd) & TVS_LINESATROOT) != 0;
  return s->items.Depth(n) + (atRoot ? 1 : 0);
}

// The row is an index into all visible rows, so a row above top gets a negative y. At level 2 the
// label starts at 2 + 2 * 19 = 40. The four extra pixels of width leave two on each side of the
// text.
RECT LabelRect(HWND hwnd, TreeState* s, const Node* n, int row) {
  const int h = RowHeight(s);
  const int x = 2 + LevelOf(hwnd, s, n) * kIndent;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontOr(s->font));
  SIZE size{};
  GetTextExtentPoint32W(dc, n->text.c_str(), static_cast<int>(n->text.size()), &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  const int y = (row - s->top) * h;
  return {x, y, x + size.cx + 4, y + h};
}

void UpdateBar(HWND hwnd, TreeState* s) {
  // Deleting the items during WM_DESTROY must not create or move a scroll bar in a window that is
  // going away.
  if (s->destroying) return;
  const int total = static_cast<int>(s->items.Visible().size());
  RECT client;
  GetClientRect(hwnd, &client);
  const int h = RowHeight(s);
  // Measured without the bar, to decide whether one is needed; a vertical bar takes width, not
  // height, so the count holds with it too.
  const int fits = std::max(1, static_cast<int>((client.bottom - client.top) / h));
  const bool need = total > fits && !(Style(hwnd) & TVS_NOSCROLL);
  const int rows = need ? TreeRows(hwnd, s) : fits;
  // Rows may have gone since the last call. With 10 rows and room for 6, top can be 4 at most.
  s->top = std::clamp(s->top, 0, std::max(0, total - rows));
  if (!need) {
    s->top = 0;
    if (s->bar) ShowWindow(s->bar, SW_HIDE);
    return;
  }
  const int width = GetSystemMetrics(SM_CXVSCROLL);
  // Created at the first need with no size and then kept, hidden or shown; SetWindowPos below
  // places it each time.
  if (!s->bar)
    s->bar = CreateWindowExW(0, WC_SCROLLBARW, u"", WS_CHILD | SBS_VERT, 0, 0, 0, 0, hwnd,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kBarId)), nullptr, nullptr);
  if (!s->bar) return;
  SetWindowPos(s->bar, nullptr, client.right - width, 0, width, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // With nPage, a scroll bar stops at nMax - nPage + 1: for 10 rows and a page of 6 that is 4, the
  // same limit that top has.
  info.nMax = total - 1;
  info.nPage = static_cast<UINT>(TreeRows(hwnd, s));
  info.nPos = s->top;
  SendMessageW(s->bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
  ShowWindow(s->bar, SW_SHOWNA);
}

// For changes that add, remove or move rows. The bar comes first because it may correct top, which
// the repaint reads.
void TreeChanged(HWND hwnd, TreeState* s) {
  UpdateBar(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Fills in the header and returns the parent's answer. The structure around the header must begin
// with it, as the parent casts the pointer back by the code.
LRESULT Notify(HWND hwnd, NMHDR* header, UINT code) {
  header->hwndFrom = hwnd;
  header->idFrom = static_cast<UINT_PTR>(GetWindowLongPtrW(hwnd, GWLP_ID));
  header->code = code;
  return SendMessageW(GetParent(hwnd), WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

// A null node gives an empty description, for a selection that starts from or ends at nothing. The
// text is not included, as the mask tells the parent.
void DescribeNode(Node* n, TVITEMW& item) {
  item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  item.hItem = tree::Items::Handle(n);
  item.state = n ? n->state : 0;
  item.stateMask = n ? 0xFFFF : 0;
  item.lParam = n ? n->param : 0;
}

// TVN_ITEMCHANGING and TVN_ITEMCHANGED around a change of an item's selected state. The
// selection was agreed in TVN_SELCHANGING, so that the caret and the states stay one.
void ChangeState(HWND hwnd, Node* n, UINT state) {
  // An unchanged state sends neither notification.
  if (!n || n->state == state) return;
  NMTVITEMCHANGE nm{};
  nm.uChanged = TVIF_STATE;
  nm.hItem = tree::Items::Handle(n);
  nm.uStateOld = n->state;
  nm.uStateNew = state;
  nm.lParam = n->param;
  Notify(hwnd, &nm.hdr, TVN_ITEMCHANGINGW);
  n->state = state;
  nm.hdr = {};
  Notify(hwnd, &nm.hdr, TVN_ITEMCHANGEDW);
}

// Opens the ancestors by setting their state directly, so the parent gets no expanding
// notifications for them. It does not repaint; SelectNode and TVM_ENSUREVISIBLE invalidate after
// it.
void EnsureNodeVisible(HWND hwnd, TreeState* s, Node* n) {
  if (!n) return;
  for (Node* p = n->parent; p && p != s->items.Root(); p = p->parent) p->state |= TVIS_EXPANDED;
  // Opening ancestors may have added rows, so top and the bar are settled before they are compared
  // with the item's row.
  UpdateBar(hwnd, s);
  const auto rows = s->items.Visible();
  const int row = static_cast<int>(std::find(rows.begin(), rows.end(), n) - rows.begin());
  const int shown = TreeRows(hwnd, s);
  // Scrolls as little as possible: with top 0 and 6 rows shown, row 8 makes top 3, which puts the
  // item on the last full row.
  if (row < s->top) s->top = row;
  else if (row >= s->top + shown) s->top = row - shown + 1;
  // The second call hands the new top to the scroll bar.
  UpdateBar(hwnd, s);
}

// Moves the caret: TVN_SELCHANGING (a nonzero answer keeps the old one), the states, then
// TVN_SELCHANGED with the old and the new item.
bool SelectNode(HWND hwnd, TreeState* s, Node* to, UINT action) {
  // Choosing the caret again sends no notifications but still scrolls it into view and counts as
  // success.
  if (to == s->caret) {
    if (to) EnsureNodeVisible(hwnd, s, to);
    InvalidateRect(hwnd, nullptr, TRUE);
    return true;
  }
  Node* from = s->caret;
  NMTREEVIEWW nm{};
  nm.action = action;
  DescribeNode(from, nm.itemOld);
  DescribeNode(to, nm.itemNew);
  if (Notify(hwnd, &nm.hdr, TVN_SELCHANGINGW)) return false;
  // Must come before s is used again, because the state goes with the window.
  if (!IsWindow(hwnd)) return false;
  // The parent may have deleted either item meanwhile.
  if (from && !s->items.Find(tree::Items::Handle(from))) from = nullptr;
  if (to && !s->items.Find(tree::Items::Handle(to))) return false;
  if (from) ChangeState(hwnd, from, from->state & ~static_cast<UINT>(TVIS_SELECTED));
  // Set between the two state changes: a parent that asks for the caret while the new item is
  // being marked already gets the new item.
  s->caret = to;
  if (to) ChangeState(hwnd, to, to->state | TVIS_SELECTED);
  EnsureNodeVisible(hwnd, s, to);
  InvalidateRect(hwnd, nullptr, TRUE);
  // Described again because the states have changed since TVN_SELCHANGING, and the old item may be
  // gone.
  nm = {};
  nm.action = action;
  DescribeNode(from, nm.itemOld);
  DescribeNode(to, nm.itemNew);
  Notify(hwnd, &nm.hdr, TVN_SELCHANGEDW);
  return true;
}

// Expands, collapses or toggles; `user`: with TVN_ITEMEXPANDING/TVN_ITEMEXPANDED.
bool Expand(HWND hwnd, TreeState* s, Node* n, UINT how, bool user) {
  // True only when the item really changed: an item without children, or one already as asked,
  // gives false and sends nothing.
  if (!n || !s->items.HasChildren(n)) return false;
  const bool open = s->items.Expanded(n);
  bool want = open;
  // The low two bits hold the action, so flags in higher bits of the request are ignored and a
  // zero action is refused.
  switch (how & 3) {
    case TVE_EXPAND: want = true; break;
    case TVE_COLLAPSE: want = false; break;
    case TVE_TOGGLE: want = !open; break;
    default: return false;
  }
  if (want == open) return false;
  NMTREEVIEWW nm{};
  nm.action = want ? TVE_EXPAND : TVE_COLLAPSE;
  DescribeNode(n, nm.itemNew);
  if (user && Notify(hwnd, &nm.hdr, TVN_ITEMEXPANDINGW)) return false;
  // TVIS_EXPANDEDONCE outlives a collapse. The state changes before the caret moves, and
  // SelectNode opens only the ancestors of n, so n itself stays collapsed.
  if (want) n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  else n->state &= ~static_cast<UINT>(TVIS_EXPANDED);
  // A caret inside a collapsed item moves to that item.
  if (!want && s->caret && s->caret != n && s->items.Within(s->caret, n))
    SelectNode(hwnd, s, n, TVC_UNKNOWN);
  TreeChanged(hwnd, s);
  if (user) {
    nm = {};
    nm.action = want ? TVE_EXPAND : TVE_COLLAPSE;
    DescribeNode(n, nm.itemNew);
    Notify(hwnd, &nm.hdr, TVN_ITEMEXPANDEDW);
  }
  return true;
}

// Deletes an item with everything under it, or all items when given the root. In the second case
// no new selection is sought; the callback drops the caret when its node goes.
void DeleteItem(HWND hwnd, TreeState* s, Node* n) {
  const bool all = n == s->items.Root();
  if (!all && s->caret && s->items.Within(s->caret, n)) {
    // The selection moves to a neighbour before the item goes.
    Node* next = n->next ? n->next : n->prev ? n->prev : (n->parent != s->items.Root() ? n->parent : nullptr);
    // Taken while n is still valid. SelectNode calls the parent, which may delete n, and
    // afterwards only the handle may be used to ask whether it still exists.
    const HTREEITEM handle = tree::Items::Handle(n);
    // A parent that refuses the move cannot save the item; the caret is then dropped without
    // TVN_SELCHANGED.
    if (!SelectNode(hwnd, s, next, TVC_UNKNOWN)) s->caret = nullptr;
    if (!IsWindow(hwnd) || !s->items.Find(handle)) return;  // the parent deleted it meanwhile
    // Covers a parent that moved the caret back into the branch from inside a notification.
    if (s->caret && s->items.Within(s->caret, n)) s->caret = nullptr;
  }
  // While this is set TVM_DELETEITEM refuses, which keeps a handler of TVN_DELETEITEM from
  // changing the tree during the walk.
  s->deleting = true;
  s->items.Delete(n, [&](Node* gone) {
    // Both pointers are cleared before the parent is told, so a query for the caret from its
    // handler does not return the item being deleted.
    if (gone == s->caret) s->caret = nullptr;
    if (gone == s->pressed) s->pressed = nullptr;
    NMTREEVIEWW nm{};
    nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    nm.itemOld.hItem = tree::Items::Handle(gone);
    nm.itemOld.lParam = gone->param;
    Notify(hwnd, &nm.hdr, TVN_DELETEITEMW);
  });
  s->deleting = false;
  if (!s->destroying) TreeChanged(hwnd, s);
}

// The item under a client point, and whether the point is on its button.
Node* TreeHitTest(HWND hwnd, TreeState* s, POINT p, UINT* flags) {
  const RECT area = Area(hwnd, s);
  *flags = TVHT_NOWHERE;
  if (p.y < area.top) { *flags = TVHT_ABOVE; return nullptr; }
  if (p.y >= area.bottom) { *flags = TVHT_BELOW; return nullptr; }
  const auto rows = s->items.Visible();
  // With top 2 and rows of 16 pixels, y 40 falls in row 2 + 2 = 4. Below the last row the answer
  // stays TVHT_NOWHERE with no item.
  const int row = s->top + p.y / RowHeight(s);
  if (p.y < 0 || row >= static_cast<int>(rows.size())) return nullptr;
  Node* n = rows[static_cast<size_t>(row)];
  const RECT label = LabelRect(hwnd, s, n, row);
  // The same centre as in PaintTree; change both together. At level 1 the label starts at 21 and
  // the centre is 10, so x from 5 to 15 hits the button. At level 0 the label starts at 2, which
  // fails the test against kIndent: there is no room for a button.
  const int buttonCentre = label.left - kIndent / 2 - 2;
  if (p.x >= label.left && p.x < label.right) *flags = TVHT_ONITEMLABEL;
  else if (p.x >= label.right) *flags = TVHT_ONITEMRIGHT;
  else if ((Style(hwnd) & TVS_HASBUTTONS) && s->items.HasChildren(n) && label.left > kIndent &&
           std::abs(p.x - buttonCentre) <= 5)
    *flags = TVHT_ONITEMBUTTON;
  else *flags = TVHT_ONITEMINDENT;
  return n;
}

// The button is in neither test, so pressing it never selects, even with full row selection.
bool Selectable(HWND hwnd, UINT flags) {
  if (flags & TVHT_ONITEMLABEL) return true;
  return (Style(hwnd) & TVS_FULLROWSELECT) && (flags & (TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT));
}

// Sets every second pixel, both ends included. Callers pass equal x or equal y values, so one of
// the loops runs once and the result is a line.
void DottedLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF ink) {
  for (int x = x0; x <= x1; x += 2)
    for (int y = y0; y <= y1; y += 2) SetPixel(dc, x, y, ink);
}

void PaintTree(HWND hwnd, HDC dc, TreeState* s) {
  const RECT area = Area(hwnd, s);
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  Fill(dc, area, GetSysColor(COLOR_WINDOW));
  const DWORD style = Style(hwnd);
  const int h = RowHeight(s);
  const auto rows = s->items.Visible();
  const COLORREF lineInk = GetSysColor(COLOR_GRAYTEXT);
  for (int row = s->top; row < static_cast<int>(rows.size()); ++row) {
    const int y = (row - s->top) * h;
    // Stops at the first row wholly below the area, so a row cut by the bottom edge is still
    // drawn.
    if (y >= area.bottom) break;
    Node* n = rows[static_cast<size_t>(row)];
    const RECT label = LabelRect(hwnd, s, n, row);
    const int mid = y + h / 2;
    const bool rooted = s->items.Depth(n) > 0 || (style & TVS_LINESATROOT);
    const int centre = label.left - kIndent / 2 - 2;
    if ((style & TVS_HASLINES) && rooted) {
      DottedLine(dc, centre, mid, label.left - 2, mid, lineInk);
      // The first item of the tree has nothing above it, so its vertical line starts at the
      // middle; an item without a next sibling ends its line there, which makes the corner.
      const bool firstAtRoot = !n->prev && n->parent == s->items.Root();
      DottedLine(dc, centre, firstAtRoot ? mid : y, centre, n->next ? y + h : mid, lineInk);
      // The lines of the ancestors that have siblings below.
      int x = centre - kIndent;
      // Moves one indent left for each ancestor, including those that draw nothing, so each line
      // stays in its own column. Top-level ancestors have a column only with TVS_LINESATROOT.
      for (Node* p = n->parent; p && p != s->items.Root(); p = p->parent, x -= kIndent)
        if (p->next && (p->parent != s->items.Root() || (style & TVS_LINESATROOT)))
          DottedLine(dc, x, y, x, y + h, lineInk);
    }
    if ((style & TVS_HASBUTTONS) && rooted && s->items.HasChildren(n)) {
      const RECT box{centre - 4, mid - 4, centre + 5, mid + 5};
      // Covers the lines already drawn through the button, so it must come after them.
      Fill(dc, box, GetSysColor(COLOR_WINDOW));
      Frame(dc, box, GetSysColor(COLOR_BTNSHADOW));
      Fill(dc, {centre - 2, mid, centre + 3, mid + 1}, GetSysColor(COLOR_WINDOWTEXT));
      // The horizontal bar alone is a minus; this upright one makes it a plus for a collapsed
      // item.
      if (!s->items.Expanded(n)) Fill(dc, {centre, mid - 2, centre + 1, mid + 3}, GetSysColor(COLOR_WINDOWTEXT));
    }
    const bool selected = n == s->caret;
    // Without the focus the selection shows only with TVS_SHOWSELALWAYS, and then in the button
    // face colour with ordinary text.
    const bool highlight = selected && enabled && (s->focused || (style & TVS_SHOWSELALWAYS));
    RECT box = label;
    if (style & TVS_FULLROWSELECT) box = {area.left, label.top, area.right, label.bottom};
    COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    if (highlight) {
      Fill(dc, box, s->focused ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE));
      if (s->focused) ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    Text(dc, s->font, n->text, {label.left + 2, label.top, label.right, label.bottom},
         DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, enabled, ink);
    if (selected && s->focused && enabled) FocusFrame(dc, box);
  }
}

// TVM_GETITEMW: the fields the mask asks, the text cut to the buffer.
BOOL GetItem(TreeState* s, TVITEMW* item) {
  if (!item) return FALSE;
  Node* n = s->items.Find(item->hItem);
  if (!n) return FALSE;
  if (item->mask & TVIF_TEXT) {
    if (item->pszText && item->cchTextMax > 0) {
      // The buffer size counts the terminating zero: with room for 4, "Folder" comes back as
      // "Fol". A missing buffer skips the text, and the call still succeeds.
      const size_t count = std::min(n->text.size(), static_cast<size_t>(item->cchTextMax - 1));
      std::copy_n(n->text.begin(), count, item->pszText);
      item->pszText[count] = 0;
    }
  }
  if (item->mask & TVIF_STATE) item->state = n->state & item->stateMask;
  if (item->mask & TVIF_PARAM) item->lParam = n->param;
  if (item->mask & TVIF_IMAGE) item->iImage = n->image;
  if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = n->selectedImage;
  // A real child outweighs the stored value, which lets a parent announce children before it
  // inserts them.
  if (item->mask & TVIF_CHILDREN) item->cChildren = n->first ? 1 : n->children;
  return TRUE;
}

void TakeFields(Node& n, const TVITEMW& item) {
  // The value -1 is the text callback marker, not a pointer; reading it as a string would fail, so
  // the text stays as it was.
  if ((item.mask & TVIF_TEXT) && item.pszText && item.pszText != reinterpret_cast<LPWSTR>(-1))
    n.text = item.pszText;
  // Only bits in stateMask change: state 0x22 with mask 0x20 and new state 0 becomes 0x02.
  if (item.mask & TVIF_STATE) n.state = (n.state & ~item.stateMask) | (item.state & item.stateMask);
  if (item.mask & TVIF_PARAM) n.param = item.lParam;
  if (item.mask & TVIF_IMAGE) n.image = item.iImage;
  if (item.mask & TVIF_SELECTEDIMAGE) n.selectedImage = item.iSelectedImage;
  if (item.mask & TVIF_CHILDREN) n.children = item.cChildren;
}

// The first switch answers the questions that need no starting item; the second requires one.
Node* NextItem(HWND hwnd, TreeState* s, UINT how, Node* from) {
  switch (how) {
    case TVGN_ROOT: return s->items.Root()->first;
    case TVGN_CARET: return s->caret;
    case TVGN_FIRSTVISIBLE: {
      const auto rows = s->items.Visible();
      return s->top < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(s->top)] : nullptr;
    }
    case TVGN_LASTVISIBLE: {
      const auto rows = s->items.Visible();
      // The last row of the expanded tree, whether or not it is scrolled into view.
      return rows.empty() ? nullptr : rows.back();
    }
    default: break;
  }
  if (!from) return nullptr;
  switch (how) {
    case TVGN_NEXT: return from->next;
    case TVGN_PREVIOUS: return from->prev;
    // The internal root must not leak out, so a top-level item has no parent.
    case TVGN_PARENT: return from->parent == s->items.Root() ? nullptr : from->parent;
    case TVGN_CHILD: return from->first;
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      const auto rows = s->items.Visible();
      const auto at = std::find(rows.begin(), rows.end(), from);
      // An item inside a collapsed branch has no row and so no visible neighbours.
      if (at == rows.end()) return nullptr;
      if (how == TVGN_NEXTVISIBLE) return at + 1 == rows.end() ? nullptr : *(at + 1);
      return at == rows.begin() ? nullptr : *(at - 1);
    }
    default:
      (void)hwnd;
      return nullptr;
  }
}

void Key(HWND hwnd, TreeState* s, UINT vk) {
  NMTVKEYDOWN nm{};
  nm.wVKey = static_cast<WORD>(vk);
  // The parent is told first and may change the tree, so the rows are read only afterwards. Its
  // answer is not used.
  Notify(hwnd, &nm.hdr, TVN_KEYDOWN);
  if (!IsWindow(hwnd)) return;
  const auto rows = s->items.Visible();
  if (rows.empty()) return;
  const int count = static_cast<int>(rows.size());
  const int at = s->caret ? static_cast<int>(std::find(rows.begin(), rows.end(), s->caret) - rows.begin()) : -1;
  auto go = [&](int row) {
    // Clamping lets the cases below pass rows beyond either end; Up on the first row selects that
    // row again.
    SelectNode(hwnd, s, rows[static_cast<size_t>(std::clamp(row, 0, count - 1))], TVC_BYKEYBOARD);
  };
  switch (vk) {
    case VK_UP: go(at < 0 ? 0 : at - 1); break;
    case VK_DOWN: go(at < 0 ? 0 : at + 1); break;
    case VK_HOME: go(0); break;
    case VK_END: go(count - 1); break;
    // A page is one less than the rows shown, so one row stays in common: from row 10 with 6 shown
    // it goes to 5, and VK_NEXT goes to 15.
    case VK_PRIOR: go(at - TreeRows(hwnd, s) + 1); break;
    case VK_NEXT: go(at + TreeRows(hwnd, s) - 1); break;
    case VK_LEFT:
      if (!s->caret) break;
      // Left first closes an open item and only then, on another press, goes to the parent. Right
      // mirrors this: it opens first, then enters the first child.
      if (s->items.Expanded(s->caret) && s->caret->first) Expand(hwnd, s, s->caret, TVE_COLLAPSE, true);
      else if (s->caret->parent != s->items.Root())
        SelectNode(hwnd, s, s->caret->parent, TVC_BYKEYBOARD);
      break;
    case VK_RIGHT:
      if (!s->caret) break;
      if (!s->items.Expanded(s->caret)) Expand(hwnd, s, s->caret, TVE_EXPAND, true);
      else if (s->caret->first) SelectNode(hwnd, s, s->caret->first, TVC_BYKEYBOARD);
      break;
    case 0x6B:  // the keypad's +
      if (s->caret) Expand(hwnd, s, s->caret, TVE_EXPAND, true);
      break;
    case 0x6D:  // the keypad's -
      if (s->caret) Expand(hwnd, s, s->caret, TVE_COLLAPSE, true);
      break;
    default: break;
  }
}

// Takes any row and clamps it, which lets SB_BOTTOM pass a huge number. Nothing is repainted when
// top stays the same.
void ScrollTree(HWND hwnd, TreeState* s, int top) {
  const int total = static_cast<int>(s->items.Visible().size());
  const int next = std::clamp(top, 0, std::max(0, total - TreeRows(hwnd, s)));
  if (next == s->top) return;
  s->top = next;
  TreeChanged(hwnd, s);
}

LRESULT CALLBACK TreeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TreeState* s = StateOf<TreeState>(hwnd);
  // Windows sends some messages before WM_NCCREATE and others can follow the detach; they have no
  // state to work on.
  if (!s && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCCREATE:
      Attach(hwnd, new TreeState());
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_DESTROY:
      // Set before the deletion so that it neither updates the bar nor repaints. The items go here
      // and not in WM_NCDESTROY, so the parent gets each TVN_DELETEITEM while the state is still
      // attached.
      s->destroying = true;
      DeleteItem(hwnd, s, s->items.Root());
      return 0;
    case WM_NCDESTROY:
      s->destroying = true;
      Detach<TreeState>(hwnd);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      // The row height follows the font, so the number of rows that fit changes even when no
      // repaint was asked for.
      UpdateBar(hwnd, s);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SIZE:
      TreeChanged(hwnd, s);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      // Claims the erase as done, since PaintTree fills its whole area itself; erasing first would
      // only flicker.
      return 1;
    case WM_PAINT:
      return PaintControl(hwnd, [&](HDC dc) { PaintTree(hwnd, dc, s); });
    case WM_SETFOCUS: {
      s->focused = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      // A tree that gets the focus with nothing selected selects its first item.
      if (!s->caret && s->items.Root()->first)
        SelectNode(hwnd, s, s->items.Root()->first, TVC_UNKNOWN);
      // Selecting the first item calls the parent, which may have destroyed the window or moved
      // the focus on; NM_SETFOCUS would then be untrue.
      if (!IsWindow(hwnd) || s->setFocusDepth > 0 || GetFocus() != hwnd) return 0;
      // A parent that moves the focus away and back inside NM_SETFOCUS gets it once.
      ++s->setFocusDepth;
      NMHDR nm{};
      Notify(hwnd, &nm, NM_SETFOCUS);
      // The counter lives in the state, which is gone if the parent destroyed the window.
      if (IsWindow(hwnd)) --s->setFocusDepth;
      return 0;
    }
    case WM_KILLFOCUS: {
      s->focused = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      NMHDR nm{};
      Notify(hwnd, &nm, NM_KILLFOCUS);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      // Taking the focus may select the first item and scroll, so the hit test comes after it and
      // uses the rows as they are now.
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (!IsWindow(hwnd)) return 0;
      UINT flags;
      Node* n = TreeHitTest(hwnd, s, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &flags);
      // A button toggles at once on the press and takes no capture, so the release has no pressed
      // item to select.
      if (message == WM_LBUTTONDOWN && n && (flags & TVHT_ONITEMBUTTON)) {
        Expand(hwnd, s, n, TVE_TOGGLE, true);
        return 0;
      }
      // Only remembered here; the selection moves on release. A right press is remembered too, but
      // its release only notifies.
      s->pressed = n && Selectable(hwnd, flags) ? n : nullptr;
      SetCapture(hwnd);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      // Taken out before ReleaseCapture, whose WM_CAPTURECHANGED clears s->pressed.
      Node* pressed = std::exchange(s->pressed, nullptr);
      if (GetCapture() == hwnd) ReleaseCapture();
      NMHDR nm{};
      // NM_CLICK comes before the selection moves; a nonzero answer keeps it where it is.
      if (Notify(hwnd, &nm, message == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK)) return 0;
      if (!IsWindow(hwnd) || message != WM_LBUTTONUP || !pressed || !s->items.Find(tree::Items::Handle(pressed)))
        return 0;
      UINT flags;
      // The release must hit the same item as the press, so dragging off an item cancels the
      // click.
      if (TreeHitTest(hwnd, s, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &flags) == pressed &&
          Selectable(hwnd, flags))
        SelectNode(hwnd, s, pressed, TVC_BYMOUSE);
      return 0;
    }
    // This message replaces the second button down, so nothing is pressed when the button goes up:
    // that release sends NM_CLICK again but selects nothing.
    case WM_LBUTTONDBLCLK: {
      NMHDR nm{};
      if (Notify(hwnd, &nm, NM_DBLCLK) || !IsWindow(hwnd)) return 0;
      UINT flags;
      Node* n = TreeHitTest(hwnd, s, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &flags);
      if (n && Selectable(hwnd, flags)) Expand(hwnd, s, n, TVE_TOGGLE, true);
      return 0;
    }
    case WM_CAPTURECHANGED:
      s->pressed = nullptr;
      return 0;
    case WM_KEYDOWN:
      Key(hwnd, s, static_cast<UINT>(wParam));
      return 0;
    case WM_VSCROLL: {
      const int rows = TreeRows(hwnd, s);
      switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollTree(hwnd, s, s->top - 1); break;
        case SB_LINEDOWN: ScrollTree(hwnd, s, s->top + 1); break;
        case SB_PAGEUP: ScrollTree(hwnd, s, s->top - rows); break;
        case SB_PAGEDOWN: ScrollTree(hwnd, s, s->top + rows); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollTree(hwnd, s, static_cast<short>(HIWORD(wParam))); break;
        case SB_TOP: ScrollTree(hwnd, s, 0); break;
        case SB_BOTTOM: ScrollTree(hwnd, s, 1 << 30); break;
        default: break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      // One wheel notch is 120 and moves three rows; turning away from the user is positive and
      // lowers top, so -240 adds 6.
      ScrollTree(hwnd, s, s->top - static_cast<short>(HIWORD(wParam)) / 120 * 3);
      return 0;
    case TVM_INSERTITEMW: {
      const auto* insert = reinterpret_cast<const TVINSERTSTRUCTW*>(lParam);
      if (!insert) return 0;
      Node* parent = s->items.Find(insert->hParent, true);
      if (!parent) return 0;
      Node fields;
      TakeFields(fields, insert->item);
      // A new item cannot arrive selected, since the selected state belongs to the caret alone.
      fields.state &= ~static_cast<UINT>(TVIS_SELECTED);
      Node* n = s->items.Insert(parent, insert->hInsertAfter, std::move(fields));
      TreeChanged(hwnd, s);
      return reinterpret_cast<LRESULT>(tree::Items::Handle(n));
    }
    case TVM_DELETEITEM: {
      // A parent that deletes from inside TVN_DELETEITEM is refused: the walk is under way.
      Node* n = s->deleting ? nullptr : s->items.Find(reinterpret_cast<HTREEITEM>(lParam), true);
      if (!n) return FALSE;
      DeleteItem(hwnd, s, n);
      return TRUE;
    }
    case TVM_GETCOUNT:
      return static_cast<LRESULT>(s->items.Count());
    case TVM_GETVISIBLECOUNT:
      return TreeRows(hwnd, s);
    case TVM_GETNEXTITEM: {
      Node* from = s->items.Find(reinterpret_cast<HTREEITEM>(lParam));
      // An unknown handle is refused, except for the four questions that take no starting item.
      if (!from && lParam && reinterpret_cast<HTREEITEM>(lParam) != TVI_ROOT &&
          wParam != TVGN_ROOT && wParam != TVGN_CARET && wParam != TVGN_FIRSTVISIBLE &&
          wParam != TVGN_LASTVISIBLE)
        return 0;
      // With no item given, the children of the internal root are meant, so the answer is the
      // first top-level item.
      if (!from && wParam == TVGN_CHILD) from = s->items.Root();
      return reinterpret_cast<LRESULT>(tree::Items::Handle(NextItem(hwnd, s, static_cast<UINT>(wParam), from)));
    }
    case TVM_SELECTITEM: {
      Node* n = s->items.Find(reinterpret_cast<HTREEITEM>(lParam));
      // A null handle clears the selection, while a handle that no longer names an item is an
      // error.
      if (lParam && !n) return FALSE;
      switch (wParam & 0xFF) {
        case TVGN_CARET: return SelectNode(hwnd, s, n, TVC_UNKNOWN);
        case TVGN_FIRSTVISIBLE:
          if (!n) return FALSE;
          EnsureNodeVisible(hwnd, s, n);
          {
            const auto rows = s->items.Visible();
            // EnsureNodeVisible has opened the ancestors, so the item has a row; this brings it to
            // the top, or as near as the end of the list allows.
            ScrollTree(hwnd, s,
                       static_cast<int>(std::find(rows.begin(), rows.end(), n) - rows.begin()));
          }
          return TRUE;
        case TVGN_DROPHILITE:
          return TRUE;
        default:
          return FALSE;
      }
    }
    case TVM_ENSUREVISIBLE: {
      Node* n = s->items.Find(reinterpret_cast<HTREEITEM>(lParam));
      if (!n) return FALSE;
      EnsureNodeVisible(hwnd, s, n);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TVM_EXPAND:
      // Passing false leaves out the expanding notifications, but a caret moved out of a collapsed
      // branch still sends the selection ones.
      return Expand(hwnd, s, s->items.Find(reinterpret_cast<HTREEITEM>(lParam)), static_cast<UINT>(wParam), false);
    case TVM_GETITEMW:
      return GetItem(s, reinterpret_cast<TVITEMW*>(lParam));
    case TVM_GETITEMSTATE: {
      const Node* n = s->items.Find(reinterpret_cast<HTREEITEM>(wParam));
      return n ? static_cast<LRESULT>(n->state & static_cast<UINT>(lParam)) : 0;
    }
    case TVM_SETITEMW: {
      const auto* item = reinterpret_cast<const TVITEMW*>(lParam);
      Node* n = item ? s->items.Find(item->hItem) : nullptr;
      if (!n) return FALSE;
      // Works on a copy because the caller's structure is const and the mask has to be narrowed.
      TVITEMW fields = *item;
      // The selected state follows the caret; TVM_SELECTITEM moves it.
      fields.stateMask &= ~static_cast<UINT>(TVIS_SELECTED);
      TakeFields(*n, fields);
      TreeChanged(hwnd, s);
      return TRUE;
    }
    case TVM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect) return FALSE;
      HTREEITEM handle;
      std::memcpy(&handle, rect, sizeof(handle));  // the item comes in the RECT's place
      Node* n = s->items.Find(handle);
      if (!n) return FALSE;
      const auto rows = s->items.Visible();
      const auto at = std::find(rows.begin(), rows.end(), n);
      // An item inside a collapsed branch has no rectangle. One that is only scrolled away has a
      // rectangle outside the client.
      if (at == rows.end()) return FALSE;
      const RECT label = LabelRect(hwnd, s, n, static_cast<int>(at - rows.begin()));
      *rect = wParam ? label : RECT{Area(hwnd, s).left, label.top, Area(hwnd, s).right, label.bottom};
      return TRUE;
    }
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
      if (!info) return 0;
      info->hItem = tree::Items::Handle(TreeHitTest(hwnd, s, info->pt, &info->flags));
      return reinterpret_cast<LRESULT>(info->hItem);
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void RegisterTreeView() {
  // Without CS_DBLCLKS the window would never receive WM_LBUTTONDBLCLK, and a double click would
  // arrive as two plain presses.
  RegisterControlClass(WC_TREEVIEWW, TreeProc, CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW), -1);
}

const ClassRegistrar kTreeViewRegistrar(&RegisterTreeView);

}  // namespace
}  // namespace winplat::controls
