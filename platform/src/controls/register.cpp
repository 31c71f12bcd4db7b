// Registration of the standard control classes, once per process.
#include "controls/register.h"

#include <mutex>

namespace winplat::user {

void RegisterStandardControls() {
  static std::once_flag once;
  std::call_once(once, [] {});
}

}  // namespace winplat::user
