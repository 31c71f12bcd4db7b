#include "core/machine.h"

#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace winplat {
namespace {

std::mutex g_root_mutex;
std::filesystem::path g_root;

std::filesystem::path RootFromEnvironment() {
  if (const char* env = std::getenv("V820_ROOT"); env && *env) return env;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / ".local/state/v820";
}

void MakePrivateDirs(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  ::chmod(dir.c_str(), 0700);
}

}  // namespace

std::filesystem::path MachineRoot() {
  std::lock_guard lock(g_root_mutex);
  if (g_root.empty()) {
    g_root = RootFromEnvironment();
    MakePrivateDirs(g_root);
  }
  return g_root;
}

std::filesystem::path MachineDir(const std::filesystem::path& relative) {
  std::filesystem::path dir = MachineRoot() / relative;
  MakePrivateDirs(dir);
  return dir;
}

void SetMachineRoot(const std::filesystem::path& root) {
  std::lock_guard lock(g_root_mutex);
  g_root = root;
  if (!g_root.empty()) MakePrivateDirs(g_root);
}

}  // namespace winplat
