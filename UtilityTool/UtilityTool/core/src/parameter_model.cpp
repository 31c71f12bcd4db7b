/*
 * Creates, looks up and clears the parameter values that the engine fills from the printer and
 * writes back.
 */
#include "parameter_model.h"

namespace {

constexpr uint16_t kGroupCodes[] = {
    0x5000, 0x5001, 0x5002, 0x5003, 0x5004, 0x4900, 0x4901, 0x4902, 0x5200, 0x4300,
    0x4700, 0x4701, 0x4800, 0x4D01, 0x4D02, 0x4D03, 0x4500, 0x4501, 0x4D04, 0x4D05,
};

}  // namespace

ParameterModel::ParameterModel() {
  // Creates a zeroed block for each known code.
  for (uint16_t code : kGroupCodes) groups[code] = {};
}

const ParameterGroupBlock& ParameterModel::Group(uint16_t code) const {
  // Static, so the returned reference stays valid for an unknown code.
  static const ParameterGroupBlock kUnread{};
  auto found = groups.find(code);
  return found == groups.end() ? kUnread : found->second;
}

void ParameterModel::ClearValues() {
  // Blocks are zeroed in place, so the map keeps its codes.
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
