// Two DLGTEMPLATEEX dialogs compared field by field, a control's class as the system looks it
// up: a predefined class the same as its atom or its name, any other name in any case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rescompare {

struct DialogComparison {
  std::vector<std::string> differences;  // "control 3 (id 1005): style 0x.. and 0x.."
  bool classSpelling = false;  // a class is spelt otherwise: atom or name, upper or lower case
};

// Empty when either is no whole DLGTEMPLATEEX, so that the caller compares bytes instead.
std::optional<DialogComparison> CompareDialogs(const std::vector<uint8_t>& a,
                                               const std::vector<uint8_t>& b);

}  // namespace rescompare
