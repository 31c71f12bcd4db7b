// The process's namespace of named kernel objects (events and mutexes share it, as they do on
// Windows; names are case-sensitive). Internal to winplat.
#pragma once

#include "kernel/waitable.h"

#include <winplat/errors.h>

#include <memory>
#include <optional>
#include <string>

namespace winplat {

// The name an object is known by, "Local\" dropped: this machine has one session. Null, with
// the last error set, for no name, a name with a further backslash or one of more than
// MAX_PATH characters.
std::optional<std::u16string> ObjectName(LPCWSTR name);

struct NamedCreate {
  std::shared_ptr<Waitable> object;  // null on failure
  DWORD error = ERROR_SUCCESS;       // the last error to set; ERROR_ALREADY_EXISTS for a taken name
};

namespace names_detail {
std::mutex& Lock();
std::shared_ptr<Waitable> FindLocked(const std::u16string& name);
void AddLocked(const std::u16string& name, const std::shared_ptr<Waitable>& object);
}  // namespace names_detail

// Finds the object named `name` or makes it with `make`, a callable giving a NamedCreate (it
// may fail, or report that another process has the name). The namespace stays locked
// throughout, so two threads creating one name get one object. A name that an object of
// another kind than `Kind` has fails with ERROR_INVALID_HANDLE.
template <class Kind, class Make>
NamedCreate FindOrMakeNamed(const std::u16string& name, Make make) {
  std::lock_guard lock(names_detail::Lock());
  if (std::shared_ptr<Waitable> found = names_detail::FindLocked(name)) {
    if (!std::dynamic_pointer_cast<Kind>(found)) return {nullptr, ERROR_INVALID_HANDLE};
    return {std::move(found), ERROR_ALREADY_EXISTS};
  }
  NamedCreate made = make();
  if (made.object) names_detail::AddLocked(name, made.object);
  return made;
}

}  // namespace winplat
