/*
 * Builds the rows of settings listed under each main item, from the mode, the ribbon code and the
 * kind of port. BuildItemTables fills tables, the ordered list MainItems and AllGroupsMask;
 * BuildItemTableMaps must run after it, as it copies the rows into a map keyed by position in
 * MainItems. Each row has a name text id, an intro text id, an attribute that says how it is
 * edited, and a mask of group bits.
 */
#include "item_catalogue.h"

#include <initializer_list>
#include <iterator>

namespace {

constexpr int kPortKindTcpIp = 4;

struct RibbonPanels {
  int code;
  uint32_t flags;
};

// The codes have gaps, for example between 7 and 10, so the table is searched and not indexed.
constexpr RibbonPanels kRibbonPanelTable[] = {
    {0, 0xF},    {1, 0x1F},   {2, 0xF},     {3, 0x1F},    {4, 0x4F},
    {5, 0x2F},   {6, 0x40F},  {7, 0x20F},   {10, 0x8},    {24, 0x107},
    {25, 0x10F}, {26, 0x10F}, {27, 0x2000}, {28, 0x30F},
};

// The rows of one panel: name and intro ids of its balance, front VTC, front HRZ, back VTC
// and back HRZ rows.
struct PanelRows {
  // One panel bit, tested against the ribbon's flags. The pairs below hold both ids because the
  // distance varies: 333 goes with 334, but 472 with 503 and 497 with 527.
  uint32_t panel;
  int64_t balance[2];
  int64_t frontVtc[2];
  int64_t frontHrz[2];
  int64_t backVtc[2];
  int64_t backHrz[2];
};

// In the order the rows are listed (I before S).
constexpr PanelRows kPanelRows[] = {
    {PanelY, {333, 334}, {278, 279}, {270, 271}, {286, 287}, {343, 344}},
    {PanelM, {335, 336}, {280, 281}, {272, 273}, {288, 289}, {345, 346}},
    {PanelC, {337, 338}, {282, 283}, {274, 275}, {290, 291}, {347, 348}},
    {PanelK, {339, 340}, {284, 285}, {276, 277}, {292, 293}, {349, 350}},
    {PanelK2, {472, 503}, {497, 527}, {485, 515}, {491, 521}, {479, 509}},
    {PanelH, {473, 504}, {498, 528}, {486, 516}, {492, 522}, {480, 510}},
    {PanelO, {474, 505}, {499, 529}, {487, 517}, {493, 523}, {481, 511}},
    {PanelP, {475, 506}, {500, 530}, {488, 518}, {494, 524}, {482, 512}},
    {PanelI, {476, 507}, {501, 531}, {489, 519}, {495, 525}, {483, 513}},
    {PanelS, {477, 508}, {502, 532}, {490, 520}, {496, 526}, {484, 514}},
};

// Panels whose rows use the lower group bits; rows of the other panels have bits above the low 32
// in their masks.
constexpr uint32_t kBasicPanels = PanelY | PanelM | PanelC | PanelK;

constexpr int64_t kUserMainItems[] = {kPrinterInfo,  kHeadInfo,   kVersionInfo,   kPrinterSetup,
                                      kCardSetup,    kCardTypeConfig, kRibbonFilm, kImageSetting,
                                      kInterfaceSetup, kOption};
constexpr int64_t kServiceMainItems[] = {kPrintPosSet, kFrontPosSet, kBackPosSet, kDensitySetup,
                                         kSystemSetup, kHeadInfo,    kOption,     kDevPerformance,
                                         kCleanRecord, kCleanPeriod};

}  // namespace

// An unknown code gives 0, which leaves out every panel row.
uint32_t RibbonPanelFlags(int ribbonCode) {
  for (const RibbonPanels& entry : kRibbonPanelTable)
    if (entry.code == ribbonCode) return entry.flags;
  return 0;
}

// Rows are listed in the order of these calls, and tables gains the main item on first use.
// AllGroupsMask therefore covers each row added, even under a main item that the current mode does
// not list.
void ItemCatalogue::Add(int64_t mainItem, const ItemRow& row) {
  tables[mainItem].push_back(row);
  AllGroupsMask |= row.GroupMask;
}

