// A file dialog as the test API reads it, in the bytes of the window agent's wire
// (dialogs/file_dialog_ops.cpp answers, winplat_testing/file_dialogs.h asks). Internal to
// winplat.
#pragma once

#include "user/agent_wire.h"

#include <string>
#include <vector>

namespace winplat::user::agent {

struct FileFilterView {
  std::u16string text;
  std::u16string pattern;
};

struct FileDialogView {
  HWND hwnd = nullptr;
  bool save = false;
  std::u16string title;
  std::vector<FileFilterView> filters;
  int filterIndex = -1;
  std::u16string initialName;
  std::u16string folder;
  DWORD flags = 0;
  HWND owner = nullptr;
  DWORD threadId = 0;
  bool visible = false;
};

inline void Put(Writer& w, const FileFilterView& f) {
  Put(w, f.text);
  Put(w, f.pattern);
}
inline void Get(Reader& r, FileFilterView& f) {
  Get(r, f.text);
  Get(r, f.pattern);
}
inline void Put(Writer& w, const FileDialogView& d) {
  Put(w, d.hwnd);
  Put(w, d.save);
  Put(w, d.title);
  Put(w, d.filters);
  Put(w, d.filterIndex);
  Put(w, d.initialName);
  Put(w, d.folder);
  Put(w, d.flags);
  Put(w, d.owner);
  Put(w, d.threadId);
  Put(w, d.visible);
}
inline void Get(Reader& r, FileDialogView& d) {
  Get(r, d.hwnd);
  Get(r, d.save);
  Get(r, d.title);
  Get(r, d.filters);
  Get(r, d.filterIndex);
  Get(r, d.initialName);
  Get(r, d.folder);
  Get(r, d.flags);
  Get(r, d.owner);
  Get(r, d.threadId);
  Get(r, d.visible);
}

}  // namespace winplat::user::agent
