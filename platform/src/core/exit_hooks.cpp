// The process's exit hooks.
#include "core/exit_hooks.h"

#include <mutex>
#include <vector>

namespace winplat {
namespace {

struct Hooks {
  std::mutex lock;
  std::vector<void (*)()> list;
  bool ran = false;
};

Hooks& TheHooks() {
  static Hooks* hooks = new Hooks;  // never destroyed: hooks run after static teardown may start
  return *hooks;
}

}  // namespace

void AddExitHook(void (*hook)()) {
  Hooks& hooks = TheHooks();
  std::lock_guard guard(hooks.lock);
  hooks.list.push_back(hook);
}

void RunExitHooks() {
  Hooks& hooks = TheHooks();
  std::vector<void (*)()> list;
  {
    std::lock_guard guard(hooks.lock);
    if (hooks.ran) return;
    hooks.ran = true;
    list.swap(hooks.list);
  }
  for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)();
}

}  // namespace winplat
