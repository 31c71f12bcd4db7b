// Owners of the system's handles: a handle kind is a traits class naming its type, its invalid
// value and its close call, so that every path out of a scope releases what it opened.
//   UniqueHandle<Traits>  owns one handle; moves, never copies; CloseHeld releases a handle
//                         that a plain record or global holds
//   Unique*               the kinds that need no header beyond windows.h; printers, sockets
//                         and device-information sets have headers of their own
#pragma once

#include <windows.h>

#include <utility>

template <class Traits>
class UniqueHandle {
 public:
  using Type = typename Traits::Type;

  UniqueHandle() = default;
  explicit UniqueHandle(Type handle) : handle_(handle) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  Type Get() const { return handle_; }
  explicit operator bool() const { return Traits::IsValid(handle_); }
  // Gives the handle up: the caller closes it.
  Type Release() {
    const Type handle = handle_;
    handle_ = Traits::Invalid();
    return handle;
  }
  // Closes the handle held, if any, and holds `handle` instead.
  void Reset(Type handle = Traits::Invalid()) {
    if (Traits::IsValid(handle_)) Traits::Close(handle_);
    handle_ = handle;
  }
  // For a call that returns the handle through a pointer: what was held is closed first.
  Type* Put() {
    Reset();
    return &handle_;
  }

  // Closes the handle a plain variable holds (a copyable record's field, a module's global),
  // if it holds one, and leaves `empty` in its place.
  static void CloseHeld(Type& handle, Type empty = Traits::Invalid()) {
    UniqueHandle(std::exchange(handle, empty)).Reset();
  }

 private:
  Type handle_ = Traits::Invalid();
};

// Kernel objects: events, mutexes, threads, processes, pipes, files. A failed create returns
// NULL or INVALID_HANDLE_VALUE by call; neither is closed.
struct KernelHandleTraits {
  using Type = HANDLE;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
  static void Close(Type handle) { CloseHandle(handle); }
};
using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
using UniqueEvent = UniqueKernelHandle;
using UniqueThread = UniqueKernelHandle;

// As a kernel handle, empty as INVALID_HANDLE_VALUE, which CreateFileW returns on failure.
struct FileHandleTraits : KernelHandleTraits {
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
};
using UniqueFileHandle = UniqueHandle<FileHandleTraits>;

// SetupDiOpenClassRegKeyExW returns INVALID_HANDLE_VALUE on failure, RegOpenKeyExW leaves NULL;
// neither is closed.
struct RegistryKeyTraits {
  using Type = HKEY;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type key) {
    return key != nullptr && key != static_cast<Type>(INVALID_HANDLE_VALUE);
  }
  static void Close(Type key) { RegCloseKey(key); }
};
using UniqueRegistryKey = UniqueHandle<RegistryKeyTraits>;

struct ModuleTraits {
  using Type = HMODULE;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type module) { return module != nullptr; }
  static void Close(Type module) { FreeLibrary(module); }
};
using UniqueModule = UniqueHandle<ModuleTraits>;

struct GlobalMemoryTraits {
  using Type = HGLOBAL;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type memory) { return memory != nullptr; }
  static void Close(Type memory) { GlobalFree(memory); }
};
using UniqueGlobalMemory = UniqueHandle<GlobalMemoryTraits>;
