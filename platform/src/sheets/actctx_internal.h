// Activation contexts as bookkeeping: what a context holds, for the sheets and the tests.
// Internal to winplat.
#pragma once

#include <winplat/actctx.h>

#include <optional>
#include <string>

namespace winplat::actctx {

// The manifest text of a live context; nothing for an unknown handle.
std::optional<std::string> ManifestOf(HANDLE context);
// The references a live context holds (its creation's, AddRefActCtx's and one per active
// activation); 0 for an unknown or released one.
int RefCount(HANDLE context);
// How many activations the calling thread has on its stack.
size_t StackDepth();

// Activates a context for a scope (nothing for null or an unusable handle).
class Scope {
 public:
  explicit Scope(HANDLE context);
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  ULONG_PTR cookie_ = 0;
  bool active_ = false;
};

}  // namespace winplat::actctx
