// A property sheet as the test API reads it, in the bytes of the window agent's wire
// (sheets/sheet_ops.cpp answers, winplat_testing/sheets.h asks). Internal to winplat.
#pragma once

#include "user/agent_wire.h"

#include <string>
#include <vector>

namespace winplat::user::agent {

struct SheetPageView {
  std::u16string title;
  HWND hwnd = nullptr;
};

struct SheetView {
  std::u16string caption;
  std::vector<SheetPageView> pages;
  int current = -1;
  HWND currentPage = nullptr;
  bool applyVisible = false;
  bool applyEnabled = false;
  bool helpVisible = false;
  bool helpEnabled = false;
};

inline void Put(Writer& w, const SheetPageView& v) {
  Put(w, v.title);
  Put(w, v.hwnd);
}
inline void Get(Reader& r, SheetPageView& v) {
  Get(r, v.title);
  Get(r, v.hwnd);
}
inline void Put(Writer& w, const SheetView& v) {
  Put(w, v.caption);
  Put(w, v.pages);
  Put(w, v.current);
  Put(w, v.currentPage);
  Put(w, v.applyVisible);
  Put(w, v.applyEnabled);
  Put(w, v.helpVisible);
  Put(w, v.helpEnabled);
}
inline void Get(Reader& r, SheetView& v) {
  Get(r, v.caption);
  Get(r, v.pages);
  Get(r, v.current);
  Get(r, v.currentPage);
  Get(r, v.applyVisible);
  Get(r, v.applyEnabled);
  Get(r, v.helpVisible);
  Get(r, v.helpEnabled);
}

}  // namespace winplat::user::agent
