// The private settings the pages reach by name: each name with its size and its offset into
// the PrivateDevmode.
#pragma once

#include <windows.h>

inline constexpr int kNamedSettingCount = 26;
// Names are kept with at most 29 characters and a terminator.
inline constexpr int kNamedSettingNameChars = 32;

struct NamedSetting {
  char Name[kNamedSettingNameChars];
  INT32 Size;    // bytes
  INT32 Offset;  // from the start of the PrivateDevmode
};

struct NamedSettingTable {
  NamedSetting Entries[kNamedSettingCount];
};
