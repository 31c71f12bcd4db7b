// The ribbons the simulated printer can hold, by the driver's numbering and names.
#pragma once

#include <optional>
#include <string>

namespace v820 {

// The code of a ribbon given as its number (0-28) or its name, in any letter case.
std::optional<int> RibbonCodeOf(const std::string& text);

// The driver's name of a code 0-28.
std::string RibbonName(int code);

// Whether the driver prints with that ribbon (its default set of allowed ribbons).
bool DriverPrintsWith(int code);

// A table of every ribbon, four columns of "N NAME", a star after the ones the driver prints
// with; each line ends with '\n'.
std::string RibbonTable();

}  // namespace v820
