#include "machine.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace v820 {

fs::path StartedWithMachine() {
  std::ifstream in("/proc/self/environ", std::ios::binary);
  const std::string environment{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  constexpr std::string_view kName = "V820_ROOT=";
  for (size_t at = 0; at < environment.size();) {
    const size_t end = std::min(environment.find('\0', at), environment.size());
    const std::string_view entry(environment.data() + at, end - at);
    if (entry.starts_with(kName)) return fs::path(entry.substr(kName.size()));
    at = end + 1;
  }
  return {};
}

bool IsMachine(const fs::path& folder) {
  std::error_code ec;
  return fs::is_directory(folder / "c/Windows/System32", ec);
}

bool CheckRoot(const fs::path& root, std::string& error) {
  std::error_code ec;
  if (root.empty() || !fs::exists(root, ec) || fs::is_directory(root, ec)) return true;
  error = root.string() + " is a file: --root names the folder of a machine";
  return false;
}

CommandMachine::~CommandMachine() {
  if (!temporary_) return;
  std::error_code ec;
  fs::remove_all(root_, ec);
}

bool CommandMachine::Make(const fs::path& named, Named need, std::string& error) {
  std::error_code ec;
  if (named.empty()) {
    std::string pattern = (fs::temp_directory_path(ec) / "v820-machine-XXXXXX").string();
    if (ec || ::mkdtemp(pattern.data()) == nullptr) {
      error = "cannot make a machine folder in the temporary folder";
      return false;
    }
    root_ = pattern;
    temporary_ = true;
  } else {
    if (need == Named::Fresh && fs::exists(named, ec) && !fs::is_empty(named, ec)) {
      error = named.string() + " is not empty: the command makes a fresh machine, in a new or "
              "empty folder";
      if (IsMachine(named))
        error += " (an installed machine is taken by demo, print, sheet, install and logon)";
      return false;
    }
    fs::create_directories(named, ec);
    if (ec) {
      error = "cannot make the machine folder " + named.string() + ": " + ec.message();
      return false;
    }
    root_ = fs::absolute(named, ec);
  }
  if (::setenv("V820_ROOT", root_.c_str(), 1) != 0) {
    error = "cannot point the process at the machine " + root_.string();
    return false;
  }
  return true;
}

void CommandMachine::Remove() {
  if (!temporary_) return;
  std::error_code ec;
  fs::remove_all(root_, ec);
  if (ec)
    std::fprintf(stderr, "v820: the temporary machine %s is left: %s\n", root_.c_str(),
                 ec.message().c_str());
  else
    std::printf("v820: the temporary machine %s is removed (--root DIR keeps one)\n",
                root_.c_str());
  temporary_ = false;
}

std::string PrinterCannotStart(const std::string& address) {
  return "the simulated printer cannot serve on " + address +
         " (TCP port 9100 and UDP port 1901 there may be taken, by another v820 command or "
         "v820-printer): choose another loopback address with --address 127.X.Y.Z";
}

}  // namespace v820
