// The rows of the parameter catalogue and the texts the list shows for them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <wide_string.h>

enum ItemAttribute : int64_t {
  ReadOnly = 0,
  EditBox = 1,     // the value is typed
  OptionList = 2,  // the value is chosen from option texts
};

// One row of the catalogue: its texts by id, how it is edited and the groups its value travels in.
struct ItemRow {
  int64_t NameTextId;
  int64_t IntroTextId;
  int64_t Attribute;  // an ItemAttribute
  uint64_t GroupMask;  // ParameterGroupMask bits
};

// One list line: item name, status (the value text), units and attribute text. An entry whose
// name is empty stands for a row that is not shown.
struct ItemDisplayEntry {
  WideString name;
  WideString status;
  WideString units;
  WideString attribute;
};

// The lines of one main item.
using ItemDisplayCache = std::vector<ItemDisplayEntry>;

// "R" for a read-only row, "R&W" for an editable one.
WideString AttributeText(int64_t attribute);
