#include "core/text.h"

#include <winplat/debug.h>

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace {

bool Enabled() {
  static const bool enabled = [] {
    const char* value = std::getenv("V820_DEBUG");
    return value && *value;
  }();
  return enabled;
}

// A text goes out in one write where the system takes it whole, so that the texts of several
// threads or processes do not interleave.
void WriteToStandardError(std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace

void OutputDebugStringA(LPCSTR text) {
  if (text && Enabled()) WriteToStandardError(text);
}

void OutputDebugStringW(LPCWSTR text) {
  if (text && Enabled()) WriteToStandardError(winplat::ToUtf8(text));
}
