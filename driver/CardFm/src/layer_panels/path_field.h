// A path held in a fixed-size field of a record from outside the library.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>

class PathField {
 public:
  template <size_t N>
  explicit PathField(const WCHAR (&field)[N])
      : path_(std::find(field, field + N, WCHAR{0}) == field + N ? nullptr : field),
        empty_(field[0] == 0) {}

  bool Empty() const { return empty_; }
  // The path, or null for a field without its terminator: such a field names no file.
  LPCWSTR Get() const { return path_; }

 private:
  LPCWSTR path_;
  bool empty_;
};
