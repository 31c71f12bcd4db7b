// What each ribbon is and what the driver decides by it: one row per ribbon code, read by the
// plug-ins and the format library alike. A new ribbon is a new row; the checks below the table
// keep its columns consistent.
#pragma once

#include <windows.h>

#include <span>

#include "private_devmode.h"
#include "ribbon_type.h"

namespace ribbon {

// The panels a ribbon carries; the layer sheet offers a page for each of H, I, S and F.
enum PanelBit : DWORD {
  kPanelY = 0x1,
  kPanelM = 0x2,
  kPanelC = 0x4,
  kPanelK = 0x8,
  kPanelO = 0x10,
  kPanelH = 0x20,
  kPanelP = 0x40,
  kPanelI = 0x80,
  kPanelU = 0x100,
  kPanelT = 0x200,
  kPanelF = 0x400,
  kPanelS = 0x2000,
};
inline constexpr DWORD kYmc = kPanelY | kPanelM | kPanelC;
inline constexpr DWORD kYmck = kYmc | kPanelK;
inline constexpr DWORD kYmcko = kYmck | kPanelO;

// The ribbon's black panels, which decide what the ribbon rules let each face print.
enum class Black {
  kOne,
  kNone,    // no K panel: black extraction sends nothing to K, the faces' black settings are off
  kSecond,  // a second K panel, which can serve the back face
  kOnly,    // no colour panel: both faces print black only
};

inline constexpr int kNoLayer = -1;

// The layer blocks (LayerIndex) of the special planes: the first goes out as panel index 5,
// the second as index 6.
struct SpecialLayers {
  int first = kNoLayer;
  int second = kNoLayer;
};

// A side's panels in the order page output sends them.
enum class Panel {
  kColours,        // Y, M and C (C, M, Y by the colour order)
  kBlack,          // K
  kSpecial,        // the first special plane
  kSpecialRaw,     // the first special plane, never compressed
  kSecondSpecial,  // the second special plane
};
inline constexpr Panel kColoursBlack[] = {Panel::kColours, Panel::kBlack};
inline constexpr Panel kSpecialBeforeBlack[] = {Panel::kColours, Panel::kSpecialRaw, Panel::kBlack};
inline constexpr Panel kSpecialAfterBlack[] = {Panel::kColours, Panel::kBlack, Panel::kSpecial};
inline constexpr Panel kTwoSpecialAfterBlack[] = {Panel::kColours, Panel::kBlack, Panel::kSpecial,
                                                  Panel::kSecondSpecial};

// Which special plane replaces the others where it prints: the I panel of YMCKI replaces
// colour and K, that of YMCKSI colour, K and the S panel. A masked dot keeps only that plane.
enum class Replacing { None, FirstReplacesInks, SecondReplacesAll };

// RibbonMode 1, "Split 1 Set of Ribbon Panels", shares one set of panels between the faces of
// a two-sided card: colour on the front, black on the back. Where the split is refused, and
// what it changes beyond the ribbon rules. The Card && Ribbon page refuses it at three moments,
// each with a list of its own: the lists differ on purpose (White is refused only when Duplex
// is chosen, YMCS not at initialisation) and stay three flags.
enum Split : unsigned {
  kNoSplitAtInit = 1u << 0,        // the ribbon group and print side turn it off
  kNoSplitOnDuplex = 1u << 1,      // choosing Duplex turns it off
  kNoSplitOnChoice = 1u << 2,      // choosing the ribbon in the list turns it off
  kSplitWhenTaken = 1u << 3,       // chosen in the list or taken from the printer: split on
  kNoSplitInHeaders = 1u << 4,     // a two-sided job's Y, M, C and K headers carry mode 0
  kSplitFrontComposite = 1u << 5,  // a colour side's K-eligible black prints composite
  kSplitBackAllBlack = 1u << 6,    // the even page's drawn pixels go to the grey rows as black
};
inline constexpr unsigned kNoSplit = kNoSplitAtInit | kNoSplitOnDuplex | kNoSplitOnChoice;

struct Row {
  RibbonType code;
  const WCHAR* name;  // shown in the ribbon list
  DWORD panels;       // PanelBit
  Black black = Black::kOne;
  SpecialLayers special = {};
  std::span<const Panel> order = kColoursBlack;
  Replacing replacing = Replacing::None;
  unsigned split = 0;             // Split
  bool printedLinesOnly = false;  // Y, M and C go out only over the printed colour lines
  bool allowedByDefault = false;  // in the default allowed and printer ribbon masks

