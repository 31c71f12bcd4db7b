// The unsharp mask on 24-bit rows, inside the imaging kit.
#pragma once

#include <windows.h>

#include <span>
#include <vector>

namespace imaging {

// The weights of a Gaussian of standard deviation sigma, normalised to a sum of 1, from -h to
// +h with h = ceil(3 sigma), at most maxHalfWidth. A sigma <= 0 gives the single weight 1.
// Throws std::bad_alloc.
std::vector<float> GaussianKernel(float sigma, DWORD maxHalfWidth);

// The widest vectors the filter uses; every width gives the same bytes.
enum class VectorWidth { Plain, Avx2, Avx512 };
// The widest this processor has.
VectorWidth WidestVectors();

// Sharpens height rows of width 24-bit pixels, rowLength bytes apart, in place (the padding
// bytes of each row are left as they are). Edge pixels are repeated beyond the image for the
// blur. Vectors no wider than `vectors` and the processor's. The rows are split into `bands`
// run on the thread pool (0: one per processor, one for a small image); every split gives the
// same bytes. Throws std::bad_alloc.
void UnsharpMaskRgb24(BYTE* pixels, DWORD width, DWORD height, DWORD rowLength,
                      std::span<const float> kernel, float amount, int threshold,
                      VectorWidth vectors = VectorWidth::Avx512, DWORD bands = 0);

}  // namespace imaging
