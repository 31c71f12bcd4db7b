/*
 * Converts UTF-16 text to UTF-8 and writes the failure and machine lines that the commands share.
 */
#include "command_output.h"

#include <windows.h>

#include <cstdio>

namespace v820 {

std::string Utf8(std::u16string_view text) {
  // Three bytes per UTF-16 unit suffice: a surrogate pair is two units and takes four bytes.
  std::string narrow(text.size() * 3 + 1, '\0');
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                          static_cast<int>(narrow.size()), nullptr, nullptr);
  // Empty text makes the conversion return 0, which gives an empty string.
  narrow.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return narrow;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "v820: %s\n", message.c_str());
  return 1;
}

void SayMachine(const std::filesystem::path& root, const std::string& port) {
  if (port.empty())
    std::printf("v820: machine %s\n", root.c_str());
  else
    std::printf("v820: machine %s, printer \"V820\" on %s\n", root.c_str(), port.c_str());
}

}  // namespace v820
