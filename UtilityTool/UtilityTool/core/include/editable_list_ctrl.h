// The sub-item list of the utility's main dialog: a report-style list whose owner marks the
// rows whose value (column 1) may be edited in place, and the editor (an edit box or a combo
// box of option texts) that the next edit of such a cell gets. The control keeps no values:
// the owner reads the cell texts back. Used on the dialog's thread only.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <memory>
#include <optional>
#include <vector>

class CEditAbleListCtrl : public CListCtrl {
  DECLARE_DYNAMIC(CEditAbleListCtrl)

 public:
  enum EditorKind : int {
    EditBoxEditor = 0,
    ComboBoxEditor = 1,
  };
  static constexpr UINT kEditBoxId = 2000;
  static constexpr UINT kComboBoxId = 2001;

  CEditAbleListCtrl();
  ~CEditAbleListCtrl() override;

  // Sets the editor kind; kind 1 replaces the option texts with a copy of `texts` (count
  // entries; none when texts is null), kind 0 leaves them as they are.
  void SetEditOptions(int kind, const WCHAR* const* texts, UINT count);
  // Marks row `row` editable (flag nonzero) or not, and column 1 editable. The flags are made
  // on first use for the header's columns and the list's rows as they are then, all 0; a row
  // outside those rows is ignored.
  void SetItemEditable(int row, int flag);
  // Drops the column and row flags and the option texts; an open editor and the edited cell
  // stay. Returns 1.
  int ResetEditState();
  // Writes an open editor's text (the combo box's chosen entry; a text typed without choosing
  // is dropped) into the edited cell and closes it. The edited cell stays.
  void EndEdit();

  BOOL DestroyWindow() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  int GetEditorKind() const { return editor_kind_; }
  // 0 for a row or column without a flag (also while the flags do not exist).
  int IsRowEditable(int row) const;
  int IsColumnEditable(int column) const;
  bool HasEditFlags() const { return row_flags_.has_value() || column_flags_.has_value(); }
  // The rows and columns the flags were made for; 0 while they do not exist.
  int GetRowFlagCount() const { return row_flags_ ? static_cast<int>(row_flags_->size()) : 0; }
  int GetColumnFlagCount() const {
    return column_flags_ ? static_cast<int>(column_flags_->size()) : 0;
  }
  UINT GetOptionCount() const { return static_cast<UINT>(options_.size()); }
  const CString& GetOptionText(UINT index) const { return options_[index]; }
  int GetEditedRow() const { return edited_row_; }
  int GetEditedColumn() const { return edited_column_; }
  bool IsEditorOpen() const { return edit_ != nullptr || combo_ != nullptr; }
  // The open editor's window; null when none is open.
  CWnd* GetEditorWindow() const;

 protected:
  afx_msg void OnNMClick(NMHDR* header, LRESULT* result);
  afx_msg void OnNMSetfocus(NMHDR* header, LRESULT* result);
  afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg void OnLvnDeleteallitems(NMHDR* header, LRESULT* result);
  afx_msg void OnLvnInsertitem(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void FreeFlags();
  // The edited cell's rectangle in the list's client area, from row 0's bounds.
  CRect EditedCellRect() const;
  void OpenEditBox(const CRect& cell, const CString& text);
  void OpenComboBox(const CRect& cell, const CString& text);
  // Close an editor without writing its text.
  void DiscardEditBox();
  void DiscardComboBox();

  int editor_kind_ = EditBoxEditor;
  std::unique_ptr<CEdit> edit_;
  std::unique_ptr<CComboBox> combo_;
  // One flag per header column and per list row; none while they do not exist.
  std::optional<std::vector<int>> column_flags_;
  std::optional<std::vector<int>> row_flags_;
  std::vector<CString> options_;
  int edited_row_ = -1;
  int edited_column_ = -1;
};
