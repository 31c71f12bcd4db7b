#include "memory/allocation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace winplat {
namespace {

// No request this large can succeed; refusing it up front keeps it away from the allocator.
constexpr SIZE_T kMaxBytes = PTRDIFF_MAX;

}  // namespace

Allocation Allocate(SIZE_T bytes, Zero zero) {
  if (bytes > kMaxBytes) return {};
  // A zero-byte block still has an address of its own.
  SIZE_T room = bytes ? bytes : 1;
  void* data = zero == Zero::Yes ? std::calloc(room, 1) : std::malloc(room);
  if (!data) return {};
  return {data, bytes, room};
}

bool Resize(Allocation& block, SIZE_T bytes, Zero zero, Move move) {
  if (bytes <= block.capacity) {
    if (zero == Zero::Yes && bytes > block.size)
      std::memset(static_cast<char*>(block.data) + block.size, 0, bytes - block.size);
    block.size = bytes;
    return true;
  }
  if (move == Move::Forbidden) return false;
  Allocation grown = Allocate(bytes, zero);
  if (!grown.data) return false;
  std::memcpy(grown.data, block.data, block.size);
  std::free(block.data);
  block = grown;
  return true;
}

void Release(Allocation& block) {
  std::free(block.data);
  block = {};
}

}  // namespace winplat
