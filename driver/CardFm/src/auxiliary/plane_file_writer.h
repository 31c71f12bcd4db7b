// A writer of raw plane files (PlaneFileHeader, then the bytes handed to it) and the
// run-length encoding it offers. No print path uses them.
#pragma once

#include <windows.h>

#include "auxiliary/plane_file.h"

#include <span>
#include <vector>

class PlaneFileWriter {
 public:
  // Writes the header at the file's current position; the file stays the caller's. Nothing
  // is written for INVALID_HANDLE_VALUE.
  PlaneFileWriter(HANDLE file, DWORD firstDimension, DWORD secondDimension, DWORD components);
  ~PlaneFileWriter();  // closes when Close was not called
  PlaneFileWriter(const PlaneFileWriter&) = delete;
  PlaneFileWriter& operator=(const PlaneFileWriter&) = delete;

  // Appends the bytes, buffered.
  void Write(std::span<const BYTE> bytes);
  // Writes the buffer out, fills the header's total length and returns to the end of the
  // file. Returns the total length (header and data); 0 once closed or without a file.
  DWORD Close();

 private:
  void Flush();

  HANDLE file_;
  PlaneFileHeader header_ = {};
  DWORD written_ = 0;  // header and data written by this writer
  DWORD used_ = 0;
  BYTE buffer_[4096];
};

// Packets of a count byte and data: count | 0x80 for (count & 0x7F) + 1 equal bytes (2 to 128),
// count below 0x80 for count + 1 literal bytes (1 to 128).
std::vector<BYTE> EncodeRunLength(std::span<const BYTE> bytes);
