// The layout of a spooler information record (PRINTER_INFO_n, JOB_INFO_n) in a caller's
// buffer. Internal to winplat.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace winplat::spooler {

// Lays a PRINTER_INFO_n record out in a caller's buffer: the fixed part first, then the
// strings and the DEVMODE it points to.
class InfoWriter {
 public:
  explicit InfoWriter(size_t fixedSize) : bytes_(fixedSize) {}

  // Records a string; its pointer is filled in by Deliver.
  void String(size_t fieldOffset, const std::u16string& text) {
    strings_.push_back({fieldOffset, bytes_.size()});
    const auto* p = reinterpret_cast<const BYTE*>(text.c_str());
    bytes_.insert(bytes_.end(), p, p + (text.size() + 1) * sizeof(char16_t));
  }
  void Blob(size_t fieldOffset, const std::vector<BYTE>& blob) {
    if (blob.empty()) return;
    while (bytes_.size() % 8) bytes_.push_back(0);
    strings_.push_back({fieldOffset, bytes_.size()});
    bytes_.insert(bytes_.end(), blob.begin(), blob.end());
  }
  void Dword(size_t fieldOffset, DWORD value) { std::memcpy(&bytes_[fieldOffset], &value, 4); }
  void Time(size_t fieldOffset, const SYSTEMTIME& time) {
    std::memcpy(&bytes_[fieldOffset], &time, sizeof time);
  }

  BOOL Deliver(LPBYTE buffer, DWORD size, LPDWORD needed) {
    if (needed) *needed = static_cast<DWORD>(bytes_.size());
    if (!buffer || size < bytes_.size()) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memcpy(buffer, bytes_.data(), bytes_.size());
    for (const auto& [field, at] : strings_) {
      BYTE* target = buffer + at;
      std::memcpy(buffer + field, &target, sizeof target);
    }
    return TRUE;
  }

 private:
  std::vector<BYTE> bytes_;
  std::vector<std::pair<size_t, size_t>> strings_;
};

}  // namespace winplat::spooler
