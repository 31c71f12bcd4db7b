/*
 * Keeps the editing state of a list whose value cells can be edited in place: which editor to use,
 * the choices of the combo box, and one flag per row and column. The flags do not exist until
 * SetItemEditable is first called, and deleting all items drops them again, so the rows must be
 * inserted before they are marked.
 */
#include "editable_list_ctrl.h"

#include <algorithm>

namespace {

// Missing flags and an index out of range both read as 0, not editable.
int FlagAt(const std::optional<std::vector<int>>& flags, int index) {
  return flags && index >= 0 && static_cast<size_t>(index) < flags->size()
             ? (*flags)[static_cast<size_t>(index)]
             : 0;
}

}  // namespace

IMPLEMENT_DYNAMIC(CEditAbleListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CEditAbleListCtrl, CListCtrl)
  ON_NOTIFY_REFLECT(NM_CLICK, &CEditAbleListCtrl::OnNMClick)
  ON_NOTIFY_REFLECT(NM_SETFOCUS, &CEditAbleListCtrl::OnNMSetfocus)
  ON_NOTIFY_REFLECT(LVN_DELETEALLITEMS, &CEditAbleListCtrl::OnLvnDeleteallitems)
  ON_NOTIFY_REFLECT(LVN_INSERTITEM, &CEditAbleListCtrl::OnLvnInsertitem)
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

CEditAbleListCtrl::CEditAbleListCtrl() = default;

CEditAbleListCtrl::~CEditAbleListCtrl() = default;

// The texts are copied into options_. For any other editor kind the earlier options stay.
void CEditAbleListCtrl::SetEditOptions(int kind, const WCHAR* const* texts, UINT count) {
  editor_kind_ = kind;
  if (kind != ComboBoxEditor) return;
  options_.clear();
  if (!texts) return;
  options_.reserve(count);
  for (UINT i = 0; i < count; ++i) options_.emplace_back(texts[i]);
}

void CEditAbleListCtrl::SetItemEditable(int row, int flag) {
  if (!column_flags_) {
    const CHeaderCtrl* header = GetHeaderCtrl();
    column_flags_.emplace(static_cast<size_t>(std::max(header ? header->GetItemCount() : 0, 0)), 0);
  }
  // Sized once, from the rows present now. Flags for rows added later are ignored until the flags
  // are freed and built anew.
  if (!row_flags_) row_flags_.emplace(static_cast<size_t>(std::max(GetItemCount(), 0)), 0);
  // The value column is the one editable column; the Item, Units and Attribute columns never are.
  if (column_flags_->size() > 1) (*column_flags_)[1] = 1;
  if (row >= 0 && static_cast<size_t>(row) < row_flags_->size())
    (*row_flags_)[static_cast<size_t>(row)] = flag;
}

// The editor kind and an open editor are left as they are.
int CEditAbleListCtrl::ResetEditState() {
  FreeFlags();
  options_.clear();
  return 1;
}

int CEditAbleListCtrl::IsRowEditable(int row) const {
  return FlagAt(row_flags_, row);
}

int CEditAbleListCtrl::IsColumnEditable(int column) const {
  return FlagAt(column_flags_, column);
}

BOOL CEditAbleListCtrl::DestroyWindow() {
  FreeFlags();
  options_.clear();
  return CWnd::DestroyWindow();
}

BOOL CEditAbleListCtrl::PreTranslateMessage(MSG* msg) {
  return CWnd::PreTranslateMessage(msg);
}

void CEditAbleListCtrl::OnLvnDeleteallitems(NMHDR*, LRESULT* result) {
  // The list still reports each deleted item (result 0).
  FreeFlags();
  *result = 0;
}

void CEditAbleListCtrl::OnLvnInsertitem(NMHDR*, LRESULT* result) {
  *result = 0;
}

void CEditAbleListCtrl::FreeFlags() {
  column_flags_.reset();
  row_flags_.reset();
}
