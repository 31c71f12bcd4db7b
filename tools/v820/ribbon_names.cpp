/*
 * Translates between the driver's ribbon codes and text for the command line. Names come from
 * RibbonTypeName and the star in the table from the default ribbon mask, so lookup and table
 * follow the driver's own data.
 */
#include "ribbon_names.h"

#include <cctype>
#include <cstdio>

#include "command_output.h"
#include "ribbon_table.h"

namespace v820 {

std::string RibbonName(int code) {
  const WCHAR* name = RibbonTypeName(code);
  return name != nullptr ? Utf8(name) : std::string();
}

bool DriverPrintsWith(int code) {
  return RibbonMaskHas(kDefaultRibbonMask, code);
}

std::optional<int> RibbonCodeOf(const std::string& text) {
  // One or two digits are read as a code, so "07" gives 7; a number outside the codes is refused
  // without trying the names.
  if (!text.empty() && text.size() <= 2 && std::isdigit(static_cast<unsigned char>(text.front())) &&
      std::isdigit(static_cast<unsigned char>(text.back()))) {
    const int code = std::stoi(text);
    if (IsRibbonTypeCode(code)) return code;
    return std::nullopt;
  }
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (int code = 0; code < kRibbonTypeCount; ++code)
    if (lower(RibbonName(code)) == lower(text)) return code;
  return std::nullopt;
}

std::string RibbonTable() {
  constexpr int kColumns = 4;
  // Rounded up, and filled column by column: 29 codes give 8 rows, with 0, 8, 16 and 24 in the
  // first. The last rows run out of codes and end early.
  constexpr int kRows = (kRibbonTypeCount + kColumns - 1) / kColumns;
  std::string table;
  for (int row = 0; row < kRows; ++row) {
    std::string line;
    for (int column = 0; column < kColumns; ++column) {
      const int code = column * kRows + row;
      if (!IsRibbonTypeCode(code)) break;
      char cell[32];
      std::snprintf(cell, sizeof cell, "%4d %-13s", code,
                    (RibbonName(code) + (DriverPrintsWith(code) ? " *" : "")).c_str());
      line += cell;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    table += line + "\n";
  }
  return table;
}

}  // namespace v820
