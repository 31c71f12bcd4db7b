/*
 * Keeps the printer records in order of use: FindOrCreate brings the record it returns to the
 * front, while Find leaves the order alone.
 */
#include "printer_status_map.h"

#include <algorithm>
#include <wide_string.h>

_PRINT_STAUTS& PrinterStatusMap::FindOrCreate(WideStringView name, bool* created) {
  auto found = std::find_if(records_.begin(), records_.end(),
                            [name](const auto& entry) { return entry.first == name; });
  const bool inserted = found == records_.end();
  if (inserted) {
    // The back is the record least recently asked for through FindOrCreate, so a full list loses
    // that one.
    if (records_.size() >= kKeptPrinterRecords) records_.pop_back();
    _PRINT_STAUTS& record = records_.emplace_front(WideString(name), _PRINT_STAUTS{}).second;
    std::copy_n(name.begin(), std::min(name.size(), kPrinterNameChars - 1), record.printerName);
  } else {
    // splice relinks the node without copying it, so the record's address stays valid.
    records_.splice(records_.begin(), records_, found);
  }
  if (created) *created = inserted;
  return records_.front().second;
}

const _PRINT_STAUTS* PrinterStatusMap::Find(WideStringView name) const {
  for (const auto& [key, record] : records_)
    if (key == name) return &record;
  return nullptr;
}
