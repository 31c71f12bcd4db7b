// The HTML Help calls made on the machine: the stand-in opens no help window and records each
// call instead, from any process of the machine.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace winplat::testing {

struct HelpCall {
  HWND caller = nullptr;
  std::u16string file;  // empty when the call named none
  UINT command = 0;     // HH_DISPLAY_TOPIC, ...
  DWORD_PTR data = 0;
  bool operator==(const HelpCall&) const = default;
};

// Every HtmlHelpW call of the machine, the oldest first.
std::vector<HelpCall> HelpCalls();
// Forgets the calls made so far.
void ClearHelpCalls();

}  // namespace winplat::testing
