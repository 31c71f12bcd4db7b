// The in-place editors of the editable list: opening on a click, committing, following the
// edited cell when the list scrolls.
#include <algorithm>
#include <utility>

#include "editable_list_ctrl.h"

namespace {

// Rows of the combo box's dropped list beyond which it scrolls.
constexpr int kDroppedRows = 10;

}  // namespace

CWnd* CEditAbleListCtrl::GetEditorWindow() const {
  if (edit_) return edit_.get();
  return combo_.get();
}

CRect CEditAbleListCtrl::EditedCellRect() const {
  CRect first, edited;
  GetItemRect(0, &first, LVIR_BOUNDS);
  GetItemRect(edited_row_, &edited, LVIR_BOUNDS);
  const int rowHeight = edited.Height();
  int left = first.left;
  for (int column = 0; column < edited_column_; ++column) left += GetColumnWidth(column);
  const int top = first.top + edited_row_ * rowHeight;
  return CRect(left, top, left + GetColumnWidth(edited_column_), top + rowHeight);
}

void CEditAbleListCtrl::DiscardEditBox() {
  // Taken out first: destroying the focused editor may move the focus to the list.
  std::unique_ptr<CEdit> edit = std::move(edit_);
  if (edit && edit->m_hWnd) edit->DestroyWindow();
}

void CEditAbleListCtrl::DiscardComboBox() {
  std::unique_ptr<CComboBox> combo = std::move(combo_);
  if (combo && combo->m_hWnd) combo->DestroyWindow();
}

void CEditAbleListCtrl::OpenEditBox(const CRect& cell, const CString& text) {
  auto edit = std::make_unique<CEdit>();
  if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL, cell, this,
                    kEditBoxId))
    return;
  edit->SetFont(GetFont(), FALSE);
  edit->SetWindowText(text);
  edit->SetSel(0, -1);  // all of it, the caret scrolled into view
  edit->ShowWindow(SW_SHOW);
  edit_ = std::move(edit);
  DiscardComboBox();
  edit_->SetFocus();
}

void CEditAbleListCtrl::OpenComboBox(const CRect& cell, const CString& text) {
  auto combo = std::make_unique<CComboBox>();
  // The field lies over the cell; the height given adds the dropped list's rows below it.
  CRect area = cell;
  area.bottom +=
      cell.Height() * (std::min<int>(static_cast<int>(options_.size()), kDroppedRows) + 1);
  if (!combo->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_DROPDOWN, area, this,
                     kComboBoxId))
    return;
  combo->SetFont(GetFont(), FALSE);
  for (const CString& option : options_) combo->AddString(option);
  // The equal entry, ignoring case, over the whole list; none when no entry is equal.
  combo->SetCurSel(combo->FindStringExact(-1, text));
  combo->ShowWindow(SW_SHOW);
  combo_ = std::move(combo);
  DiscardEditBox();
  combo_->SetFocus();
}

void CEditAbleListCtrl::OnNMClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (!column_flags_ || !row_flags_) return;
  const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
  const int row = click->iItem;
  const int column = click->iSubItem;
  if (row < 0 || row >= GetItemCount()) return;
  if (!IsColumnEditable(column) || !IsRowEditable(row)) return;
  edited_column_ = column;
  // The first click on a row selects it; a further click on the same row opens the editor.
  if (row != edited_row_) {
    edited_row_ = row;
    return;
  }
  const CRect cell = EditedCellRect();
  if (editor_kind_ == EditBoxEditor) DiscardEditBox();
  if (editor_kind_ == ComboBoxEditor) DiscardComboBox();
  const CString text = GetItemText(row, column);
  if (editor_kind_ == EditBoxEditor) {
    OpenEditBox(cell, text);
  } else if (editor_kind_ == ComboBoxEditor && !options_.empty()) {
    OpenComboBox(cell, text);
  }
}

void CEditAbleListCtrl::EndEdit() {
  if (std::unique_ptr<CEdit> edit = std::move(edit_)) {
    CString text;
    edit->GetWindowText(text);
    SetItemText(edited_row_, edited_column_, text);
    if (edit->m_hWnd) edit->DestroyWindow();
  }
  if (std::unique_ptr<CComboBox> combo = std::move(combo_)) {
    const int chosen = combo->GetCurSel();
    if (chosen >= 0) {
      CString text;
      combo->GetLBText(chosen, text);
      SetItemText(edited_row_, edited_column_, text);
    }
    if (combo->m_hWnd) combo->DestroyWindow();
  }
}

void CEditAbleListCtrl::OnNMSetfocus(NMHDR*, LRESULT* result) {
  EndEdit();
  *result = 0;
}

void CEditAbleListCtrl::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  CListCtrl::OnHScroll(code, position, bar);
}

void CEditAbleListCtrl::OnVScroll(UINT code, UINT position, CScrollBar* bar) {
  CListCtrl::OnVScroll(code, position, bar);
  CWnd* editor = GetEditorWindow();
  if (!editor) return;
  // Over its cell while the row shows between the header and the bottom edge, else hidden.
  CRect label, client, header;
  GetItemRect(edited_row_, &label, LVIR_LABEL);
  GetClientRect(&client);
  int headerBottom = 0;
  if (CHeaderCtrl* headerCtrl = GetHeaderCtrl()) {
    headerCtrl->GetWindowRect(&header);
    ScreenToClient(&header);
    headerBottom = header.bottom;
  }
  const bool inView = label.top > 0 && label.top >= headerBottom && label.bottom <= client.bottom;
  if (!inView) {
    editor->ShowWindow(SW_HIDE);
    return;
  }
  const CRect cell = EditedCellRect();
  editor->SetWindowPos(nullptr, cell.left, cell.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  editor->ShowWindow(SW_SHOW);
}
