// The list view, header and tree view classes.
#include <afxcmn.h>

#include <vector>

#include "state.h"

// Turns method calls on list view, header and tree view objects into the controls' window
// messages. Methods that carry item data fill a zeroed structure, set the fields the message reads
// and send it. Text pointers lose their const only because the same structures serve reading and
// writing. A walk over the selected rows uses a POSITION that carries a row number, not an
// address.
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

int CListCtrl::InsertColumn(int column, LPCWSTR heading, int format, int width, int subItem) {
  LVCOLUMNW info{};
  info.mask = LVCF_FMT | LVCF_TEXT;
  info.fmt = format;
  info.pszText = const_cast<LPWSTR>(heading);
  // A width or subItem of -1 means "not given": its mask bit stays off, and the control ignores
  // the field.
  if (width != -1) {
    info.mask |= LVCF_WIDTH;
    info.cx = width;
  }
  if (subItem != -1) {
    info.mask |= LVCF_SUBITEM;
    info.iSubItem = subItem;
  }
  return InsertColumn(column, &info);
}

int CListCtrl::InsertItem(int index, LPCWSTR text) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.pszText = const_cast<LPWSTR>(text);
  return InsertItem(&item);
}

// LVM_SETITEMTEXTW takes the row from wParam and reads only iSubItem and pszText, so neither iItem
// nor a mask is set.
BOOL CListCtrl::SetItemText(int index, int subItem, LPCWSTR text) {
  LVITEMW item{};
  item.iSubItem = subItem;
  item.pszText = const_cast<LPWSTR>(text);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(index),
                                       reinterpret_cast<LPARAM>(&item)));
}

CString CListCtrl::GetItemText(int index, int subItem) const {
  // Grows the buffer until the text fits with room to spare.
  for (int size = 256;; size *= 4) {
    std::vector<WCHAR> buffer(static_cast<size_t>(size));
    LVITEMW item{};
    item.iSubItem = subItem;
    item.pszText = buffer.data();
    item.cchTextMax = size;
    const auto n = static_cast<int>(SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(index),
                                                reinterpret_cast<LPARAM>(&item)));
    // A count of size - 1 may mean cut text, so only a smaller one ends the search early. A text
    // of 300 characters fills the first buffer with 255, then fits in 1024. At 1 << 20 the loop
    // stops and returns what it has, which bounds the memory used.
    if (n < size - 1 || size >= (1 << 20)) return CString(buffer.data(), n > 0 ? n : 0);
  }
}

// The POSITION is the row plus one, so row 0 differs from the null that means "none": row 3 gives
// 4, and a result of -1 gives null.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  const int first = GetNextItem(-1, LVNI_SELECTED);
  return reinterpret_cast<POSITION>(static_cast<INT_PTR>(first + 1));
}

// Returns the row that position carries and moves position to the next selected one. With rows 3
// and 7 selected, 4 returns 3 and becomes 8; 8 returns 7 and becomes null, which ends the caller's
// loop.
int CListCtrl::GetNextSelectedItem(POSITION& position) const {
  const auto index = static_cast<int>(reinterpret_cast<INT_PTR>(position)) - 1;
  const int next = GetNextItem(index, LVNI_SELECTED);
  position = reinterpret_cast<POSITION>(static_cast<INT_PTR>(next + 1));
  return index;
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  LVITEMW item{};
  // Only the bits set in mask change; the other state bits of the row keep their values.
  item.state = state;
  item.stateMask = mask;
  return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index),
                                       reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::GetItemRect(int index, LPRECT rect, UINT code) const {
  // LVM_GETITEMRECT reads the wanted part of the item from rect->left, so it must be set before
  // the call, which then overwrites it with the result.
  rect->left = static_cast<LONG>(code);
  return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index),
                                       reinterpret_cast<LPARAM>(rect)));
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
  HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
  if (!header) return nullptr;
  return static_cast<CHeaderCtrl*>(mfc::TempWindowOf(
      header, RUNTIME_CLASS(CHeaderCtrl), [] { return static_cast<CWnd*>(new CHeaderCtrl); }));
}

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR text, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<LPWSTR>(text);
  return InsertItem(&insert);
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
  std::vector<WCHAR> buffer(1024);
  TVITEMW info{};
  info.mask = TVIF_TEXT | TVIF_HANDLE;
  info.hItem = item;
  info.pszText = buffer.data();
  // The size includes the terminating null, so text beyond 1023 characters is cut.
  info.cchTextMax = static_cast<int>(buffer.size());
  if (!SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&info))) return CString();
  // Reads through info.pszText, not buffer, because the control may point it at text of its own
  // instead of copying.
  return CString(info.pszText);
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  TVITEMW info{};
  info.mask = TVIF_PARAM | TVIF_HANDLE;
  info.hItem = item;
  info.lParam = static_cast<LPARAM>(data);
  return static_cast<BOOL>(SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&info)));
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEMW info{};
  info.mask = TVIF_PARAM | TVIF_HANDLE;
  info.hItem = item;
  // A failed query gives 0, which a caller cannot tell from stored data of 0.
  if (!SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&info))) return 0;
  return static_cast<DWORD_PTR>(info.lParam);
}
