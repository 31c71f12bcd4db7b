// Comparing names as Windows does, without regard to letter case (the stand-in's simple case
// mapping: ASCII and Latin-1 letters). Internal to winplat.
#pragma once

#include "strings/case_fold.h"

#include <string>
#include <string_view>

namespace winplat {

inline std::u16string FoldedCopy(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = FoldUpper(c);
  return out;
}

inline bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldUpper(a[i]) != FoldUpper(b[i])) return false;
  return true;
}

}  // namespace winplat
