// Global, local and heap memory. One table per process: a block allocated in one module may be
// locked, sized and freed in another.
#pragma once

#include <winplat/types.h>

#include <cstring>

// Global memory. A GMEM_FIXED block's handle is its address; a GMEM_MOVEABLE block's handle is
// not, and GlobalLock gives its address.
#define GMEM_FIXED 0x0000U
#define GMEM_MOVEABLE 0x0002U
#define GMEM_ZEROINIT 0x0040U
#define GMEM_SHARE 0x2000U     // accepted, no effect
#define GMEM_DDESHARE 0x2000U  // accepted, no effect
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

WINPLAT_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// A moveable block keeps its handle; a fixed one moves only with GMEM_MOVEABLE and then gets a
// new handle. Null on failure, the block unchanged.
WINPLAT_API HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags);
WINPLAT_API LPVOID GlobalLock(HGLOBAL memory);
// Nonzero while the block stays locked; FALSE with NO_ERROR when it is unlocked.
WINPLAT_API BOOL GlobalUnlock(HGLOBAL memory);
WINPLAT_API SIZE_T GlobalSize(HGLOBAL memory);
WINPLAT_API HGLOBAL GlobalHandle(LPCVOID address);
// Null on success; the handle itself on failure.
WINPLAT_API HGLOBAL GlobalFree(HGLOBAL memory);

// Local memory: the same blocks as global memory.
#define LMEM_FIXED 0x0000U
#define LMEM_MOVEABLE 0x0002U
#define LMEM_ZEROINIT 0x0040U
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)

WINPLAT_API HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
WINPLAT_API HLOCAL LocalReAlloc(HLOCAL memory, SIZE_T bytes, UINT flags);
WINPLAT_API LPVOID LocalLock(HLOCAL memory);
WINPLAT_API BOOL LocalUnlock(HLOCAL memory);
WINPLAT_API SIZE_T LocalSize(HLOCAL memory);
WINPLAT_API HLOCAL LocalFree(HLOCAL memory);

// The process heap.
#define HEAP_NO_SERIALIZE 0x00000001U          // accepted, no effect
#define HEAP_GENERATE_EXCEPTIONS 0x00000004U   // accepted, no effect
#define HEAP_ZERO_MEMORY 0x00000008U
#define HEAP_REALLOC_IN_PLACE_ONLY 0x00000010U

WINPLAT_API HANDLE GetProcessHeap();
// A private heap; HeapDestroy frees every block still in it. Sizes are accepted and not
// enforced.
WINPLAT_API HANDLE HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);
WINPLAT_API BOOL HeapDestroy(HANDLE heap);
WINPLAT_API LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
WINPLAT_API LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID memory, SIZE_T bytes);
WINPLAT_API BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID memory);
// (SIZE_T)-1 for a block the heap does not hold.
WINPLAT_API SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID memory);

#define ZeroMemory(destination, length) std::memset((destination), 0, (length))
#define FillMemory(destination, length, fill) std::memset((destination), (fill), (length))
#define CopyMemory(destination, source, length) std::memcpy((destination), (source), (length))
#define MoveMemory(destination, source, length) std::memmove((destination), (source), (length))
#define RtlZeroMemory ZeroMemory
#define RtlCopyMemory CopyMemory
#define RtlMoveMemory MoveMemory
#define RtlFillMemory FillMemory