// Starts from empty containers, so a repeated call does not double the rows. Most tables are
// filled alike in both modes; MainItems picks the ones that belong to the mode. MainItemRows keeps
// its old copies until BuildItemTableMaps runs again.
int ItemCatalogue::BuildItemTables(UtilityMode mode, int ribbonCode, int portKind) {
  AllGroupsMask = 0;
  tables.clear();
  MainItems.clear();
  if (mode == ServiceMode)
    MainItems.assign(std::begin(kServiceMainItems), std::end(kServiceMainItems));
  else
    MainItems.assign(std::begin(kUserMainItems), std::end(kUserMainItems));

  auto add = [this](int64_t mainItem, std::initializer_list<ItemRow> rows) {
    for (const ItemRow& row : rows) Add(mainItem, row);
  };
  if (mode == ServiceMode) {
    // These masks have two bits, 0x20000000 and 0x800000.
    add(kOption, {{429, 430, OptionList, 0x20800000},
                  {431, 432, OptionList, 0x20800000},
                  {433, 434, OptionList, 0x20800000},
                  {435, 436, OptionList, 0x20800000}});
    add(kHeadInfo,
        {{105, 117, ReadOnly, 0x8}, {294, 295, EditBox, 0x200}, {268, 269, EditBox, 0x200000}});
  } else {
    add(kOption, {{356, 357, ReadOnly, 0x1},
                  {358, 359, ReadOnly, 0x1},
                  {360, 361, ReadOnly, 0x1},
                  {362, 363, ReadOnly, 0x1}});
    // Row 268 can be edited in Service mode only, and row 294 is listed only there.
    add(kHeadInfo, {{105, 117, ReadOnly, 0x8}, {268, 269, ReadOnly, 0x200000}});
  }
  // Appended after the four rows of either mode, so the option table has six rows in both.
  add(kOption, {{535, 536, ReadOnly, 0x1000000000}, {537, 538, ReadOnly, 0x1000000000}});

  add(kPrinterInfo, {{256, 257, OptionList, 0x200},
                     {106, 118, ReadOnly, 0x8},
                     {131, 136, ReadOnly, 0x1},
                     {132, 137, ReadOnly, 0x1},
                     {109, 121, ReadOnly, 0x400000},
                     {423, 424, ReadOnly, 0x4000000}});
  add(kVersionInfo, {{107, 119, ReadOnly, 0x2000000},
                     {108, 120, ReadOnly, 0x8},
                     {370, 373, ReadOnly, 0x40000},
                     {410, 411, ReadOnly, 0x40000},
                     {374, 375, ReadOnly, 0x40000},
                     {110, 122, ReadOnly, 0x8}});
  BuildColorBalanceRows(ribbonCode);
  BuildPrintPositionRows(ribbonCode);
  add(kDensitySetup, {{341, 342, EditBox, 0x80}, {371, 372, EditBox, 0x80}});
  add(kPrinterSetup, {{185, 186, OptionList, 0x2},
                      {187, 188, EditBox, 0x2},
                      {353, 354, EditBox, 0x2},
                      {376, 377, OptionList, 0x80000},
                      {378, 379, EditBox, 0x80000},
                      {380, 381, OptionList, 0x80000},
                      {408, 409, OptionList, 0x80000},
                      {427, 428, EditBox, 0x20000000}});
  add(kRibbonFilm, {{211, 212, ReadOnly, 0x20},
                    {213, 214, OptionList, 0x20},
                    {215, 216, EditBox, 0x20},
                    {217, 218, EditBox, 0x20}});
  add(kCardSetup, {{230, 231, OptionList, 0x40},
                   {232, 233, EditBox, 0x40},
                   {234, 235, EditBox, 0x40},
                   {236, 237, OptionList, 0x40},
                   {238, 239, OptionList, 0x40},
                   {391, 382, OptionList, 0x80000},
                   {244, 245, OptionList, 0x40},
                   {240, 241, OptionList, 0x40},
                   {403, 406, OptionList, 0x80000},
                   {539, 540, OptionList, 0x800000000}});
  add(kCardTypeConfig,
      {{247, 248, ReadOnly, 0x100}, {249, 250, OptionList, 0x100}, {251, 252, EditBox, 0x100}});

  // On a TCP/IP port, kind 4, rows 320, 322, 324 and 326 become read-only. On any other port the
  // first is a choice and the other three are typed.
  bool tcpIp = portKind == kPortKindTcpIp;
  int64_t choice = tcpIp ? ReadOnly : OptionList;
  int64_t typed = tcpIp ? ReadOnly : EditBox;
  add(kInterfaceSetup, {{318, 319, OptionList, 0x1000},
                        {320, 321, choice, 0x1000},
                        {322, 323, typed, 0x1000},
                        {324, 325, typed, 0x1000},
                        {326, 327, typed, 0x1000},
                        {328, 329, ReadOnly, 0x2000},
                        {330, 331, EditBox, 0x2000},
                        {385, 386, OptionList, 0x80000}});
  add(kSystemSetup, {{387, 388, OptionList, 0x80000},
                     {389, 390, EditBox, 0x80000},
                     {412, 413, OptionList, 0x80000}});
  add(kDevPerformance, {{417, 418, ReadOnly, 0x8000000},
                        {419, 420, ReadOnly, 0x8000000},
                        {421, 422, ReadOnly, 0x8000000}});
  BuildCleanInfoRows();
  return 1;
}

