// The main-item tree and the sub-item list of the main dialog.
#include <string>

#include "item_value_show.h"
#include "resource.h"
#include "utility_dialog.h"
#include "utility_read.h"
#include <wide_string.h>

namespace {

// List rows per card type in the introduction lookup: list row 7 is row 1 of card type 2, both
// counted from 0.
constexpr int kCardTypeTemplateRows = 3;

// The search resumes behind the inserted text, so a replacement that contains the token itself is
// not expanded again.
void ReplaceAll(WideString& text, const WideString& token, const WideString& with) {
  for (size_t at = text.find(token); at != WideString::npos;
       at = text.find(token, at + with.size()))
    text.replace(at, token.size(), with);
}

WideString Decimal(int value) {
  std::string digits = std::to_string(value);
  return WideString(digits.begin(), digits.end());
}

}  // namespace

// Keeps treeItems_ parallel to the catalogue's main items, so a tree handle can be turned back
// into a main item index. An item without a text gets no node and keeps a null handle.
void CV820UtilityToolDlg::FillMainItemTree(bool serviceModeLayout) {
  UtilityDialogState& s = *state_;
  if (tree_.GetCount() > 0) tree_.DeleteAllItems();
  const std::vector<int64_t>& mainItems = s.catalogue.MainItems;
  treeItems_.assign(mainItems.size(), nullptr);
  for (size_t i = 0; i < mainItems.size(); ++i) {
    const WideString* text = s.texts.Find(static_cast<int32_t>(mainItems[i]));
    if (!text) continue;
    HTREEITEM parent = TVI_ROOT;
    if (mainItems[i] == kCardTypeConfig && i >= 1) parent = treeItems_[i - 1];
    if (serviceModeLayout && mainItems[i] == kFrontPosSet && i >= 1) parent = treeItems_[i - 1];
    // Front and back position share a parent when they follow it in order: with the parent at
    // index 4, front at 5 looks back one and back at 6 looks back two.
    if (serviceModeLayout && mainItems[i] == kBackPosSet && i >= 2) parent = treeItems_[i - 2];
    // A parent that was itself skipped has a null handle; the item then goes to the root.
    treeItems_[i] = tree_.InsertItem(text->c_str(), parent ? parent : TVI_ROOT, TVI_LAST);
  }
}

// Giving the list the focus ends an edit in it; the tree then takes the focus back, which
// notifies NM_SETFOCUS again: that nested step does nothing.
void CV820UtilityToolDlg::FocusStep() {
  if (focusStepRunning_) return;
  focusStepRunning_ = true;
  if (list_) list_->SetFocus();
  tree_.SetFocus();
  focusStepRunning_ = false;
}

void CV820UtilityToolDlg::OnNMSetfocusMainItemTree(NMHDR*, LRESULT* result) {
  FocusStep();
  *result = 0;
}

void CV820UtilityToolDlg::OnTvnSelchangedMainItemTree(NMHDR* header, LRESULT* result) {
  *result = 0;
  FocusStep();
  UtilityDialogState& s = *state_;
  const auto* change = reinterpret_cast<const NMTREEVIEW*>(header);
  // Acts only on an item that becomes selected, and not while RebuildForMode has DialogReady at 0,
  // when the tree and tables are being replaced.
  if (!(change->itemNew.state & TVIS_SELECTED) || (change->itemOld.state & TVIS_SELECTED) ||
      !s.DialogReady)
    return;
  int index = -1;
  for (size_t i = 0; i < treeItems_.size(); ++i)
    if (treeItems_[i] && treeItems_[i] == change->itemNew.hItem) index = static_cast<int>(i);
  if (index < 0) return;
  s.CurrentMainItem = index;
  // Reset before the worker starts, so a signal left from before this selection does not stand for
  // the new read.
  ResetEvent(s.ReadDoneEvent.Get());
  list_->ResetEditState();
  // The list shows what the model holds now, without waiting for the read started below.
  FillSubItemList(index);
  SetDlgItemText(IDC_INTRODUCTION, TEXT(""));
  if (!s.PrintJobActive && !s.configImported) StartWorker(state_, &ReadParametersThread);
}

void CV820UtilityToolDlg::OnBnClickedRead() {
  // Taking the focus ends an open edit before the read begins.
  list_->SetFocus();
  ClearImportedConfig();
  StartWorker(state_, &ReadParametersThread);
}

