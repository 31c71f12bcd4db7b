// An owned block of local memory: the page buffer, the object map, the band palette.
#pragma once

#include <windows.h>

class LocalBlock {
 public:
  LocalBlock() = default;
  ~LocalBlock() { Free(); }
  LocalBlock(const LocalBlock&) = delete;
  LocalBlock& operator=(const LocalBlock&) = delete;

  // A new block of `bytes` (contents undefined); the old one is freed. False with no block
  // when it cannot be had.
  bool Allocate(DWORD bytes);
  // One block of the old size plus `extra` with the old bytes at its start. False, with the old
  // block kept, when it cannot be had or its size would pass 32 bits.
  bool Grow(DWORD extra);
  // A block of the other's size holding its bytes; no block when the other has none.
  bool CopyFrom(const LocalBlock& other);
  void Fill(BYTE value);
  void Free();

  BYTE* Data() const { return data_; }
  DWORD Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

 private:
  BYTE* data_ = nullptr;
  DWORD size_ = 0;
};
