// The driver's own colour matching: sRGB to the printer's device profile with Little CMS 2.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

// A document's transform, shared by the row bands of its pages: made without Little CMS's
// one-pixel cache, so that it may run on several threads at once. Each band's rows go through
// a cache of colours matched lately of their own, kept for the next band when they are done.
// Opening fails quietly: a page without a transform is not matched.
class IcmMatching {
 public:
  IcmMatching();
  ~IcmMatching();
  IcmMatching(const IcmMatching&) = delete;
  IcmMatching& operator=(const IcmMatching&) = delete;

  // Opens the system sRGB profile and the device profile "TLV820CMS.dat" beside the plug-in.
  bool Open();
  bool IsOpen() const { return transform_ != nullptr; }
  struct ColourCache;
  // Rows matched one after the other on one thread, through one cache.
  class Rows {
   public:
    explicit Rows(const IcmMatching& matching);
    ~Rows();
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    // Transforms `pixels` pixels of B, G, R from `in` to `out` (which may not overlap), each
    // as Little CMS transforms it alone.
    void Transform(const BYTE* in, BYTE* out, DWORD pixels);

   private:
    const IcmMatching& matching_;
    std::unique_ptr<ColourCache> cache_;  // null when none could be had
  };

  // One row by itself; safe on several threads at once, as are the Rows of each.
  void TransformRow(const BYTE* in, BYTE* out, DWORD pixels) const;
  // The same without the cache: every colour goes to Little CMS.
  void TransformEach(const BYTE* in, BYTE* out, DWORD pixels) const;
  void Close();

 private:
  std::unique_ptr<ColourCache> TakeCache() const;
  void GiveCache(std::unique_ptr<ColourCache> cache) const;

  void* transform_ = nullptr;
  void* srgb_ = nullptr;
  uint64_t number_ = 0;  // this transform's, told apart from every other one of the process
};
