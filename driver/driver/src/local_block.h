// An owned block of local memory: the page buffer, the object map, the band palette. A block
// keeps its room when it shrinks, so that the pages of a document reuse one allocation.
#pragma once

#include <windows.h>

class LocalBlock {
 public:
  LocalBlock() = default;
  ~LocalBlock() { Free(); }
  LocalBlock(const LocalBlock&) = delete;
  LocalBlock& operator=(const LocalBlock&) = delete;

  // A block of `bytes` (contents undefined), in the old room when it is large enough. False
  // with no block when it cannot be had.
  bool Allocate(DWORD bytes);
  // The old size plus `extra` with the old bytes at its start; the room at least doubles when
  // it must grow. False, with the old block kept, when it cannot be had or its size would pass
  // 32 bits.
  bool Grow(DWORD extra);
  // Room for `room` bytes, the block's bytes kept. False, the block unchanged, when it cannot
  // be had.
  bool Reserve(DWORD room);
  // A block of the other's size holding its bytes; no block when the other has none.
  bool CopyFrom(const LocalBlock& other);
  void Fill(BYTE value);
  // Size 0; the room stays for the next Allocate or Grow.
  void Clear() { size_ = 0; }
  // Size 0 and the room released.
  void Free();

  BYTE* Data() const { return data_; }
  DWORD Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

 private:
  BYTE* data_ = nullptr;
  DWORD size_ = 0;
  DWORD room_ = 0;
};
