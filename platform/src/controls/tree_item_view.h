// A tree view item as the test API reads it, in the bytes of the window agent's wire
// (controls/treeview_ops.cpp answers, winplat_testing/trees.h asks). Internal to winplat.
#pragma once

#include "user/agent_wire.h"

#include <string>

namespace winplat::user::agent {

struct TreeItemView {
  std::u16string text;
  int parent = -1;
  bool selected = false;
  bool expanded = false;
};

inline void Put(Writer& w, const TreeItemView& v) {
  Put(w, v.text);
  Put(w, v.parent);
  Put(w, v.selected);
  Put(w, v.expanded);
}
inline void Get(Reader& r, TreeItemView& v) {
  Get(r, v.text);
  Get(r, v.parent);
  Get(r, v.selected);
  Get(r, v.expanded);
}

}  // namespace winplat::user::agent
