// The table of resources a module carries in its image, exported under the symbol
// WINPLAT_RESOURCE_TABLE_SYMBOL. Written by the build (v820_add_resources), read by
// FindResourceW through the module's dynamic-linker handle.
#pragma once

#include <winplat/types.h>

// A resource name or type: the integer `id` when `text` is null, else the string.
struct WinplatResourceName {
  WORD id;
  const WCHAR* text;
};

struct WinplatResourceEntry {
  WinplatResourceName type;
  WinplatResourceName name;
  WORD language;
  const BYTE* data;
  DWORD size;
};

struct WinplatResourceTable {
  DWORD count;
  const WinplatResourceEntry* entries;
};

#define WINPLAT_RESOURCE_TABLE_SYMBOL "WinplatModuleResources"
