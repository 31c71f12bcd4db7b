// A brush the printer core makes for a drawing call. Internal to winplat and the core.
//
// Its BRUSHOBJ is what the driver sees; BRUSHOBJ_pvGetRbrush finds the brush by that object's
// address and has the device realize it on first use.
#pragma once

#include <winddi.h>

#include <vector>

namespace winplat {

class EngineBrush {
 public:
  // A solid brush of a device colour.
  explicit EngineBrush(ULONG solidColor);
  // A pattern brush: realized by `realize` from `pattern` for `target`.
  EngineBrush(PFN_DrvRealizeBrush realize, SURFOBJ* target, SURFOBJ* pattern);
  ~EngineBrush();
  EngineBrush(const EngineBrush&) = delete;
  EngineBrush& operator=(const EngineBrush&) = delete;

  BRUSHOBJ* Object() { return &object_; }

  // For BRUSHOBJ_pvGetRbrush and BRUSHOBJ_pvAllocRbrush.
  PVOID Realize();
  PVOID Allocate(ULONG bytes);

 private:
  BRUSHOBJ object_{};
  PFN_DrvRealizeBrush realize_ = nullptr;
  SURFOBJ* target_ = nullptr;
  SURFOBJ* pattern_ = nullptr;
  std::vector<BYTE> realization_;
};

}  // namespace winplat
