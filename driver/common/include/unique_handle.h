// Owners of the system's handles: each kind has a traits class with its invalid value and
// its close call.
#pragma once

#include <windows.h>
#include <winspool.h>

// An object owns one handle and closes it through Traits on destruction or Reset. Declaring the
// move operations removes copying, so two objects do not close the same handle.
template <class Traits>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    // A self-move must not reach Reset, which would close the handle and leave the object empty.
    if (this != &other) {
      Reset();
      handle_ = other.Release();
    }
    return *this;
  }

  HANDLE Get() const { return handle_; }
  explicit operator bool() const { return handle_ != Traits::Invalid(); }
  // Ends the ownership without closing: the caller now has to close the handle.
  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = Traits::Invalid();
    return handle;
  }
  void Reset() {
    if (handle_ != Traits::Invalid()) Traits::Close(handle_);
    handle_ = Traits::Invalid();
  }

 private:
  HANDLE handle_ = Traits::Invalid();
};

struct FileHandleTraits {
  // CreateFileW fails with this value, not with null, so a null handle would count as held here.
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE handle) { CloseHandle(handle); }
};
using UniqueFileHandle = UniqueHandle<FileHandleTraits>;

struct PrinterHandleTraits {
  static HANDLE Invalid() { return nullptr; }
  static void Close(HANDLE handle) { ClosePrinter(handle); }
};
using UniquePrinterHandle = UniqueHandle<PrinterHandleTraits>;
