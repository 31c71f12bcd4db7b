// The pipe server's records, one per printer name, kept for the names most recently reported
// on.
#pragma once

#include "status_record.h"

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <utility>
#include <wide_string.h>

// A machine has a handful of printers; the records of more names than this are not worth
// keeping whatever a sender names.
inline constexpr size_t kKeptPrinterRecords = 64;

// Printer name (compared exactly) to that printer's record, for at most kKeptPrinterRecords
// names: a new name beyond them takes the place of the one reported on longest ago.
class PrinterStatusMap {
 public:
  // The record of `name` (shorter than kPrinterNameChars), which becomes the most recent; a
  // new one is zero but for its printer name. `created` tells which it was.
  _PRINT_STAUTS& FindOrCreate(WideStringView name, bool* created = nullptr);
  // Null when the name has no record; the order of recency is left alone.
  const _PRINT_STAUTS* Find(WideStringView name) const;
  size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  void clear() { records_.clear(); }

 private:
  // Most recent first; a list, so that a record stays where it is when others come and go.
  std::list<std::pair<WideString, _PRINT_STAUTS>> records_;
};
