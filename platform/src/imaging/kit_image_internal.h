// Shared by the imaging kit's sources. Internal to winplat.
#pragma once

#include <cstdint>

namespace winplat::imaging {

// Bytes of a packed bitmap: header, the palette of an 8-bit image, the rows.
uint64_t PackedSize(uint64_t rowLength, uint64_t height, unsigned bitsPerPixel);

}  // namespace winplat::imaging
