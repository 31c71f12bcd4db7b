/*
 * Keeps a byte count apart from the room of one LocalAlloc block, and takes memory only in
 * Reserve, which copies the bytes before it frees the old block, so that a failed call there
 * changes nothing.
 */
#include "local_block.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

bool LocalBlock::Reserve(DWORD room) {
  if (room <= room_) return true;
  auto* grown = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, room));
  if (grown == nullptr) return false;
  if (size_ > 0) std::memcpy(grown, data_, size_);
  if (data_ != nullptr) LocalFree(data_);
  data_ = grown;
  room_ = room;
  return true;
}

bool LocalBlock::Allocate(DWORD bytes) {
  if (bytes == 0) {
    Free();
    return true;
  }
  // With the size at 0 Reserve has nothing to copy, and freeing a too small room first means the
  // old and new blocks are never held together.
  size_ = 0;
  if (bytes > room_) Free();
  if (!Reserve(bytes)) return false;
  size_ = bytes;
  return true;
}

bool LocalBlock::Grow(DWORD extra) {
  if (extra == 0) return true;
  if (extra > UINT32_MAX - size_) return false;
  const DWORD bytes = size_ + extra;
  if (bytes > room_) {
    const DWORD doubled = room_ > UINT32_MAX / 2 ? UINT32_MAX : room_ * 2;
    // Room 100, size 90, extra 20: 200 bytes are tried first, then the bare 110.
    if (!Reserve(std::max(bytes, doubled)) && !Reserve(bytes)) return false;
  }
  size_ = bytes;
  return true;
}

bool LocalBlock::CopyFrom(const LocalBlock& other) {
  if (!Allocate(other.size_)) return false;
  if (size_ > 0) std::memcpy(data_, other.data_, size_);
  return true;
}

void LocalBlock::Fill(BYTE value) {
  if (size_ > 0) std::memset(data_, value, size_);
}

void LocalBlock::Free() {
  if (data_ != nullptr) LocalFree(data_);
  data_ = nullptr;
  size_ = 0;
  room_ = 0;
}
