// The imaging kit: an in-memory device-independent bitmap of 8 or 24 bits per pixel (rows
// bottom row first, each padded to 4 bytes) with the few operations the format library uses.
// A method that fails leaves the image as it was, except CreateFromPixels, which empties it.
#pragma once

#include <windows.h>

#include <array>
#include <vector>

class KitImage {
 public:
  KitImage() = default;
  // Leaves its pixel store to the next image made on the thread.
  ~KitImage();
  KitImage(const KitImage&) = default;
  KitImage& operator=(const KitImage&) = default;
  KitImage(KitImage&&) = default;
  KitImage& operator=(KitImage&&) = default;

  // Copies height rows of rowLength bytes each from pixels, in their stored order. Accepts 8
  // and 24 bits per pixel; an 8-bit image starts with the grey ramp as its palette. False for
  // another depth, a zero size, rows too short for width pixels, or no memory.
  bool CreateFromPixels(const BYTE* pixels, DWORD width, DWORD height, WORD bitsPerPixel,
                        DWORD rowLength);

  // Reads an uncompressed 8- or 24-bit bitmap file (rows stored either way up; an 8-bit
  // file's colour table becomes the palette). False, with the image as it was, for a file that
  // cannot be read or is not such a bitmap.
  bool Load(const WCHAR* path);

  // Replaces the first count (at most 256) palette entries. A 24-bit image has no palette and
  // ignores it.
  void SetPalette(const RGBQUAD* colours, DWORD count);

  // Blurs a copy with a Gaussian of standard deviation radius (none for radius <= 0) and
  // moves each channel value v away from its blurred value b, to v + amount * (v - b) limited
  // to 0..255, wherever |v - b| >= threshold. An 8-bit image is filtered in 24 bits and mapped
  // back to its own palette. False for an empty image, a radius or amount that is not finite,
  // or no memory.
  bool UnsharpMask(float radius, float amount, int threshold);

  // 8 bits to 24 through the palette; a 24-bit image stays as it is.
  bool ToRgb24();
  // 24 bits to 8 on the given 256 colours: each pixel takes the nearest (squared distance
  // over red, green and blue; the lowest index among equals). False for an 8-bit image.
  bool ToPalette8(const std::array<RGBQUAD, 256>& palette);

  bool IsValid() const { return !pixels_.empty(); }
  DWORD Width() const { return width_; }
  DWORD Height() const { return height_; }
  WORD BitsPerPixel() const { return bitsPerPixel_; }
  DWORD RowLength() const { return rowLength_; }
  // Height rows of RowLength bytes, bottom row first.
  const BYTE* Pixels() const { return pixels_.data(); }
  // 256 entries for an 8-bit image, null for a 24-bit one.
  const RGBQUAD* Palette() const { return bitsPerPixel_ == 8 ? palette_.data() : nullptr; }

  // Bytes of the packed bitmap: the 40-byte header, the 1024-byte palette of an 8-bit image,
  // the rows. 0 for an empty image.
  DWORD PackedSize() const;
  // Writes the packed bitmap (PackedSize() bytes) to destination. False for an empty image or
  // a capacity below PackedSize(), with nothing written.
  bool WritePackedDib(BYTE* destination, size_t capacity) const;

 private:
  DWORD width_ = 0;
  DWORD height_ = 0;
  WORD bitsPerPixel_ = 0;
  DWORD rowLength_ = 0;
  std::array<RGBQUAD, 256> palette_{};
  std::vector<BYTE> pixels_;
};
