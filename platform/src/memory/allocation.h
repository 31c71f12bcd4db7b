// A block of the stand-in's memory calls: the size the caller asked for and the room behind
// it, so that shrinking and regrowing stay in place. Internal to winplat.
#pragma once

#include <winplat/types.h>

namespace winplat {

enum class Zero { No, Yes };
enum class Move { Allowed, Forbidden };

struct Allocation {
  void* data = nullptr;
  SIZE_T size = 0;
  SIZE_T capacity = 0;
};

// A new block, or data == null when the memory is not there.
Allocation Allocate(SIZE_T bytes, Zero zero);

// Gives the block `bytes` bytes, moving it only where allowed; Zero::Yes clears the bytes it
// gains. False, the block unchanged, when that cannot be done.
bool Resize(Allocation& block, SIZE_T bytes, Zero zero, Move move);

void Release(Allocation& block);

}  // namespace winplat
