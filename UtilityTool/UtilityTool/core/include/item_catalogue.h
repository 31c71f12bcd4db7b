// The parameter catalogue: the main items of each mode and the rows of each main item.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "item_model.h"

// The text ids of the main items.
inline constexpr int64_t kPrinterInfo = 104, kHeadInfo = 365, kVersionInfo = 366,
                         kPrinterSetup = 138, kCardSetup = 229, kCardTypeConfig = 246,
                         kRibbonFilm = 210, kImageSetting = 367, kInterfaceSetup = 332,
                         kOption = 129, kPrintPosSet = 368, kFrontPosSet = 533, kBackPosSet = 534,
                         kDensitySetup = 369, kSystemSetup = 402, kDevPerformance = 416,
                         kCleanRecord = 443, kCleanPeriod = 446;

enum UtilityMode : int {
  UserMode = 0,
  ServiceMode = 1,
};

// Ribbon panels that have per-panel rows.
enum PanelFlag : uint32_t {
  PanelY = 0x1,
  PanelM = 0x2,
  PanelC = 0x4,
  PanelK = 0x8,
  PanelK2 = 0x10,
  PanelH = 0x20,
  PanelO = 0x40,
  PanelP = 0x80,
  PanelS = 0x100,
  PanelI = 0x200,
  PanelF = 0x400,
  PanelW = 0x2000,
};

// The PanelFlags of a RibbonType code; 0 for a code the table does not hold.
uint32_t RibbonPanelFlags(int ribbonCode);

struct ItemCatalogue {
  // The main-item text ids of the current mode, in tree order.
  std::vector<int64_t> MainItems;
  // The rows of each main item, by its text id ("Option" and "Head Info" of the current mode).
  std::map<int64_t, std::vector<ItemRow>> tables;
  // The OR of the GroupMask of every row built.
  uint64_t AllGroupsMask = 0;
  // The rows of each main item by its position in MainItems.
  std::map<int, std::vector<ItemRow>> MainItemRows;

  // Rebuilds every table for the mode, the printer's ribbon and its port kind (4: TCP/IP,
  // which makes the network address rows read-only). Returns 1.
  int BuildItemTables(UtilityMode mode, int ribbonCode, int portKind);
  // Enters the rows of each main item of MainItems under its position.
  void BuildItemTableMaps();

 private:
  void Add(int64_t mainItem, const ItemRow& row);
  void BuildColorBalanceRows(int ribbonCode);
  void BuildPrintPositionRows(int ribbonCode);
  void BuildCleanInfoRows();
};
