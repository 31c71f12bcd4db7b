#include "ribbon_rules.h"

#include <iterator>
#include <memory>

#include "ribbon_type.h"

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

enum class DuplexCase {
  SecondBlackForBack,  // YMCKK, ribbon mode 1
  Ymckk,               // YMCKK, another mode
  BlackOnly,           // K-Only, White
  PlainBlackForBack,   // no special panel, ribbon mode 1
  Plain,               // no special panel, another mode
  Ymcs,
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
    {DuplexCase::Ymckk, {.front = {0, 1, 1, 0}, .back = {0, 1, 1, 0}}},
    {DuplexCase::BlackOnly, {.front = {1, 0, 1, 0}, .back = {1, 0, 1, 0}}},
    {DuplexCase::PlainBlackForBack, {.front = {0, 1, 0, 0}, .back = {1, 0, 1, 0}}},
    {DuplexCase::Plain, {.front = {0, 1, 1, 0}, .back = {0, 1, 1, 0}}},
    {DuplexCase::Ymcs, {.front = {0, 1, 0, 1}, .back = {0, 1, 0, 1}}},
    {DuplexCase::SpecialBlackForBack, {.front = {0, 1, 0, 0}, .back = {1, 0, 1, 1}}},
    {DuplexCase::Special, {.front = {0, 1, 1, 1}, .back = {0, 1, 1, 1}}},
};
static_assert([] {
  for (size_t i = 0; i < std::size(kDuplexRules); ++i)
    if (static_cast<size_t>(kDuplexRules[i].when) != i) return false;
  return true;
}());

bool IsBlackOnlyRibbon(int ribbon) {
  return ribbon == static_cast<int>(RibbonType::K_Only) ||
         ribbon == static_cast<int>(RibbonType::White);
}

DuplexCase ClassifyDuplex(int ribbon, BYTE ribbonMode) {
  const bool blackForBack = ribbonMode == 1;
  if (ribbon == static_cast<int>(RibbonType::YMCKK))
    return blackForBack ? DuplexCase::SecondBlackForBack : DuplexCase::Ymckk;
  if (IsBlackOnlyRibbon(ribbon)) return DuplexCase::BlackOnly;
  if (GetRibbonLayerKind(ribbon) == -1)
    return blackForBack ? DuplexCase::PlainBlackForBack : DuplexCase::Plain;
  if (ribbon == static_cast<int>(RibbonType::YMCS)) return DuplexCase::Ymcs;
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
  if (!IsRibbonTypeCode(ribbon)) return -1;
  switch (static_cast<RibbonType>(ribbon)) {
    case RibbonType::YMCKH:
      return kLayerH;
    case RibbonType::YMCKI:
      return kLayerI;
    case RibbonType::YMCS:
    case RibbonType::YMCSK:
    case RibbonType::YMCKS:
      return kLayerS;
    case RibbonType::YMCFK:
      return kLayerF;
    case RibbonType::YMCKSI:
      return kLayerKindYmcksi;
    case RibbonType::YMCK:
    case RibbonType::YMCKK:
    case RibbonType::YMCK_Half:
    case RibbonType::YMCKK_Half:
    case RibbonType::YMCKO:
    case RibbonType::YMCKIKI:
    case RibbonType::YMCKU:
    case RibbonType::K_Only:
    case RibbonType::YMCKT:
    case RibbonType::YMCKOK:
    case RibbonType::YMCKO_HALF:
    case RibbonType::YMCKO_Thick:
    case RibbonType::YMCPgKO:
    case RibbonType::YMCKOKO:
    case RibbonType::YMCPsKO:
    case RibbonType::YMCUKO:
    case RibbonType::YMCKOO:
    case RibbonType::YMCKO300:
    case RibbonType::YMCKO300E:
    case RibbonType::YMCKO500:
    case RibbonType::YMCKO350:
    case RibbonType::White:
      return -1;
  }
  return -1;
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
  const int ribbon = result->Ribbon;

  SidesRule rule;
  if (publicDm->dmDuplex == DMDUP_SIMPLEX) {
    rule.front = rule.back = IsBlackOnlyRibbon(ribbon) ? kBlackOnly : kColor;
    if (rule.front.specialPanelsOn == kKeep && GetRibbonLayerKind(ribbon) != -1)
      rule.front.specialPanelsOn = 1;
    if (result->RibbonMode == 1) result->RibbonMode = 0;
  } else {
    rule = kDuplexRules[static_cast<size_t>(ClassifyDuplex(ribbon, result->RibbonMode))].rule;
  }
  Apply(rule.front, result->FrontSide);
  Apply(rule.back, result->BackSide);
  *out = *result;
  return 1;
}
