// The message boxes open in the process, as the test API reads them. Internal to winplat.
#pragma once

#include <winplat/dialogs.h>

#include <string>
#include <vector>

namespace winplat::user::msgbox {

struct OpenBox {
  HWND hwnd = nullptr;
  std::u16string text;
  std::u16string caption;
  UINT flags = 0;       // the MB_ flags it was called with
  HWND owner = nullptr;  // as passed (the desktop window included)
  DWORD threadId = 0;
};

// The boxes shown and not yet closed, the oldest first.
std::vector<OpenBox> OpenBoxes();

}  // namespace winplat::user::msgbox
