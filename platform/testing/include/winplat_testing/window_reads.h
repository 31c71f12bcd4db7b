// The test API's reads of a window's place and minimised state and a list view's column
// headings, in the process that owns the window.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace winplat::testing {

// The window's rectangle in screen coordinates; none when it is no window.
std::optional<RECT> WindowRectOf(HWND hwnd);
// Whether the window is minimised.
bool WindowIconic(HWND hwnd);
// The list's header item texts, left to right by index; empty when it has no header.
std::vector<std::u16string> ListHeadings(HWND list);

}  // namespace winplat::testing
