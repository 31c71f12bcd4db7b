/*
 * Exercises the Global and Heap allocation calls through their whole life: allocate, lock, resize,
 * free, and then misuse. Contents and sizes are checked after each resize, including refused ones,
 * which must leave the old block intact. Failure cases usually clear or preset the last error
 * first, so that the code read afterwards must come from the call under test.
 */
#include <windows.h>

#include "winplat_testing/machine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Hands over a global block that the caller must release with GlobalFree.
extern "C" HGLOBAL MakeTextBlock(const char* text);

namespace {

// A new fixture object is made for each test, so the machine member lives exactly as long as one
// test.
class GlobalMemory : public ::testing::Test {
  winplat::testing::ScopedMachine machine_;
};
using HeapMemory = GlobalMemory;

bool AllZero(const void* data, size_t length) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < length; ++i)
    if (bytes[i]) return false;
  return true;
}

TEST_F(GlobalMemory, MoveableBlockRoundTrip) {
  HGLOBAL block = GlobalAlloc(GHND, 100);
  ASSERT_TRUE(block);
  EXPECT_EQ(GlobalSize(block), 100u);
  char* data = static_cast<char*>(GlobalLock(block));
  ASSERT_TRUE(data);
  // A moveable block's handle is not its address; GlobalLock gives the address and GlobalHandle
  // leads back.
  EXPECT_NE(static_cast<void*>(data), block);
  EXPECT_TRUE(AllZero(data, 100));
  std::strcpy(data, "card");
  EXPECT_EQ(GlobalHandle(data), block);

  // This is the second lock. The first unlock leaves a count of 1 and returns TRUE, the next
  // reaches 0 and returns FALSE with NO_ERROR, and a third fails with ERROR_NOT_LOCKED.
  EXPECT_EQ(GlobalLock(block), data);
  EXPECT_TRUE(GlobalUnlock(block));  // still locked once
  // An unrelated error is planted so that NO_ERROR proves the unlock wrote it. FALSE alone cannot
  // tell the last unlock from a failure.
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), DWORD(NO_ERROR));
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_LOCKED));

  // Unlocked, it may move and keeps its handle and contents; the bytes it gains are zero.
  EXPECT_EQ(GlobalReAlloc(block, 1 << 20, GMEM_ZEROINIT), block);
  EXPECT_EQ(GlobalSize(block), size_t(1) << 20);
  data = static_cast<char*>(GlobalLock(block));
  EXPECT_STREQ(data, "card");
  EXPECT_TRUE(AllZero(data + 100, (1 << 20) - 100));
  // Locked, it may not move unless the caller allows it.
  EXPECT_EQ(GlobalReAlloc(block, 2 << 20, 0), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(GlobalSize(block), size_t(1) << 20);
  EXPECT_EQ(GlobalReAlloc(block, 2 << 20, GMEM_MOVEABLE), block);
  // The resize was allowed to move the block, so the address is fetched again instead of using
  // data.
  EXPECT_STREQ(static_cast<char*>(GlobalLock(block)), "card");
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(GlobalMemory, FixedBlockIsItsOwnAddressAndMovesOnlyWhenAllowed) {
  HGLOBAL block = GlobalAlloc(GPTR, 16);
  ASSERT_TRUE(block);
  EXPECT_EQ(GlobalLock(block), block);
  EXPECT_TRUE(AllZero(block, 16));
  std::strcpy(static_cast<char*>(block), "fixed");
  // The text and its terminator take 6 bytes, so they survive the cut to 8.
  EXPECT_EQ(GlobalReAlloc(block, 8, 0), block);  // shrinking stays in place
  EXPECT_EQ(GlobalSize(block), 8u);
  EXPECT_EQ(GlobalReAlloc(block, 4096, 0), nullptr);
  EXPECT_EQ(GlobalSize(block), 8u);

  // The address is the handle of a fixed block, so after a move only the returned value may be
  // used.
  HGLOBAL moved = GlobalReAlloc(block, 4096, GMEM_MOVEABLE);
  ASSERT_TRUE(moved);
  EXPECT_STREQ(static_cast<char*>(moved), "fixed");
  EXPECT_EQ(GlobalSize(moved), 4096u);
  EXPECT_EQ(LocalFree(moved), nullptr);  // local and global memory are one
}

TEST_F(GlobalMemory, UnknownHandlesFailWithInvalidHandle) {
  HGLOBAL freed = GlobalAlloc(GMEM_MOVEABLE, 8);
  ASSERT_EQ(GlobalFree(freed), nullptr);
  int onStack = 0;
  for (HGLOBAL bad : {freed, static_cast<HGLOBAL>(&onStack)}) {
    SetLastError(0);
    // GlobalFree reports failure by returning the handle it was given, and success by returning
    // null.
    EXPECT_EQ(GlobalFree(bad), bad);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_EQ(GlobalLock(bad), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_EQ(GlobalSize(bad), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalReAlloc(bad, 16, GMEM_MOVEABLE), nullptr);
    EXPECT_FALSE(GlobalUnlock(bad));
  }
  EXPECT_EQ(GlobalFree(nullptr), nullptr);

  SetLastError(0);
  // The largest possible size must be refused rather than wrap round to a small block once any
  // bookkeeping is added.
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, ~SIZE_T(0)), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
}

TEST_F(GlobalMemory, BlockOfAnotherModuleIsUsableHere) {
  HGLOBAL block = MakeTextBlock("from the library");
  ASSERT_TRUE(block);
  // Sixteen characters and the terminator.
  EXPECT_EQ(GlobalSize(block), 17u);
  EXPECT_EQ(std::string(static_cast<char*>(GlobalLock(block))), "from the library");
  GlobalUnlock(block);
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(HeapMemory, AllocatesResizesAndRefusesForeignBlocks) {
  HANDLE heap = GetProcessHeap();
  auto* data = static_cast<char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 32));
  ASSERT_TRUE(data);
  EXPECT_TRUE(AllZero(data, 32));
  EXPECT_EQ(HeapSize(heap, 0, data), 32u);
  std::strcpy(data, "heap");

  // Growing from 32 bytes to 1 MiB in place is refused, and the old block stays valid, so data
  // must not be overwritten with this result.
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, data, 1 << 20), nullptr);
  EXPECT_EQ(HeapSize(heap, 0, data), 32u);
  data = static_cast<char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, data, 1 << 20));
  ASSERT_TRUE(data);
  EXPECT_STREQ(data, "heap");
  EXPECT_TRUE(AllZero(data + 32, (1 << 20) - 32));
  EXPECT_EQ(HeapSize(heap, 0, data), size_t(1) << 20);

  int onStack = 0;
  SetLastError(0);
  EXPECT_FALSE(HeapFree(heap, 0, &onStack));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // HeapSize signals failure with the largest SIZE_T, since 0 is a valid size.
  EXPECT_EQ(HeapSize(heap, 0, &onStack), ~SIZE_T(0));
  EXPECT_EQ(HeapReAlloc(heap, 0, &onStack, 8), nullptr);
  EXPECT_TRUE(HeapFree(heap, 0, data));
  EXPECT_FALSE(HeapFree(heap, 0, data));  // a second free is refused, not a corruption
  EXPECT_TRUE(HeapFree(heap, 0, nullptr));
  EXPECT_EQ(HeapAlloc(&onStack, 0, 8), nullptr);
}

