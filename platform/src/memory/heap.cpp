/*
 * Serves the Windows heap calls from the C allocator, with each heap being a table of the blocks
 * it handed out. A call turns its handle into a heap through HeapOf, then locks that heap's own
 * mutex and looks the address up, so an address the heap does not know never reaches Resize or
 * Release. The process heap stays outside the set of created heaps, which has a mutex of its own.
 */
#include "memory/allocation.h"

#include <winplat/errors.h>
#include <winplat/memory.h>

#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace winplat {
namespace {

// A heap: its blocks by address, so that a foreign or freed address is refused instead of
// corrupting memory.
struct ProcessHeap {
  std::mutex mutex;
  std::unordered_map<const void*, Allocation> blocks;
};

ProcessHeap& TheHeap() {
  static ProcessHeap* heap = new ProcessHeap;  // outlives every static destructor
  return *heap;
}

// The heaps HeapCreate made and HeapDestroy has not destroyed yet.
struct CreatedHeaps {
  std::mutex mutex;
  std::unordered_set<ProcessHeap*> heaps;
};

CreatedHeaps& Created() {
  static CreatedHeaps* heaps = new CreatedHeaps;
  return *heaps;
}

// The heap a handle names, or null with ERROR_INVALID_HANDLE.
ProcessHeap* HeapOf(HANDLE heap) {
  if (heap == GetProcessHeap()) return &TheHeap();
  CreatedHeaps& created = Created();
  // The lock covers the lookup alone. The returned pointer is not protected afterwards, so a heap
  // must not be destroyed while another thread still uses it.
  std::lock_guard lock(created.mutex);
  if (auto it = created.heaps.find(static_cast<ProcessHeap*>(heap)); it != created.heaps.end())
    return *it;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

Zero HeapZeroOf(DWORD flags) { return (flags & HEAP_ZERO_MEMORY) ? Zero::Yes : Zero::No; }

}  // namespace
}  // namespace winplat

HANDLE GetProcessHeap() { return &winplat::TheHeap(); }

HANDLE HeapCreate(DWORD, SIZE_T, SIZE_T) {
  auto* heap = new winplat::ProcessHeap;
  winplat::CreatedHeaps& created = winplat::Created();
  std::lock_guard lock(created.mutex);
  created.heaps.insert(heap);
  return heap;
}

BOOL HeapDestroy(HANDLE heapHandle) {
  winplat::CreatedHeaps& created = winplat::Created();
  winplat::ProcessHeap* heap = nullptr;
  {
    std::lock_guard lock(created.mutex);
    auto it = created.heaps.find(static_cast<winplat::ProcessHeap*>(heapHandle));
    if (it == created.heaps.end()) {
      // The process heap is never destroyed.
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    heap = *it;
    // Taken out of the set first, so HeapOf refuses the handle from here on and a second
    // HeapDestroy stops at the lookup.
    created.heaps.erase(it);
  }
  for (auto& [address, block] : heap->blocks) winplat::Release(block);
  delete heap;
  return TRUE;
}

LPVOID HeapAlloc(HANDLE heapHandle, DWORD flags, SIZE_T bytes) {
  winplat::ProcessHeap* heap = winplat::HeapOf(heapHandle);
  if (!heap) return nullptr;
  // A request for 0 bytes succeeds too: Allocate gives it a room of 1 byte, and HeapSize then
  // reports 0.
  winplat::Allocation block = winplat::Allocate(bytes, winplat::HeapZeroOf(flags));
  if (!block.data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard lock(heap->mutex);
  heap->blocks.emplace(block.data, block);
  return block.data;
}

LPVOID HeapReAlloc(HANDLE heapHandle, DWORD flags, LPVOID memory, SIZE_T bytes) {
  winplat::ProcessHeap* heap = winplat::HeapOf(heapHandle);
  if (!heap) return nullptr;
  std::lock_guard lock(heap->mutex);
  auto it = heap->blocks.find(memory);
  if (it == heap->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Resize works on a copy, so when it fails the table entry and the caller's block both stay as
  // they were.
  winplat::Allocation block = it->second;
  auto move = (flags & HEAP_REALLOC_IN_PLACE_ONLY) ? winplat::Move::Forbidden
                                                    : winplat::Move::Allowed;
  if (!winplat::Resize(block, bytes, winplat::HeapZeroOf(flags), move)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The block may have a new address, so it is entered again under the current one. Shrinking 100
  // bytes to 40 keeps the capacity of 100, and growing back to 80 then stays in place.
  heap->blocks.erase(it);
  heap->blocks.emplace(block.data, block);
  return block.data;
}

BOOL HeapFree(HANDLE heapHandle, DWORD, LPVOID memory) {
  winplat::ProcessHeap* heap = winplat::HeapOf(heapHandle);
  if (!heap) return FALSE;
  if (!memory) return TRUE;
  std::lock_guard lock(heap->mutex);
  auto it = heap->blocks.find(memory);
  if (it == heap->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  winplat::Release(it->second);
  heap->blocks.erase(it);
  return TRUE;
}

SIZE_T HeapSize(HANDLE heapHandle, DWORD, LPCVOID memory) {
  winplat::ProcessHeap* heap = winplat::HeapOf(heapHandle);
  if (!heap) return static_cast<SIZE_T>(-1);
  std::lock_guard lock(heap->mutex);
  auto it = heap->blocks.find(memory);
  // The size last asked for, not the capacity. An unknown block gives -1 because 0 is a valid
  // size.
  return it == heap->blocks.end() ? static_cast<SIZE_T>(-1) : it->second.size;
}
