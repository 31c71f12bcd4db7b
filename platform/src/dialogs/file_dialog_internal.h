// The file dialogs open in the process, as the test API reads them. Internal to winplat.
#pragma once

#include "dialogs/file_names.h"

#include <string>
#include <vector>

namespace winplat::dialogs {

// The dialog's controls.
inline constexpr int kFolderId = 0x0440;  // the folder the dialog looks in
inline constexpr int kFilterLabelId = 0x0441;
inline constexpr int kNameLabelId = 0x0442;
inline constexpr int kFolderLabelId = 0x0443;
inline constexpr int kFilterId = 0x0470;  // the filter list
inline constexpr int kPathId = 0x0480;    // the path edit

struct OpenFileDialog {
  HWND hwnd = nullptr;
  bool save = false;
  std::u16string title;
  std::vector<FilterEntry> filters;
  int filterIndex = -1;  // the entry selected at the start, from 0; -1 without filters
  std::u16string initialName;
  std::u16string folder;  // where it started
  DWORD flags = 0;
  HWND owner = nullptr;
  DWORD threadId = 0;
};

// The file dialogs shown and not yet closed, the oldest first.
std::vector<OpenFileDialog> OpenFileDialogs();

}  // namespace winplat::dialogs
