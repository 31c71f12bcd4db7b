#include "memory/allocation.h"

#include <winplat/errors.h>
#include <winplat/memory.h>

#include <mutex>
#include <unordered_map>

namespace winplat {
namespace {

struct GlobalBlock {
  Allocation memory;
  bool moveable = false;
  LONG locks = 0;  // moveable blocks only
};

// Every global and local block of the process, by handle. A fixed block's handle is its
// address; a moveable block's handle is a number that no address can equal (8 mod 16, where
// the allocator's addresses are 16-aligned).
struct GlobalTable {
  std::mutex mutex;
  std::unordered_map<uintptr_t, GlobalBlock> blocks;
  uintptr_t nextMoveable = 0x10008;
};

GlobalTable& Globals() {
  static GlobalTable* table = new GlobalTable;  // outlives every static destructor
  return *table;
}

Zero GlobalZeroOf(UINT flags) { return (flags & GMEM_ZEROINIT) ? Zero::Yes : Zero::No; }

// The block of a handle, with the table locked; null (ERROR_INVALID_HANDLE set) when unknown.
GlobalBlock* Find(GlobalTable& table, HGLOBAL memory) {
  auto it = table.blocks.find(reinterpret_cast<uintptr_t>(memory));
  if (it != table.blocks.end()) return &it->second;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

}  // namespace
}  // namespace winplat

using winplat::GlobalBlock;

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  winplat::Allocation memory = winplat::Allocate(bytes, winplat::GlobalZeroOf(flags));
  if (!memory.data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  bool moveable = (flags & GMEM_MOVEABLE) != 0;
  auto& table = winplat::Globals();
  std::lock_guard lock(table.mutex);
  uintptr_t handle = reinterpret_cast<uintptr_t>(memory.data);
  if (moveable) {
    handle = table.nextMoveable;
    table.nextMoveable += 16;
  }
  table.blocks.emplace(handle, GlobalBlock{memory, moveable, 0});
  return reinterpret_cast<HGLOBAL>(handle);
}

HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags) {
  auto& table = winplat::Globals();
  std::lock_guard lock(table.mutex);
  GlobalBlock* block = winplat::Find(table, memory);
  if (!block) return nullptr;
  // A fixed block moves only when the caller allows it; a moveable one unless it is locked
  // and the caller does not allow it.
  bool mayMove = (flags & GMEM_MOVEABLE) || (block->moveable && block->locks == 0);
  if (!winplat::Resize(block->memory, bytes, winplat::GlobalZeroOf(flags),
                       mayMove ? winplat::Move::Allowed : winplat::Move::Forbidden)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (block->moveable || block->memory.data == memory) return memory;
  // A fixed block that moved is known by its new address.
  GlobalBlock moved = *block;
  table.blocks.erase(reinterpret_cast<uintptr_t>(memory));
  table.blocks.emplace(reinterpret_cast<uintptr_t>(moved.memory.data), moved);
  return moved.memory.data;
}

LPVOID GlobalLock(HGLOBAL memory) {
  auto& table = winplat::Globals();
  std::lock_guard lock(table.mutex);
  GlobalBlock* block = winplat::Find(table, memory);
  if (!block) return nullptr;
  if (block->moveable) ++block->locks;
  return block->memory.data;
}

BOOL GlobalUnlock(HGLOBAL memory) {
  auto& table = winplat::Globals();
  std::lock_guard lock(table.mutex);
  GlobalBlock* block = winplat::Find(table, memory);
  if (!block) return FALSE;
  if (!block->moveable) return TRUE;
  if (block->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--block->locks > 0) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory) {
  auto& table = winplat::Globals();
  std::lock_guard lock(table.mutex);
  GlobalBlock* block = winplat::Find(table, memory);
  return block ? block->memory.size : 0;
}

HGLOBAL GlobalHandle(LPCVOID address) {
  auto& table = winplat::Globals();
  std::lock_guard lock(table.mutex);
  for (const auto& [handle, block] : table.blocks)
    if (block.memory.data == address) return reinterpret_cast<HGLOBAL>(handle);
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  if (!memory) return nullptr;
  auto& table = winplat::Globals();
  std::lock_guard lock(table.mutex);
  GlobalBlock* block = winplat::Find(table, memory);
  if (!block) return memory;
  winplat::Release(block->memory);
  table.blocks.erase(reinterpret_cast<uintptr_t>(memory));
  return nullptr;
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return GlobalAlloc(flags, bytes); }
HLOCAL LocalReAlloc(HLOCAL memory, SIZE_T bytes, UINT flags) {
  return GlobalReAlloc(memory, bytes, flags);
}
LPVOID LocalLock(HLOCAL memory) { return GlobalLock(memory); }
BOOL LocalUnlock(HLOCAL memory) { return GlobalUnlock(memory); }
SIZE_T LocalSize(HLOCAL memory) { return GlobalSize(memory); }
HLOCAL LocalFree(HLOCAL memory) { return GlobalFree(memory); }
