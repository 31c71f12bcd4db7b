// The machine's record of HTML Help calls: one line per call in a file of the machine root,
// appended by any process of the machine and read back by the test API. Internal to winplat.
#pragma once

#include <winplat/types.h>

#include <string>
#include <vector>

namespace winplat::help {

struct Call {
  HWND caller = nullptr;
  std::u16string file;  // empty for a null file
  UINT command = 0;
  DWORD_PTR data = 0;
};

void Record(const Call& call);
// Every call recorded on the machine, the oldest first.
std::vector<Call> Calls();
void ClearCalls();

}  // namespace winplat::help
