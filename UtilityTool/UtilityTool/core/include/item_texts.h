// The utility's English texts of the parameter catalogue, by text id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <wide_string.h>

// Names of main items and rows, their introductions, a few column, option and state words and
// the texts of nine status codes. Filled once on the dialog thread, then only read (by the
// dialog thread and the read and write threads), so it takes no lock.
class ItemTextTable {
 public:
  // Empties the table, then inserts every text.
  void Build();
  void Clear() { texts_.clear(); }

  // The text of an id, or null when the table holds none for it.
  const WideString* Find(int32_t id) const;
  // The text of an id, or an empty text when the table holds none for it.
  WideString Text(int64_t id) const;
  std::size_t size() const { return texts_.size(); }

 private:
  std::map<int32_t, WideString> texts_;
};
