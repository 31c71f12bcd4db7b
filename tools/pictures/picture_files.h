// The picture files the resource compiler reads, written at build time: .bmp (any depth, with
// its colour table), .ico (32-bit images with their AND masks, or PNG) and .png.
#pragma once

#include "canvas.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pictures {

// Little-endian bytes.
struct Bytes {
  std::vector<uint8_t> data;
  void U8(uint32_t v) { data.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) {
    U8(v & 0xFF);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
};

// A BITMAPINFOHEADER with no compression; the fields a writer may leave 0 are 0 by default.
struct DibHeader {
  int width = 0, height = 0, bits = 0;
  uint32_t imageSize = 0;
  uint32_t pelsPerMeter = 2835;  // 72 dpi
  uint32_t colorsUsed = 0, colorsImportant = 0;
};
void PutDibHeader(Bytes& out, const DibHeader& header);

// A .bmp of `rows` (bottom-up, each already padded to 4 bytes) behind its headers and its
// colour table (0x00RRGGBB each).
std::vector<uint8_t> BmpFile(const DibHeader& header, const std::vector<uint32_t>& palette,
                             const std::vector<uint8_t>& rows);
// The picture at 24 bits, laid over white where it leaves a pixel partly open.
std::vector<uint8_t> BmpFile24(const Canvas& picture);

// `pixels`: rows from the top, RGBA (alpha) or RGB, 8 bits a channel.
std::vector<uint8_t> PngFile(int width, int height, bool alpha, const std::vector<uint8_t>& pixels);
std::vector<uint8_t> PngFile(const Canvas& picture);

// A 32-bit icon image of `argb` (0xAARRGGBB, rows from the top): the colour rows bottom-up,
// then the AND mask (set where alpha is 0). `header` gives the fields beyond the size.
std::vector<uint8_t> IconDib(int size, const std::vector<uint32_t>& argb, DibHeader header = {});

struct IconImage {
  int size = 0;  // square; 256 is written as 0 in the directory
  std::vector<uint8_t> data;  // an IconDib or a PNG file
  uint32_t planes = 1, bitCount = 32;
};
std::vector<uint8_t> IcoFile(const std::vector<IconImage>& images);
// One image per canvas, each square; 256 x 256 is stored as PNG.
std::vector<uint8_t> IcoFile(const std::vector<Canvas>& images);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// A file of a picture generator: its name in the output folder and what makes its bytes.
struct PictureFile {
  std::string name;
  std::function<std::vector<uint8_t>()> bytes;
};
// The whole of a picture generator's main, for the command line "<program> <output folder>":
// makes and writes the files in order. Returns main's exit code: 0; 1 when a file cannot be
// written (told on stderr, the later ones not made); 2 for another command line (the usage
// told).
int WritePictures(int argc, char** argv, const char* program,
                  const std::vector<PictureFile>& files);

}  // namespace pictures
