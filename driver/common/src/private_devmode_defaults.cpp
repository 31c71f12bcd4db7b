/*
 * Resets a private devmode record to its defaults. The record is zeroed first, so a field that is
 * not named here ends as zero. Resolution must be set before the card is measured, because the
 * side areas are derived from that size in dots. The front side is then completed and copied whole
 * to the back, so both start out identical.
 */
#include "private_devmode.h"

#include <cstring>

#include "card_size.h"
#include "ribbon_table.h"

namespace {

// Index into kColorPresets, so a new side starts with brightness, contrast and saturation 0 and
// sharpness 3.
constexpr SHORT kDefaultColorStyle = 1;

constexpr ColorPreset kColorPresets[3] = {
    {.Brightness = 20, .Contrast = 40, .Saturation = 20, .Sharpness = 3},
    {.Brightness = 0, .Contrast = 0, .Saturation = 0, .Sharpness = 3},
    {.Brightness = 0, .Contrast = 0, .Saturation = 0, .Sharpness = 3},
};

struct LayerDefault {
  BYTE value;
  SHORT coverageMode;
};

// Indexed by LayerIndex.
constexpr LayerDefault kLayerDefaults[kLayerCount] = {
    {.value = 255, .coverageMode = 1},
    {.value = 255, .coverageMode = 0},
    {.value = 255, .coverageMode = 1},
    {.value = 180, .coverageMode = 1},
};

// One dot at the origin. ValidateArea accepts 1 as the smallest transfer extent, whereas a width
// or height of 0 there would be widened to the whole card.
constexpr Rect16 kUnitArea = {.X = 0, .Y = 0, .Width = 1, .Height = 1};

// Expects a zeroed block; what is not set here stays zero, every path empty.
void SetSideDefaults(SideSettings& side, const CardRect& card) {
  const Rect16 wholeCard = {.X = 0,
                            .Y = 0,
                            .Width = static_cast<SHORT>(card.Width),
                            .Height = static_cast<SHORT>(card.Height)};

  // Copied as one block, so the member must hold at least these three presets in the same layout.
  std::memcpy(side.ColorPresets, kColorPresets, sizeof(kColorPresets));
  side.ColorStyle = kDefaultColorStyle;
  const ColorPreset& current = kColorPresets[kDefaultColorStyle];
  side.Brightness = current.Brightness;
  side.Contrast = current.Contrast;
  side.Saturation = current.Saturation;
  side.Sharpness = current.Sharpness;
  // Also the value ValidateSide falls back to.
  side.AuxIndex = 10;

  side.BlackSettingsOn = 1;
  side.BlackMethodKOnly = 1;
  for (Rect16& area : side.NoBlackAreas) area = kUnitArea;
  side.BlackArea = wholeCard;
  side.BlackObjectText = 1;
  side.BlackObjectFigure = 1;
  side.BlackObjectMonoImage = 1;

  side.TransferArea = wholeCard;
  for (Rect16& area : side.NonTransferAreas) area = kUnitArea;

  side.ColorAllowed = 1;
  side.HalftoneParameter = 12;
  side.SpecialPanelsOn = 1;
  for (int i = 0; i < kLayerCount; ++i) {
    LayerSettings& layer = side.Layers[i];
    layer.Value = kLayerDefaults[i].value;
    layer.CoverageMode = kLayerDefaults[i].coverageMode;
    layer.CoverageColor = 1;
    layer.HalftoneMethod = 1;
  }
  side.ResolutionModes = 0x101;
}

}  // namespace

// The printer handle is not used, so the defaults are the same for every printer.
HRESULT SetPrivateDevmodeDefaults(HANDLE /*printer*/, PrivateDevmode* dm) {
  if (dm == nullptr) return kNullRecordError;

  std::memset(dm, 0, sizeof(*dm));
  dm->Size = kPrivateDevmodeSize;
  dm->Signature = kPrivateDevmodeSignature;
  dm->Version = kPrivateDevmodeVersion;
  dm->Unit = 1;
  dm->Resolution = kDefaultResolution;

  // The side areas cover the landscape card at the default resolution.
  CardRect card = {};
  // PaperSize is still 0 from the memset, so the areas are sized for paper 0.
  GetCardSizeInDots(dm, dm->PaperSize, kCardLandscape, &card);
  SetSideDefaults(dm->FrontSide, card);
  // Must follow SetSideDefaults; a front setting changed after this line would not reach the back.
  dm->BackSide = dm->FrontSide;

  dm->Ribbon = static_cast<SHORT>(RibbonType::YMCK);
  dm->RibbonHVal = 255;
  // Lets QueryPrinterRibbon replace the YMCK default with the ribbon the printer reports.
  dm->AutoRbCheck = 1;
  dm->IsSmEnable = 1;
  dm->IsMnlEjectCrd = 1;
  dm->PrinterRibbonMask = kDefaultRibbonMask;
  dm->AllowedRibbonMask = kDefaultRibbonMask;
  // Assumed present until QueryPrinterRibbon learns otherwise.
  dm->HasDuplexUnit = 1;
  dm->LockedOrientation = kCardLandscape;
  dm->SpecialPanelRibbonMask = kDefaultSpecialPanelRibbonMask;
  dm->DuplexOverride = 1;
  dm->ColorMode = 2;

  // The zeroed custom card pair is out of its limits and takes the fallback size.
  ResetInvalidCustomCardSize(*dm);
  return S_OK;
}