LRESULT CV820UtilityToolDlg::OnRefillSubItems(WPARAM, LPARAM) {
  if (!list_) return 0;
  return FillSubItemList(state_->CurrentMainItem);
}

// Filters the item's rows, builds display entries in its cache, copies those into the list control
// and marks which rows can be edited. Returns 0 when the item has no row table or the list refuses
// an entry, and 1 otherwise, even if nothing was built.
int CV820UtilityToolDlg::FillSubItemList(int index) {
  UtilityDialogState& s = *state_;
  list_->DeleteAllItems();
  auto table = s.catalogue.MainItemRows.find(index);
  if (table == s.catalogue.MainItemRows.end()) return 0;
  const std::vector<ItemRow>& rows = table->second;
  const uint64_t hidden = s.transfer.HiddenGroupMask;
  std::vector<ItemRow> listed;
  // One shared bit hides a row: GroupMask 0x4 against a hidden mask of 0x6 leaves 0x4, so the row
  // is dropped. A row with mask 0 is always listed.
  for (const ItemRow& row : rows)
    if (!(row.GroupMask & hidden)) listed.push_back(row);
  {
    // ListedRows is what the edit and selection handlers use to match list positions to rows. The
    // lock must be released before MarkEditableRows, which takes the same non-recursive mutex.
    std::lock_guard<std::mutex> hold(s.listedLock);
    s.ListedRows = listed;
  }
  ItemDisplayCache& cache = s.caches[index];
  // With at least one row hidden, the cache starts empty, so entries from a fuller list cannot
  // remain.
  if (listed.size() < rows.size()) cache.clear();

  const ItemShowContext context{s.model, s.texts, s.ParametersValid != 0};
  int built = 0;
  switch (s.catalogue.MainItems[static_cast<size_t>(index)]) {
    case kCardTypeConfig:
      built = ShowCardTypeConfig(context, listed.data(), listed.size(), cache);
      break;
    case kCleanRecord:
      built = FillCleanRecordEntries(context, rows.data(), rows.size(), hidden, cache);
      break;
    case kCleanPeriod:
      built = FillCleanPeriodEntries(context, rows.data(), rows.size(), hidden, cache);
      break;
    default:
      built = ShowItemRows(context, listed.data(), listed.size(), cache);
      break;
  }
  // These widths serve as minimums for the autosizing at the end.
  for (int column : {2, 3}) list_->SetColumnWidth(column, 60);
  for (int column : {0, 1}) list_->SetColumnWidth(column, 100);
  if (!built) return 1;

  int listRow = 0;
  for (const ItemDisplayEntry& entry : cache) {
    // Entries without a name are skipped and listRow does not advance, so the list has no gaps.
    // InsertItem must return the requested position, or the texts below would go to another row.
    if (entry.name.empty()) continue;
    if (list_->InsertItem(listRow, entry.name.c_str()) != listRow) return 0;
    if (!list_->SetItemText(listRow, 1, entry.status.c_str()) ||
        !list_->SetItemText(listRow, 2, entry.units.c_str()) ||
        !list_->SetItemText(listRow, 3, entry.attribute.c_str()))
      return 0;
    ++listRow;
  }
  for (int column = 0; column < 4; ++column) {
    const int width = list_->GetColumnWidth(column);
    // Autosizing may only widen a column: a result of 70 against a minimum of 100 is put back to
    // 100, while 140 stays.
    list_->SetColumnWidth(column, LVSCW_AUTOSIZE);
    if (list_->GetColumnWidth(column) < width) list_->SetColumnWidth(column, width);
  }
  MarkEditableRows(index);
  return 1;
}

