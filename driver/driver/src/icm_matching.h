// The driver's own colour matching: sRGB to the printer's device profile with Little CMS 2.
#pragma once

#include <windows.h>

// A document's transform, shared by the row bands of its pages: made without Little CMS's
// one-pixel cache, so that TransformRow may run on several threads at once. Opening fails
// quietly: a page without a transform is not matched.
class IcmMatching {
 public:
  IcmMatching() = default;
  ~IcmMatching() { Close(); }
  IcmMatching(const IcmMatching&) = delete;
  IcmMatching& operator=(const IcmMatching&) = delete;

  // Opens the system sRGB profile and the device profile "TLV820CMS.dat" beside the plug-in.
  bool Open();
  bool IsOpen() const { return transform_ != nullptr; }
  // Transforms `pixels` pixels of B, G, R from `in` to `out` (which may not overlap); safe on
  // several threads at once.
  void TransformRow(const BYTE* in, BYTE* out, DWORD pixels) const;
  void Close();

 private:
  void* transform_ = nullptr;
  void* srgb_ = nullptr;
};
