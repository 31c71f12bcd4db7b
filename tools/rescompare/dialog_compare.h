// Two DLGTEMPLATEEX dialogs compared field by field, a predefined control class counting the
// same whether it is written as its atom or as its name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rescompare {

struct DialogComparison {
  std::vector<std::string> differences;  // "control 3 (id 1005): style 0x.. and 0x.."
  bool classSpelling = false;            // a predefined class is an atom in one, a name in the other
};

// Empty when either is no whole DLGTEMPLATEEX, so that the caller compares bytes instead.
std::optional<DialogComparison> CompareDialogs(const std::vector<uint8_t>& a,
                                               const std::vector<uint8_t>& b);

}  // namespace rescompare