// Matches list rows to ListedRows by position, so it must run after the list has been filled for
// the same item.
int CV820UtilityToolDlg::MarkEditableRows(int index) {
  UtilityDialogState& s = *state_;
  const int count = list_->GetItemCount();
  std::vector<ItemRow> listed;
  {
    std::lock_guard<std::mutex> hold(s.listedLock);
    listed = s.ListedRows;
  }
  if (s.catalogue.MainItems[static_cast<size_t>(index)] == kCardTypeConfig) {
    const int perCardType = static_cast<int>(listed.size());
    // The perCardType test also prevents a division by zero when every row is hidden.
    for (int n = 0; n < count && perCardType > 0; ++n) {
      const int cardType = n / perCardType;
      const ItemRow& row = listed[static_cast<size_t>(n % perCardType)];
      // The first three card types stay read-only. With three rows each, list rows 0 to 8 are
      // locked, and row 10 is row 1 of card type 3, editable if its attribute ranks above
      // ReadOnly.
      list_->SetItemEditable(n, cardType >= 3 && row.Attribute > ReadOnly);
    }
    return 1;
  }
  for (int n = 0; n < count; ++n) {
    // A list row beyond the end of the listed rows cannot be edited.
    const bool editable = static_cast<size_t>(n) < listed.size() &&
                          listed[static_cast<size_t>(n)].Attribute > ReadOnly;
    list_->SetItemEditable(n, editable);
  }
  return 1;
}

// Shows the name and introduction of the selected row and, for rows that may be edited, prepares
// the matching editor. A change without a new state, or one with no usable row, clears the
// introduction.
void CV820UtilityToolDlg::OnLvnItemchangedSubItemList(NMHDR* header, LRESULT* result) {
  *result = 0;
  UtilityDialogState& s = *state_;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  if (change->uNewState == 0) {
    SetDlgItemText(IDC_INTRODUCTION, TEXT(""));
    return;
  }
  const HTREEITEM selected = tree_.GetSelectedItem();
  int index = -1;
  for (size_t i = 0; i < treeItems_.size(); ++i)
    if (selected && treeItems_[i] == selected) index = static_cast<int>(i);
  auto table = index < 0 ? s.catalogue.MainItemRows.end() : s.catalogue.MainItemRows.find(index);
  if (table == s.catalogue.MainItemRows.end() || table->second.empty() || change->iItem < 0) {
    SetDlgItemText(IDC_INTRODUCTION, TEXT(""));
    return;
  }
  const std::vector<ItemRow>& rows = table->second;
  const int n = change->iItem;
  WideString name, intro;
  switch (s.catalogue.MainItems[static_cast<size_t>(index)]) {
    case kCardTypeConfig: {
      // The second modulo keeps the index in range if the table has fewer than three rows; an
      // empty table has already returned above.
      const ItemRow& row = rows[static_cast<size_t>(n % kCardTypeTemplateRows) % rows.size()];
      const int cardType = n / kCardTypeTemplateRows;
      name = s.texts.Text(row.NameTextId);
      intro = s.texts.Text(row.IntroTextId);
      // Column 1 of a card type's first row supplies the name put in place of %s. For list row 7
      // that is row 6.
      const CString cardTypeName = list_->GetItemText(kCardTypeTemplateRows * cardType, 1);
      ReplaceAll(intro, TEXT("%s"), WideString(static_cast<const WCHAR*>(cardTypeName)));
      // Row 9 is the first row of card type 3, where MarkEditableRows begins to allow edits when
      // three rows are listed.
      if (n > 8) PrepareEditor(row);
      break;
    }
    case kCleanRecord: {
      // Records reuse the template rows in turn, and %d becomes the list position, starting at 0.
      const ItemRow& row = rows[static_cast<size_t>(n) % rows.size()];
      name = s.texts.Text(row.NameTextId);
      intro = s.texts.Text(row.IntroTextId);
      ReplaceAll(name, TEXT("%d"), Decimal(n));
      ReplaceAll(intro, TEXT("%d"), Decimal(n));
      break;
    }
    default: {
      std::lock_guard<std::mutex> hold(s.listedLock);
      // List positions count visible rows only, so the row comes from ListedRows; the full table
      // would be off by the number of hidden rows before it.
      if (static_cast<size_t>(n) >= s.ListedRows.size()) {
        SetDlgItemText(IDC_INTRODUCTION, TEXT(""));
        return;
      }
      const ItemRow row = s.ListedRows[static_cast<size_t>(n)];
      name = s.texts.Text(row.NameTextId);
      intro = s.texts.Text(row.IntroTextId);
      PrepareEditor(row);
      break;
    }
  }
  const WideString text = name + TEXT(":\r\n\r\n  ") + intro;
  SetDlgItemText(IDC_INTRODUCTION, text.c_str());
}
