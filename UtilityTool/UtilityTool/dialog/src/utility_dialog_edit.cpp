// Editing in the sub-item list: the editor each row gets, taking the edited values back into
// the model, and the Write button.
#include <string>
#include <vector>

#include "item_value_take.h"
#include "option_texts.h"
#include "resource.h"
#include "utility_dialog.h"
#include "utility_write.h"
#include <wide_string.h>

int CV820UtilityToolDlg::BuildOptionTextTable(int64_t textId) {
  return SetItemOptionTexts(*list_, textId, state_->model);
}

// A row that is neither EditBox nor OptionList leaves the list's editor settings as they were.
void CV820UtilityToolDlg::PrepareEditor(const ItemRow& row) {
  if (row.Attribute == EditBox)
    list_->SetEditOptions(CEditAbleListCtrl::EditBoxEditor, nullptr, 0);
  else if (row.Attribute == OptionList)
    BuildOptionTextTable(row.NameTextId);
}

// Takes the texts shown in the Status column back into the model for one main item. Returns 0 when
// there is no list or the item has no rows, otherwise the result of the take.
int CV820UtilityToolDlg::StoreEditedValues(int index) {
  UtilityDialogState& s = *state_;
  if (!list_) return 0;
  auto table = s.catalogue.MainItemRows.find(index);
  if (table == s.catalogue.MainItemRows.end()) return 0;
  const std::vector<ItemRow>& rows = table->second;
  const std::vector<WideString> statusTexts = StatusColumnTexts(*list_);
  const ItemTakeContext context{s.model, s.texts, statusTexts, [this](const WideString& message) {
                                  ::MessageBoxW(m_hWnd, message.c_str(), TEXT("Error"),
                                                MB_OK | MB_ICONERROR);
                                }};
  // Looked up with find, because operator[] would add an empty cache for an item that has never
  // been shown.
  auto cache = s.caches.find(index);
  const bool hasCache = cache != s.caches.end() && !cache->second.empty();
  if (s.catalogue.MainItems[static_cast<size_t>(index)] == kCardTypeConfig) {
    std::vector<ItemRow> listed;
    {
      // The lock covers the copy alone. The take may open a message box through the context, and
      // handlers that run in its message loop can lock listedLock themselves.
      std::lock_guard<std::mutex> hold(s.listedLock);
      listed = s.ListedRows;
    }
    return TakeCardTypeConfig(context, listed.data(), listed.size(), hasCache);
  }
  // Unlike the card type branch, this passes the full row table with the hidden mask, not the
  // filtered rows.
  return TakeItemRows(context, rows.data(), rows.size(), s.transfer.HiddenGroupMask, hasCache);
}

LRESULT CV820UtilityToolDlg::OnStoreEditedValues(WPARAM mainItem, LPARAM) {
  return StoreEditedValues(static_cast<int>(mainItem));
}

LRESULT CV820UtilityToolDlg::OnClearImportedConfig(WPARAM, LPARAM) {
  ClearImportedConfig();
  return 0;
}

void CV820UtilityToolDlg::OnBnClickedWrite() {
  // The list taking the focus commits an open editor.
  list_->SetFocus();
  // The worker starts after the focus change, so an edit committed by it is already in the list.
  StartWorker(state_, &WriteParametersThread);
}
