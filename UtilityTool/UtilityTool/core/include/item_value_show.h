// Turning the parameter model's bytes into the Status and Units texts of list 1002.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "item_model.h"
#include "item_texts.h"
#include "parameter_model.h"

// What the show direction reads. While ParametersValid is false every value text is empty;
// the units are still set.
struct ItemShowContext {
  const ParameterModel& model;
  const ItemTextTable& texts;
  bool ParametersValid;
};

// Names of the RibbonType codes 0 to 28.
inline constexpr std::size_t kRibbonNameCount = 29;
extern const WCHAR* const RibbonNameTable[kRibbonNameCount];

// Sets the status and units of one entry from the value of the item named textId. An id with
// no conversion leaves the entry as it is. Returns 1.
int ShowItemValue(const ItemShowContext& context, int64_t textId, ItemDisplayEntry& entry);

// Fills one entry per listed row (none of them hidden): name, attribute, status and units.
// A cache whose entry count is not count is made again. Returns 1, or the first failure.
int ShowItemRows(const ItemShowContext& context, const ItemRow* rows, std::size_t count,
                 ItemDisplayCache& cache);

// The Card Type Config grid: the main item's rows once per card-type entry of group 0x4800,
// entry e's rows at lines e * count to e * count + count - 1. Returns 1.
int ShowCardTypeConfig(const ItemShowContext& context, const ItemRow* rows, std::size_t count,
                       ItemDisplayCache& cache);

// The Clean Record list from the main item's whole row table: up to ten records, the one of
// the latest cleaning marked "(current)". Returns 0 and lists nothing while the parameters
// are not valid or no cleaning was counted, else 1.
int FillCleanRecordEntries(const ItemShowContext& context, const ItemRow* rows, std::size_t count,
                           uint64_t hiddenGroupMask, ItemDisplayCache& cache);

// The Clean Period list: the cache is rebuilt with one entry per row, the rows not hidden
// filling it from the front. Returns 1.
int FillCleanPeriodEntries(const ItemShowContext& context, const ItemRow* rows, std::size_t count,
                           uint64_t hiddenGroupMask, ItemDisplayCache& cache);
