// The card's size in printer dots and the limits of a custom card size.
#pragma once

#include <windows.h>

#include <cstddef>

struct PrivateDevmode;

// The resolution, in dots per inch, that a record's defaults ask for.
inline constexpr SHORT kDefaultResolution = 600;

inline constexpr SHORT kCardPortrait = 1;
inline constexpr SHORT kCardLandscape = 2;

// Custom card limits in 0.01 mm; the private record keeps its pair in 0.1 mm.
inline constexpr DWORD kCustomCardMinWidth = 5000;
inline constexpr DWORD kCustomCardMaxWidth = 6000;
inline constexpr DWORD kCustomCardMinLength = 8000;
inline constexpr DWORD kCustomCardMaxLength = 9500;
// The pair a custom size out of its limits falls back to, in 0.1 mm (54.0 x 85.6 mm).
inline constexpr DWORD kCustomCardFallbackWidth = 540;
inline constexpr DWORD kCustomCardFallbackLength = 856;

#pragma pack(push, 1)

struct CardRect {
  LONG Width;         // 0  dots
  LONG Height;        // 4  dots
  WORD MarginLeft;    // 8  always 0
  WORD MarginTop;     // 10
  WORD MarginRight;   // 12
  WORD MarginBottom;  // 14
};
static_assert(offsetof(CardRect, Width) == 0);
static_assert(offsetof(CardRect, Height) == 4);
static_assert(offsetof(CardRect, MarginLeft) == 8);
static_assert(offsetof(CardRect, MarginTop) == 10);
static_assert(offsetof(CardRect, MarginRight) == 12);
static_assert(offsetof(CardRect, MarginBottom) == 14);
static_assert(sizeof(CardRect) == 16);

#pragma pack(pop)

// The card size in dots at dm's Resolution for kCardPortrait or kCardLandscape. Only the long
// side (2112 dots at 600 dpi) scales, by whole multiples of 600 dpi, so below 600 dpi it is 0.
// Any other orientation, or a null dm or rect, leaves rect as it was. paperIndex is not used.
// Always 0.
int GetCardSizeInDots(const PrivateDevmode* dm, SHORT paperIndex, SHORT orientation,
                      CardRect* rect);

// Puts both CustomCardWidth and CustomCardLength back to the fallback pair when either is
// outside its limits.
void ResetInvalidCustomCardSize(PrivateDevmode& dm);
