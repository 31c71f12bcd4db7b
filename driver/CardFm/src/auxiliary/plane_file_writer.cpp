#include "auxiliary/plane_file_writer.h"

#include <cstring>

namespace {

// The buffer goes out before an append would take it past this.
constexpr DWORD kBufferLimit = 4093;
constexpr size_t kMaxPacketBytes = 128;

PlaneFileHeader MakeHeader(DWORD total, DWORD first, DWORD second, DWORD components) {
  PlaneFileHeader header;
  PutU32Be(header.HeaderLength, sizeof header);
  PutU32Be(header.TotalLength, total);
  PutU32Be(header.One, 1);
  PutU32Be(header.FirstDimension, first);
  PutU32Be(header.SecondDimension, second);
  std::memcpy(header.Kind, "GRAY", 4);
  PutU32Be(header.One24, 1);
  PutU32Be(header.Components, components);
  PutU32Be(header.Four, 4);
  return header;
}

void WriteAll(HANDLE file, const void* data, DWORD length) {
  DWORD done = 0;
  WriteFile(file, data, length, &done, nullptr);
}

}  // namespace

PlaneFileWriter::PlaneFileWriter(HANDLE file, DWORD firstDimension, DWORD secondDimension,
                                 DWORD components)
    : file_(file) {
  if (file_ == INVALID_HANDLE_VALUE) return;
  PlaneFileHeader header = MakeHeader(0, firstDimension, secondDimension, components);
  WriteAll(file_, &header, sizeof header);
  written_ = sizeof header;
  header_ = header;
}

PlaneFileWriter::~PlaneFileWriter() {
  Close();
}

void PlaneFileWriter::Write(std::span<const BYTE> bytes) {
  if (file_ == INVALID_HANDLE_VALUE) return;
  if (used_ + bytes.size() > kBufferLimit) Flush();
  if (bytes.size() > kBufferLimit) {
    WriteAll(file_, bytes.data(), static_cast<DWORD>(bytes.size()));
    written_ += static_cast<DWORD>(bytes.size());
    return;
  }
  std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
  used_ += static_cast<DWORD>(bytes.size());
}

void PlaneFileWriter::Flush() {
  if (used_ == 0) return;
  WriteAll(file_, buffer_, used_);
  written_ += used_;
  used_ = 0;
}

DWORD PlaneFileWriter::Close() {
  if (file_ == INVALID_HANDLE_VALUE) return 0;
  Flush();
  const DWORD total = written_;
  PutU32Be(header_.TotalLength, total);
  SetFilePointer(file_, -static_cast<LONG>(total), nullptr, FILE_CURRENT);
  WriteAll(file_, &header_, sizeof header_);
  SetFilePointer(file_, 0, nullptr, FILE_END);
  file_ = INVALID_HANDLE_VALUE;
  return total;
}

std::vector<BYTE> EncodeRunLength(std::span<const BYTE> bytes) {
  std::vector<BYTE> out;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t run = 1;
    while (at + run < bytes.size() && run < kMaxPacketBytes && bytes[at + run] == bytes[at]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<BYTE>(0x80 | (run - 1)));
      out.push_back(bytes[at]);
      at += run;
      continue;
    }
    // Literals up to the next pair of equal bytes.
    size_t literal = 1;
    while (at + literal < bytes.size() && literal < kMaxPacketBytes &&
           !(at + literal + 1 < bytes.size() && bytes[at + literal] == bytes[at + literal + 1]))
      ++literal;
    out.push_back(static_cast<BYTE>(literal - 1));
    out.insert(out.end(), bytes.begin() + at, bytes.begin() + at + literal);
    at += literal;
  }
  return out;
}
