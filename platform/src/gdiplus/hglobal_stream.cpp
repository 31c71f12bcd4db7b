// IStream over a global memory block.
#include <objidl.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace {

// `size_` is the stream's length and may be less than the block's; `position_` may lie beyond it.
// The object starts with one reference, its creator's, and destroys itself when the last is
// released.
class HGlobalStream final : public IStream {
 public:
  HGlobalStream(HGLOBAL memory, bool deleteOnRelease)
      : memory_(memory), deleteOnRelease_(deleteOnRelease), size_(GlobalSize(memory)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream) {
      *object = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // Kept in a local because the members are gone after `delete this`.
    ULONG left = --references_;
    if (left == 0) {
      if (deleteOnRelease_) GlobalFree(memory_);
      delete this;
    }
    return left;
  }

  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG bytes, ULONG* read) override {
    if (buffer == nullptr) return STG_E_INVALIDPOINTER;
    // A position at or past the end yields 0 and avoids a wrapped subtraction. With size 10 and
    // position 7, asking for 8 bytes gives 3 and S_FALSE.
    ULONG count = position_ >= size_ ? 0 : static_cast<ULONG>(std::min<SIZE_T>(bytes, size_ - position_));
    if (count > 0) {
      // A movable block has a dependable address only while locked, so the pointer is fetched for
      // each access and not kept.
      auto* data = static_cast<const BYTE*>(GlobalLock(memory_));
      std::memcpy(buffer, data + position_, count);
      GlobalUnlock(memory_);
      position_ += count;
    }
    if (read) *read = count;
    return count < bytes ? S_FALSE : S_OK;
  }

  HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG bytes, ULONG* written) override {
    if (buffer == nullptr) return STG_E_INVALIDPOINTER;
    if (written) *written = 0;
    if (bytes == 0) return S_OK;
    // The block grows before anything is copied: size 10, position 8 and 5 bytes make it 13. If
    // that fails, data and position stay as they were.
    if (position_ + bytes > size_ && !Resize(position_ + bytes)) return STG_E_MEDIUMFULL;
    auto* data = static_cast<BYTE*>(GlobalLock(memory_));
    std::memcpy(data + position_, buffer, bytes);
    GlobalUnlock(memory_);
    position_ += bytes;
    if (written) *written = bytes;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                 ULARGE_INTEGER* newPosition) override {
    LONGLONG base;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(position_); break;
      case STREAM_SEEK_END: base = static_cast<LONGLONG>(size_); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    LONGLONG target;
    // Only overflow and positions before the start are refused. A target past the end is accepted:
    // Read then returns 0 bytes and Write extends the stream.
    if (__builtin_add_overflow(base, move.QuadPart, &target) || target < 0)
      return STG_E_INVALIDFUNCTION;
    position_ = static_cast<SIZE_T>(target);
    if (newPosition) newPosition->QuadPart = position_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER newSize) override {
    // The position is left alone, even when the new size falls below it.
    return Resize(static_cast<SIZE_T>(newSize.QuadPart)) ? S_OK : STG_E_MEDIUMFULL;
  }

  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    if (stat == nullptr) return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = size_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                   ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

 private:
  // Private, so that outside code cannot delete the stream and must go through Release.
  ~HGlobalStream() = default;

  // Reallocates only to grow; a smaller size just lowers `size_` and the block keeps its memory. A
  // failed reallocation leaves the old block in use.
  bool Resize(SIZE_T size) {
    if (size > GlobalSize(memory_)) {
      HGLOBAL grown = GlobalReAlloc(memory_, size, GMEM_MOVEABLE);  // a fixed block moves
      if (grown == nullptr) return false;
      // Reallocation may return a different handle, and the one passed in at creation is then no
      // longer the block.
      memory_ = grown;
    }
    size_ = size;
    return true;
  }

  std::atomic<ULONG> references_{1};
  HGLOBAL memory_;
  bool deleteOnRelease_;
  SIZE_T size_;
  SIZE_T position_ = 0;
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, LPSTREAM* stream) {
  if (stream == nullptr) return E_INVALIDARG;
  *stream = nullptr;
  if (memory == nullptr) {
    // A null handle asks for a new block; it starts with zero bytes and grows with the first
    // Write.
    memory = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (memory == nullptr) return E_OUTOFMEMORY;
  }
  auto* created = new (std::nothrow) HGlobalStream(memory, deleteOnRelease);
  if (created == nullptr) return E_OUTOFMEMORY;
  *stream = created;
  return S_OK;
}