  constexpr bool Has(Split rule) const { return (split & rule) != 0; }
  // A special-panel ribbon: it offers the layer settings and prints a special plane.
  constexpr bool HasSpecialPanel() const { return special.first != kNoLayer; }
};

// clang-format off
inline constexpr Row kTable[kRibbonTypeCount] = {
    {.code = RibbonType::YMCK, .name = TEXT("YMCK"), .panels = kYmck,
     .split = kSplitFrontComposite | kSplitBackAllBlack, .allowedByDefault = true},
    {.code = RibbonType::YMCKK, .name = TEXT("YMCKK"), .panels = kYmck, .black = Black::kSecond,
     .split = kSplitWhenTaken | kSplitBackAllBlack, .allowedByDefault = true},
    {.code = RibbonType::YMCK_Half, .name = TEXT("YMCK-Half"), .panels = kYmck,
     .printedLinesOnly = true, .allowedByDefault = true},
    {.code = RibbonType::YMCKK_Half, .name = TEXT("YMCKK-Half"), .panels = kYmck},
    {.code = RibbonType::YMCKO, .name = TEXT("YMCKO"), .panels = kYmcko},
    {.code = RibbonType::YMCKH, .name = TEXT("YMCKH"), .panels = kYmck | kPanelH,
     .special = {kLayerH}, .order = kSpecialAfterBlack, .split = kNoSplit | kNoSplitInHeaders,
     .allowedByDefault = true},
    {.code = RibbonType::YMCFK, .name = TEXT("YMCFK"), .panels = kYmck | kPanelF,
     .special = {kLayerF}, .order = kSpecialBeforeBlack, .allowedByDefault = true},
    {.code = RibbonType::YMCKI, .name = TEXT("YMCKI"), .panels = kYmck | kPanelI,
     .special = {kLayerI}, .order = kSpecialAfterBlack, .replacing = Replacing::FirstReplacesInks,
     .allowedByDefault = true},
    {.code = RibbonType::YMCKIKI, .name = TEXT("YMCKIKI"), .panels = kYmck | kPanelI},
    {.code = RibbonType::YMCKU, .name = TEXT("YMCKU"), .panels = kYmck | kPanelU},
    {.code = RibbonType::K_Only, .name = TEXT("K-Only"), .panels = kPanelK, .black = Black::kOnly,
     .split = kNoSplit, .allowedByDefault = true},
    {.code = RibbonType::YMCKT, .name = TEXT("YMCKT"), .panels = kYmck | kPanelT},
    {.code = RibbonType::YMCKOK, .name = TEXT("YMCKOK"), .panels = kYmcko},
    {.code = RibbonType::YMCKO_HALF, .name = TEXT("YMCKO-HALF"), .panels = kYmcko},
    {.code = RibbonType::YMCKO_Thick, .name = TEXT("YMCKO-Thick"), .panels = kYmcko},
    {.code = RibbonType::YMCPgKO, .name = TEXT("YMCPgKO"), .panels = kYmcko | kPanelP},
    {.code = RibbonType::YMCKOKO, .name = TEXT("YMCKOKO"), .panels = kYmcko},
    {.code = RibbonType::YMCPsKO, .name = TEXT("YMCPsKO"), .panels = kYmcko | kPanelP},
    {.code = RibbonType::YMCUKO, .name = TEXT("YMCUKO"), .panels = kYmcko | kPanelU},
    {.code = RibbonType::YMCKOO, .name = TEXT("YMCKOO"), .panels = kYmcko},
    {.code = RibbonType::YMCKO300, .name = TEXT("YMCKO300"), .panels = kYmcko},
    {.code = RibbonType::YMCKO300E, .name = TEXT("YMCKO300E"), .panels = kYmcko},
    {.code = RibbonType::YMCKO500, .name = TEXT("YMCKO500"), .panels = kYmcko},
    {.code = RibbonType::YMCKO350, .name = TEXT("YMCKO350"), .panels = kYmcko},
    {.code = RibbonType::YMCS, .name = TEXT("YMCS"), .panels = kYmc | kPanelS, .black = Black::kNone,
     .special = {kLayerS}, .order = kSpecialAfterBlack,
     .split = kNoSplitOnDuplex | kNoSplitOnChoice | kNoSplitInHeaders, .allowedByDefault = true},
    {.code = RibbonType::YMCSK, .name = TEXT("YMCSK"), .panels = kYmck | kPanelS,
     .special = {kLayerS}, .order = kSpecialBeforeBlack, .allowedByDefault = true},
    {.code = RibbonType::YMCKS, .name = TEXT("YMCKS"), .panels = kYmck | kPanelS,
     .special = {kLayerS}, .order = kSpecialAfterBlack, .allowedByDefault = true},
    {.code = RibbonType::White, .name = TEXT("White"), .panels = kPanelK, .black = Black::kOnly,
     .split = kNoSplitOnDuplex},
    {.code = RibbonType::YMCKSI, .name = TEXT("YMCKSI"), .panels = kYmck | kPanelS | kPanelI,
     .special = {kLayerS, kLayerI}, .order = kTwoSpecialAfterBlack,
     .replacing = Replacing::SecondReplacesAll, .allowedByDefault = true},
};
// clang-format on

// What a code outside 0..28 gets: nothing special, a name of null and no panel.
inline constexpr Row kUnknown = {.code = static_cast<RibbonType>(-1), .name = nullptr, .panels = 0};

constexpr const Row& RowOf(int code) {
  return IsRibbonTypeCode(code) ? kTable[code] : kUnknown;
}

constexpr bool OrderHas(const Row& row, Panel panel) {
  for (Panel p : row.order)
    if (p == panel) return true;
  return false;
}

// The checks of every row.
constexpr bool RowIsConsistent(const Row& row, int code) {
  const bool colour = (row.panels & kYmc) == kYmc;
  const bool k = (row.panels & kPanelK) != 0;
  const bool special = OrderHas(row, Panel::kSpecial) || OrderHas(row, Panel::kSpecialRaw);
  const bool second = row.special.second != kNoLayer;
  return static_cast<int>(row.code) == code && row.name != nullptr &&
         // The black column agrees with the panels.
         (row.black == Black::kNone) == !k && (row.black == Black::kOnly) == !colour &&
         // Every special plane separated is sent, once, and only those.
         special == row.HasSpecialPanel() && OrderHas(row, Panel::kSecondSpecial) == second &&
         !(OrderHas(row, Panel::kSpecial) && OrderHas(row, Panel::kSpecialRaw)) &&
         (!second || row.HasSpecialPanel()) &&
         // A replacing plane is one the ribbon has.
         (row.replacing != Replacing::FirstReplacesInks || row.HasSpecialPanel()) &&
         (row.replacing != Replacing::SecondReplacesAll || second) &&
         // A ribbon that splits when taken is never refused the split.
         !(row.Has(kSplitWhenTaken) && (row.split & kNoSplit) != 0);
}

static_assert([] {
  for (int code = 0; code < kRibbonTypeCount; ++code)
    if (!RowIsConsistent(kTable[code], code)) return false;
  return true;
}());

// The mask of the rows a column picks.
template <typename Pick>
constexpr UINT64 MaskOf(Pick pick) {
  UINT64 mask = 0;
  for (const Row& row : kTable)
    if (pick(row)) mask |= RibbonCodeToMask(row.code);
  return mask;
}

}  // namespace ribbon

// The display name of a code, or null for a code outside 0..28.
constexpr const WCHAR* RibbonTypeName(int code) {
  return ribbon::RowOf(code).name;
}

// The ribbons a printer accepts until it reports its own mask.
inline constexpr UINT64 kDefaultRibbonMask =
    ribbon::MaskOf([](const ribbon::Row& row) { return row.allowedByDefault; });
static_assert(kDefaultRibbonMask == 0x170004E7);

// The ribbons that carry a special panel.
inline constexpr UINT64 kDefaultSpecialPanelRibbonMask =
    ribbon::MaskOf([](const ribbon::Row& row) { return row.HasSpecialPanel(); });
static_assert(kDefaultSpecialPanelRibbonMask == 0x170000E0);
