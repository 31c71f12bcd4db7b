// statussend [--root DIR] [--reply] MESSAGE: sends one status report to the status monitor of
// a machine (--root, else $V820_ROOT), e.g. "ShowStatus/V820/7/SN123/0x10/", and with --reply
// prints the monitor's answer. The folder must hold a machine that v820 made: a mistyped one
// is refused, not made.
#include "status_sender.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::u16string Wide(const std::string& text) {
  std::u16string wide(text.size() + 1, u'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                    wide.data(), static_cast<int>(wide.size()));
  wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return wide;
}

std::string Narrow(const std::u16string& text) {
  std::string narrow(text.size() * 3 + 1, '\0');
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                    narrow.data(), static_cast<int>(narrow.size()), nullptr,
                                    nullptr);
  narrow.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return narrow;
}

int Usage() {
  std::fprintf(stderr, "usage: statussend [--root DIR] [--reply] MESSAGE\n");
  return 2;
}

// A machine that v820 made: its drive C: has the system directory.
bool IsMachine(const std::filesystem::path& folder) {
  std::error_code ec;
  return std::filesystem::is_directory(folder / "c/Windows/System32", ec);
}

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  std::string message;
  bool reply = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--root" && i + 1 < argc)
      root = argv[++i];
    else if (arg == "--reply")
      reply = true;
    else if (message.empty() && arg.rfind("--", 0) != 0)
      message = arg;
    else
      return Usage();
  }
  if (message.empty()) return Usage();
  if (root.empty()) {
    const char* env = std::getenv("V820_ROOT");
    if (env == nullptr || *env == '\0') {
      std::fprintf(stderr, "statussend: name the machine: statussend --root DIR MESSAGE\n");
      return 2;
    }
    root = env;
  }
  if (!IsMachine(root)) {
    std::fprintf(stderr, "statussend: no machine at %s: v820 install --root %s makes one\n",
                 root.c_str(), root.c_str());
    return 1;
  }
  std::error_code ec;
  ::setenv("V820_ROOT", std::filesystem::absolute(root, ec).c_str(), 1);
  const statussend::SendResult result = statussend::SendStatusReport(
      Wide(message), reply ? statussend::ReadReply::Yes : statussend::ReadReply::No);
  if (!result.sent && result.error == ERROR_FILE_NOT_FOUND) {
    std::fprintf(stderr,
                 "statussend: no status monitor runs on the machine %s: v820 logon --root %s "
                 "starts the one v820 install registered\n",
                 root.c_str(), root.c_str());
    return 1;
  }
  if (!result.sent) {
    std::fprintf(stderr, "statussend: the status monitor did not take the message (error %lu)\n",
                 static_cast<unsigned long>(result.error));
    return 1;
  }
  if (reply) {
    if (result.replied)
      std::printf("%s\n", Narrow(result.reply).c_str());
    else
      std::printf("(no reply)\n");
  }
  return 0;
}
