// The engine's brush objects and their realizations.
#include "gdi/engine_brush.h"

#include <winddi.h>

#include <map>
#include <mutex>

namespace winplat {
namespace {

// Drivers hand back only a BRUSHOBJ pointer; this table leads from that address to the EngineBrush
// that owns it.
struct BrushTable {
  std::mutex mutex;
  std::map<const BRUSHOBJ*, EngineBrush*> brushes;
};

BrushTable& Brushes() {
  static BrushTable table;
  return table;
}

EngineBrush* FindBrush(const BRUSHOBJ* object) {
  BrushTable& table = Brushes();
  std::lock_guard lock(table.mutex);
  // The lock covers the search alone, so the brush must outlive the caller's use of the returned
  // pointer.
  auto found = table.brushes.find(object);
  return found == table.brushes.end() ? nullptr : found->second;
}

}  // namespace

EngineBrush::EngineBrush(ULONG solidColor) {
  object_.iSolidColor = solidColor;
  BrushTable& table = Brushes();
  std::lock_guard lock(table.mutex);
  // The key is the address of a member, so a registered brush must stay where it was built.
  table.brushes[&object_] = this;
}

EngineBrush::EngineBrush(PFN_DrvRealizeBrush realize, SURFOBJ* target, SURFOBJ* pattern)
    : EngineBrush(0xFFFFFFFF) {
  realize_ = realize;
  target_ = target;
  pattern_ = pattern;
}

EngineBrush::~EngineBrush() {
  BrushTable& table = Brushes();
  std::lock_guard lock(table.mutex);
  table.brushes.erase(&object_);
}

PVOID EngineBrush::Realize() {
  // The callback is expected to call BRUSHOBJ_pvAllocRbrush, which sets pvRbrush through Allocate.
  // If it does not, the result is null and the next request tries again.
  if (object_.pvRbrush == nullptr && realize_ != nullptr)
    realize_(&object_, target_, pattern_, nullptr, nullptr, 0);
  return object_.pvRbrush;
}

PVOID EngineBrush::Allocate(ULONG bytes) {
  // A second allocation replaces the first, so pointers from earlier calls must not be kept.
  realization_.assign(bytes, 0);
  object_.pvRbrush = realization_.data();
  return object_.pvRbrush;
}

}  // namespace winplat

using namespace winplat;

PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
  if (pbo == nullptr) return nullptr;
  if (pbo->pvRbrush != nullptr) return pbo->pvRbrush;
  EngineBrush* brush = FindBrush(pbo);
  return brush ? brush->Realize() : nullptr;
}

PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
  EngineBrush* brush = pbo ? FindBrush(pbo) : nullptr;
  return brush ? brush->Allocate(cj) : nullptr;
}