// Adds one balance row per panel of the ribbon, then row 383, which does not depend on the ribbon.
// With an unknown ribbon code, row 383 is the only one.
void ItemCatalogue::BuildColorBalanceRows(int ribbonCode) {
  uint32_t flags = RibbonPanelFlags(ribbonCode);
  tables[kImageSetting];
  for (const PanelRows& panel : kPanelRows) {
    if (!(flags & panel.panel)) continue;
    // The masks are 64 bits wide because 0x400000000 does not fit in 32.
    uint64_t mask = panel.panel & kBasicPanels ? 0x80 : 0x400000000;
    Add(kImageSetting, {panel.balance[0], panel.balance[1], EditBox, mask});
  }
  Add(kImageSetting, {383, 384, OptionList, 0x80000});
}

void ItemCatalogue::BuildPrintPositionRows(int ribbonCode) {
  // Here the intro id directly follows the name id, as in 304 and 305. The ids are in listing
  // order, not sorted.
  for (int64_t id : {304, 298, 300, 296}) Add(kPrintPosSet, {id, id + 1, EditBox, 0x1000400});
  uint32_t flags = RibbonPanelFlags(ribbonCode);
  // Creates both entries even when no panel matches, so that BuildItemTableMaps finds an empty
  // table and not a missing one.
  tables[kFrontPosSet];
  tables[kBackPosSet];
  // The outer loop puts all vertical rows before the horizontal ones: three matching panels give
  // three VTC rows and then three HRZ rows in each table.
  for (bool vertical : {true, false}) {
    for (const PanelRows& panel : kPanelRows) {
      if (!(flags & panel.panel)) continue;
      bool basic = panel.panel & kBasicPanels;
      // All four masks share bit 0x1000000. The other bit tells direction and panel class apart:
      // 0x4 and 0x2 for basic panels, 0x200000000 and 0x100000000 for the others.
      uint64_t mask = vertical ? (basic ? 0x1000004 : 0x201000000)
                               : (basic ? 0x1000002 : 0x101000000);
      const int64_t* front = vertical ? panel.frontVtc : panel.frontHrz;
      const int64_t* back = vertical ? panel.backVtc : panel.backHrz;
      Add(kFrontPosSet, {front[0], front[1], EditBox, mask});
      Add(kBackPosSet, {back[0], back[1], EditBox, mask});
    }
  }
}

void ItemCatalogue::BuildCleanInfoRows() {
  Add(kCleanPeriod, {447, 448, ReadOnly, 0x40000000});
  Add(kCleanPeriod, {449, 450, ReadOnly, 0x40000000});
  Add(kCleanRecord, {444, 445, ReadOnly, 0x40000000});
}

// The rows are copied, so later changes to tables do not show here until this runs again.
void ItemCatalogue::BuildItemTableMaps() {
  MainItemRows.clear();
  for (std::size_t i = 0; i < MainItems.size(); ++i) {
    auto found = tables.find(MainItems[i]);
    // A main item without a table gets no entry, but its position is still counted, so the keys of
    // the items after it do not shift.
    if (found != tables.end()) MainItemRows[static_cast<int>(i)] = found->second;
  }
}
