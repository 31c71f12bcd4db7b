/*
 * Repairs a private devmode record in place, replacing each checked value that is out of range
 * with a fixed fallback. The general fields come first, because the paper size selects the card
 * whose dimensions in dots then bound the areas and pattern positions of both sides. Fixed-length
 * texts get a terminator in their last element.
 */
#include <iterator>

#include "card_size.h"
#include "devmode_call.h"

namespace {

// value, or fallback when value lies outside low..high (signed comparison).
template <class T>
T Checked(T value, LONG low, LONG high, LONG fallback) {
  // Nothing is clamped to the nearer limit: a brightness of 150 in the range -100 to 100 becomes
  // 0, not 100.
  return value < low || value > high ? static_cast<T>(fallback) : value;
}

// Landscape card size in dots, the upper bound for positions and extents.
struct CardSize {
  LONG width;
  LONG height;
};

// minExtent is 0 for the black and no-black areas and 1 for the transfer areas.
void ValidateArea(Rect16& area, const CardSize& card, LONG minExtent) {
  // The last valid position is one less than the extent, as dots count from 0. A bad position
  // returns to the origin and a bad extent becomes the full card. Each field is judged on its own,
  // not the sum of position and extent.
  area.Y = Checked(area.Y, 0, card.height - 1, 0);
  area.X = Checked(area.X, 0, card.width - 1, 0);
  area.Width = Checked(area.Width, minExtent, card.width, card.width);
  area.Height = Checked(area.Height, minExtent, card.height, card.height);
}

void ValidateSide(SideSettings& side, const CardSize& card) {
  side.HalftoneMode = Checked(side.HalftoneMode, 0, 4, 0);
  side.Brightness = Checked(side.Brightness, -100, 100, 0);
  side.Contrast = Checked(side.Contrast, -100, 100, 0);
  side.Saturation = Checked(side.Saturation, -100, 100, 0);
  side.AuxFlag = Checked(side.AuxFlag, 0, 1, 0);
  side.AuxIndex = Checked(side.AuxIndex, 0, 22, 10);
  // Ends the text within its array; a path that fills every element loses its last character.
  side.AuxPath[kSettingsPathChars - 1] = 0;

  side.BlackSettingsOn = Checked(side.BlackSettingsOn, 0, 1, 1);
  // The fallbacks differ so that one method survives: if all three flags hold 7, they become 0, 0
  // and 1, leaving BlackMethodCmyK on.
  side.BlackMethodKOnlyAlt = Checked(side.BlackMethodKOnlyAlt, 0, 1, 0);
  side.BlackMethodKOnly = Checked(side.BlackMethodKOnly, 0, 1, 0);
  side.BlackMethodCmyK = Checked(side.BlackMethodCmyK, 0, 1, 1);

  ValidateArea(side.BlackArea, card, 0);
  for (int k = 0; k < 3; ++k) {
    side.NoBlackAreaOn[k] = Checked(side.NoBlackAreaOn[k], 0, 1, 0);
    ValidateArea(side.NoBlackAreas[k], card, 0);
  }

  side.NonTransferOn = Checked(side.NonTransferOn, 0, 1, 0);
  ValidateArea(side.TransferArea, card, 1);
  // With a minimum of 1, an extent of 0 becomes the full card here, while a black area may keep
  // it.
  for (Rect16& area : side.NonTransferAreas) ValidateArea(area, card, 1);

  side.UvPatternOn = Checked(side.UvPatternOn, 0, 1, 0);
  side.UvPatternGrayOn = Checked(side.UvPatternGrayOn, 0, 1, 0);
  side.UvPatternMonoOn = Checked(side.UvPatternMonoOn, 0, 1, 0);
  side.UvPatternGrayY = Checked(side.UvPatternGrayY, 0, card.height - 1, 0);
  side.UvPatternMonoY = Checked(side.UvPatternMonoY, 0, card.height - 1, 0);
  side.UvPatternGrayX = Checked(side.UvPatternGrayX, 0, card.width - 1, 0);
  side.UvPatternMonoX = Checked(side.UvPatternMonoX, 0, card.width - 1, 0);
  side.UvPatternGrayPath[kSettingsPathChars - 1] = 0;
  side.UvPatternMonoPath[kSettingsPathChars - 1] = 0;
}

}  // namespace

HRESULT ValidatePrivateDevmode(PrivateDevmode* dm) {
  if (dm == nullptr) return kNullRecordError;
  // Must precede GetCardSizeInDots, which takes this value to choose the card.
  dm->PaperSize = Checked(dm->PaperSize, 0, 3, 0);
  dm->Duplex = Checked(dm->Duplex, 0, 3, 0);
  dm->UseBack = Checked(dm->UseBack, 0, 3, 0);
  // The range starts at 1, so a zeroed record gets 2, the same mode as the defaults.
  dm->ColorMode = Checked(dm->ColorMode, 1, 2, 2);
  dm->Rotate = Checked(dm->Rotate, 0, 4, 0);
  dm->Unit = Checked(dm->Unit, 0, 2, 0);

  CardRect rect = {};
  GetCardSizeInDots(dm, dm->PaperSize, kCardLandscape, &rect);
  const CardSize card = {.width = rect.Width, .height = rect.Height};
  ValidateSide(dm->FrontSide, card);
  ValidateSide(dm->BackSide, card);

  dm->Password[std::size(dm->Password) - 1] = 0;
  dm->Changed = Checked(dm->Changed, 0, 1, 0);
  ResetInvalidCustomCardSize(*dm);
  // Repairs are not reported: the result is S_OK whether or not a value was changed.
  return S_OK;
}
