// The file formats the resource compiler reads: .bmp (24 bits), .ico (32-bit images with
// their AND masks, a 256 x 256 image as PNG) and .png.
#pragma once

#include "canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace uirc {

std::vector<uint8_t> BmpFile24(const Canvas& picture);
std::vector<uint8_t> PngFile(const Canvas& picture);
// One image per canvas, each square; 256 x 256 is stored as PNG.
std::vector<uint8_t> IcoFile(const std::vector<Canvas>& images);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace uirc
