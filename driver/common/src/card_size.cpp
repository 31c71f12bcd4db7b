#include "card_size.h"

#include "private_devmode.h"

namespace {

constexpr int kCardTemplateDpi = 600;
constexpr CardRect kPortraitCard = {.Width = 1324, .Height = 2112};
constexpr CardRect kLandscapeCard = {.Width = 2112, .Height = 1324};

constexpr bool InRange(DWORD value, DWORD low, DWORD high) {
  return value >= low && value <= high;
}

}  // namespace

int GetCardSizeInDots(const PrivateDevmode* dm, SHORT /*paperIndex*/, SHORT orientation,
                      CardRect* rect) {
  if (dm == nullptr || rect == nullptr) return 0;
  // Whole multiples of the template's resolution: 1199 dpi counts as 600, anything below 600
  // (a negative value too) as none.
  const LONG scale = dm->Resolution < kCardTemplateDpi ? 0 : dm->Resolution / kCardTemplateDpi;
  switch (orientation) {
    case kCardPortrait:
      *rect = kPortraitCard;
      rect->Height *= scale;
      break;
    case kCardLandscape:
      *rect = kLandscapeCard;
      rect->Width *= scale;
      break;
    default:
      break;
  }
  return 0;
}

void ResetInvalidCustomCardSize(PrivateDevmode& dm) {
  // The limits are kept in 0.01 mm, the record's pair in 0.1 mm.
  if (InRange(dm.CustomCardWidth, kCustomCardMinWidth / 10, kCustomCardMaxWidth / 10) &&
      InRange(dm.CustomCardLength, kCustomCardMinLength / 10, kCustomCardMaxLength / 10))
    return;
  dm.CustomCardWidth = kCustomCardFallbackWidth;
  dm.CustomCardLength = kCustomCardFallbackLength;
}
