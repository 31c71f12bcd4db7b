/*
 * Looks up parameter groups, a missing one reading as zeros, and clears the model's values.
 */
#include "parameter_model.h"

const ParameterGroupBlock& ParameterModel::Group(uint16_t code) const {
  static const ParameterGroupBlock kUnread{};
  auto found = groups.find(code);
  return found == groups.end() ? kUnread : found->second;
}

void ParameterModel::ClearValues() {
  // Blocks are zeroed, not erased, so references returned by Group stay valid.
  for (auto& [code, block] : groups) block.fill(0);
  InfoBlock4F00.fill(0);
  PrinterStatusBlock.fill(0);
  PerformanceRecord.fill(0);
  CleanRecord.fill(0);
  PrinterSerialRecord.fill(0);
  HeadSerialRecord.fill(0);
  DataWord01.fill(0);
  MainVersionText.clear();
}
