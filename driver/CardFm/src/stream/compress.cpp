/*
 * Packs one plane with LZO into buffers kept in the job, and falls back to the raw bytes when
 * packing gains nothing.
 */
#include "stream/compress.h"

#include <lzo/lzo1x.h>

#include <new>

bool CompressPlane(CRibbon& job, const BYTE* raw, DWORD n, PlaneBytes& out) {
  PageBuffers& buffers = job.Buffers;
  // LZO1X-1's output bound for n bytes.
  const size_t capacity = static_cast<size_t>(n) + n / 16 + 67;
  try {
    // The buffers only grow, so later planes of the same size allocate nothing.
    if (buffers.packed.size() < capacity) buffers.packed.resize(capacity);
    if (buffers.lzoWork.size() < LZO1X_1_MEM_COMPRESS) buffers.lzoWork.resize(LZO1X_1_MEM_COMPRESS);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (lzo_init() != LZO_E_OK) return false;
  lzo_uint packedLength = 0;
  if (lzo1x_1_compress(raw, n, buffers.packed.data(), &packedLength, buffers.lzoWork.data()) !=
      LZO_E_OK)
    return false;
  // Equal length also goes out raw; out then points at the caller's memory, which must outlive it.
  if (packedLength < n)
    out = {
        .data = buffers.packed.data(), .length = static_cast<DWORD>(packedLength), .compressed = 1};
  else
    out = {.data = raw, .length = n, .compressed = 0};
  return true;
}
