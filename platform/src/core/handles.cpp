/*
 * Maps handle values to shared kernel objects in one process-wide table guarded by a mutex.
 * Inserting gives the table a reference, looking up copies it, and removing moves it out to the
 * caller. An object therefore stays alive for a call that still uses it after its handle is
 * closed.
 */
#include "core/handles.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>

#include <mutex>
#include <unordered_map>

namespace winplat {
namespace {

struct HandleTable {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
  uintptr_t next = 0x100;
};

HandleTable& Handles() {
  static HandleTable* table = new HandleTable;  // outlives every static destructor
  return *table;
}

}  // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
  HandleTable& table = Handles();
  std::lock_guard lock(table.mutex);
  uintptr_t value = table.next;
  // Values run 0x100, 0x104, 0x108 and so on; closing a handle does not give its value back.
  table.next += 4;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  HandleTable& table = Handles();
  std::lock_guard lock(table.mutex);
  auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  // The reference is copied under the lock, so a concurrent close cannot destroy the object first.
  return it == table.objects.end() ? nullptr : it->second;
}

std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle) {
  HandleTable& table = Handles();
  std::shared_ptr<KernelObject> object;
  {
    std::lock_guard lock(table.mutex);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.objects.end()) return nullptr;
    object = std::move(it->second);
    table.objects.erase(it);
  }
  return object;
}

}  // namespace winplat

BOOL CloseHandle(HANDLE handle) {
  // The object is released outside the table's lock: its destructor may close further handles.
  if (!winplat::RemoveHandle(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
