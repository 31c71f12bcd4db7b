#include "ribbon_rules.h"

#include <iterator>
#include <memory>

namespace {

constexpr int kKeep = -1;

// The switches of one face; kKeep leaves a switch as it was.
struct FaceRule {
  int monochrome;
  int colorAllowed;
  int blackSettingsOn;
  int specialPanelsOn;
};

struct SidesRule {
  FaceRule front;
  FaceRule back;
};

constexpr FaceRule kBlackOnly = {
    .monochrome = 1, .colorAllowed = 0, .blackSettingsOn = 1, .specialPanelsOn = 0};
constexpr FaceRule kColor = {
    .monochrome = 0, .colorAllowed = 1, .blackSettingsOn = 1, .specialPanelsOn = kKeep};

// The cases of double-sided printing by the ribbon's row and its ribbon mode.
enum class DuplexCase {
  SecondBlackForBack,   // a second K panel, ribbon mode 1
  SecondBlack,          // a second K panel, another mode
  BlackOnly,            // no colour panel
  PlainBlackForBack,    // no special panel, ribbon mode 1
  Plain,                // no special panel, another mode
  SpecialWithoutBlack,  // special panel without K, any mode
  SpecialBlackForBack,  // special panel, ribbon mode 1
  Special,              // special panel, another mode
};

struct DuplexRow {
  DuplexCase when;
  SidesRule rule;
};

// Double-sided printing, in DuplexCase order.
constexpr DuplexRow kDuplexRules[] = {
    {DuplexCase::SecondBlackForBack, {.front = {0, 1, 1, 0}, .back = {1, 0, 1, 0}}},
    {DuplexCase::SecondBlack, {.front = {0, 1, 1, 0}, .back = {0, 1, 1, 0}}},
    {DuplexCase::BlackOnly, {.front = {1, 0, 1, 0}, .back = {1, 0, 1, 0}}},
    {DuplexCase::PlainBlackForBack, {.front = {0, 1, 0, 0}, .back = {1, 0, 1, 0}}},
    {DuplexCase::Plain, {.front = {0, 1, 1, 0}, .back = {0, 1, 1, 0}}},
    {DuplexCase::SpecialWithoutBlack, {.front = {0, 1, 0, 1}, .back = {0, 1, 0, 1}}},
    {DuplexCase::SpecialBlackForBack, {.front = {0, 1, 0, 0}, .back = {1, 0, 1, 1}}},
    {DuplexCase::Special, {.front = {0, 1, 1, 1}, .back = {0, 1, 1, 1}}},
};
static_assert([] {
  for (size_t i = 0; i < std::size(kDuplexRules); ++i)
    if (static_cast<size_t>(kDuplexRules[i].when) != i) return false;
  return true;
}());

DuplexCase ClassifyDuplex(const ribbon::Row& row, BYTE ribbonMode) {
  const bool blackForBack = ribbonMode == 1;
  if (row.black == ribbon::Black::kSecond)
    return blackForBack ? DuplexCase::SecondBlackForBack : DuplexCase::SecondBlack;
  if (row.black == ribbon::Black::kOnly) return DuplexCase::BlackOnly;
  if (!row.HasSpecialPanel())
    return blackForBack ? DuplexCase::PlainBlackForBack : DuplexCase::Plain;
  if (row.black == ribbon::Black::kNone) return DuplexCase::SpecialWithoutBlack;
  return blackForBack ? DuplexCase::SpecialBlackForBack : DuplexCase::Special;
}

void Apply(const FaceRule& rule, SideSettings& side) {
  if (rule.monochrome != kKeep) side.Monochrome = static_cast<SHORT>(rule.monochrome);
  if (rule.colorAllowed != kKeep) side.ColorAllowed = static_cast<DWORD>(rule.colorAllowed);
  if (rule.blackSettingsOn != kKeep)
    side.BlackSettingsOn = static_cast<SHORT>(rule.blackSettingsOn);
  if (rule.specialPanelsOn != kKeep)
    side.SpecialPanelsOn = static_cast<DWORD>(rule.specialPanelsOn);
}

}  // namespace

int GetRibbonLayerKind(int ribbon) {
  const ribbon::SpecialLayers& special = ribbon::RowOf(ribbon).special;
  return special.second != ribbon::kNoLayer ? kLayerKindYmcksi : special.first;
}

LayerSettings* RibbonLayer(SideSettings& side, int layerKind) {
  return layerKind >= 0 && layerKind < kLayerCount ? &side.Layers[layerKind] : nullptr;
}

const LayerSettings* RibbonLayer(const SideSettings& side, int layerKind) {
  return RibbonLayer(const_cast<SideSettings&>(side), layerKind);
}

int ApplyRibbonRules(const DEVMODEW* publicDm, const PrivateDevmode* in, PrivateDevmode* out) {
  if (publicDm == nullptr || in == nullptr || out == nullptr) return 0;
  // The record is 22088 bytes: work on a copy off the stack.
  auto result = std::make_unique<PrivateDevmode>(*in);
  const ribbon::Row& row = ribbon::RowOf(result->Ribbon);

  SidesRule rule;
  if (publicDm->dmDuplex == DMDUP_SIMPLEX) {
    rule.front = rule.back = row.black == ribbon::Black::kOnly ? kBlackOnly : kColor;
    if (rule.front.specialPanelsOn == kKeep && row.HasSpecialPanel())
      rule.front.specialPanelsOn = 1;
    if (result->RibbonMode == 1) result->RibbonMode = 0;
  } else {
    rule = kDuplexRules[static_cast<size_t>(ClassifyDuplex(row, result->RibbonMode))].rule;
  }
  Apply(rule.front, result->FrontSide);
  Apply(rule.back, result->BackSide);
  *out = *result;
  return 1;
}
