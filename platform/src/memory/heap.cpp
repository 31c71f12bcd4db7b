#include "memory/allocation.h"

#include <winplat/errors.h>
#include <winplat/memory.h>

#include <mutex>
#include <unordered_map>

namespace winplat {
namespace {

// The process heap, the only heap there is: its blocks by address, so that a foreign or
// freed address is refused instead of corrupting memory.
struct ProcessHeap {
  std::mutex mutex;
  std::unordered_map<const void*, Allocation> blocks;
};

ProcessHeap& TheHeap() {
  static ProcessHeap* heap = new ProcessHeap;  // outlives every static destructor
  return *heap;
}

// The heap a handle names, or null with ERROR_INVALID_HANDLE.
ProcessHeap* HeapOf(HANDLE heap) {
  if (heap == GetProcessHeap()) return &TheHeap();
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

Zero ZeroOf(DWORD flags) { return (flags & HEAP_ZERO_MEMORY) ? Zero::Yes : Zero::No; }

}  // namespace
}  // namespace winplat

HANDLE GetProcessHeap() { return &winplat::TheHeap(); }

LPVOID HeapAlloc(HANDLE heapHandle, DWORD flags, SIZE_T bytes) {
  winplat::ProcessHeap* heap = winplat::HeapOf(heapHandle);
  if (!heap) return nullptr;
  winplat::Allocation block = winplat::Allocate(bytes, winplat::ZeroOf(flags));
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
  winplat::Allocation block = it->second;
  auto move = (flags & HEAP_REALLOC_IN_PLACE_ONLY) ? winplat::Move::Forbidden
                                                    : winplat::Move::Allowed;
  if (!winplat::Resize(block, bytes, winplat::ZeroOf(flags), move)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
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
  return it == heap->blocks.end() ? static_cast<SIZE_T>(-1) : it->second.size;
}