TEST_F(HeapMemory, PrivateHeapKeepsItsBlocksUntilDestroyed) {
  HANDLE heap = HeapCreate(0, 0, 0);
  ASSERT_TRUE(heap);
  ASSERT_NE(heap, GetProcessHeap());
  auto* data = static_cast<char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 16));
  ASSERT_TRUE(data);
  EXPECT_TRUE(AllZero(data, 16));
  EXPECT_FALSE(HeapFree(GetProcessHeap(), 0, data)) << "a block belongs to its own heap";
  // Without the in-place flag even shrinking may move the block, so the pointer is taken anew.
  data = static_cast<char*>(HeapReAlloc(heap, 0, data, 4));
  ASSERT_TRUE(data);
  EXPECT_EQ(HeapSize(heap, 0, data), 4u);
  ASSERT_TRUE(HeapAlloc(heap, 0, 64));  // left for HeapDestroy to free
  EXPECT_TRUE(HeapDestroy(heap));

  SetLastError(0);
  // Destroying the heap ends its handle too, so both allocating from it and destroying it again
  // fail.
  EXPECT_EQ(HeapAlloc(heap, 0, 8), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(HeapDestroy(heap));
  // The process heap is shared by the whole program and cannot be destroyed.
  EXPECT_FALSE(HeapDestroy(GetProcessHeap()));
}

}  // namespace
