// A test program started without a machine (no V820_ROOT) runs against one of its own, so
// that the machine-wide window calls (FindWindowW, the foreground window, the test API's
// reach into other processes) of unrelated tests running side by side never meet. The
// programs a test starts inherit it; it is removed when the test program ends.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace winplat::testing {
namespace {

struct PrivateMachine {
  std::string root;
  pid_t creator = 0;

  PrivateMachine() {
    if (const char* env = ::getenv("V820_ROOT"); env && *env) return;
    std::error_code ec;
    std::string templ = (std::filesystem::temp_directory_path(ec) / "v820-test-XXXXXX").string();
    if (ec || !::mkdtemp(templ.data())) return;
    root = templ;
    creator = ::getpid();
    ::setenv("V820_ROOT", root.c_str(), 1);
  }

  ~PrivateMachine() {
    if (root.empty() || ::getpid() != creator) return;  // a forked child leaves it alone
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

PrivateMachine g_privateMachine;

}  // namespace
}  // namespace winplat::testing
