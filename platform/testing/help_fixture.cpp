#include "winplat_testing/help.h"

#include "help/help_calls.h"

namespace winplat::testing {

std::vector<HelpCall> HelpCalls() {
  std::vector<HelpCall> calls;
  for (const help::Call& c : help::Calls()) calls.push_back({c.caller, c.file, c.command, c.data});
  return calls;
}

void ClearHelpCalls() {
  help::ClearCalls();
}

}  // namespace winplat::testing
