// A module of its own that hands out global memory, as a library returns a block to its caller.
#include <windows.h>

#include <cstring>

extern "C" __attribute__((visibility("default"))) HGLOBAL MakeTextBlock(const char* text) {
  SIZE_T length = std::strlen(text) + 1;
  HGLOBAL block = GlobalAlloc(GHND, length);
  if (!block) return nullptr;
  std::memcpy(GlobalLock(block), text, length);
  GlobalUnlock(block);
  return block;
}
