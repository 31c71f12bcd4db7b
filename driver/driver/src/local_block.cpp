#include "local_block.h"

#include <cstdint>
#include <cstring>

bool LocalBlock::Allocate(DWORD bytes) {
  Free();
  if (bytes == 0) return true;
  data_ = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, bytes));
  if (data_ == nullptr) return false;
  size_ = bytes;
  return true;
}

bool LocalBlock::Grow(DWORD extra) {
  if (extra == 0) return true;
  if (extra > UINT32_MAX - size_) return false;
  const DWORD bytes = size_ + extra;
  auto* grown = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, bytes));
  if (grown == nullptr) return false;
  if (size_ > 0) std::memcpy(grown, data_, size_);
  Free();
  data_ = grown;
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
}
