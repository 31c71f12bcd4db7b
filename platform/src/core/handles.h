// The process's handle table: every kernel handle (file, event, mutex, thread, pipe, socket
// event, ...) names one KernelObject. Internal to winplat.
#pragma once

#include <winplat/types.h>

#include <memory>

namespace winplat {

// Base of every object a HANDLE can name. Areas derive their own kinds from it; an object
// lives until its last handle is closed and the last internal reference is dropped.
class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// Adds the object to the table and returns its new handle (never null, never
// INVALID_HANDLE_VALUE, never reused within the process).
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);

// The object a handle names, or null for a closed or unknown handle.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

// The object a handle names when it is of kind T, else null.
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

// Removes the handle; returns the object it named (null when the handle was unknown).
std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle);

}  // namespace winplat
