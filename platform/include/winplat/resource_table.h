// The table of resources a module carries in its image, handed out by the function the module
// exports as WINPLAT_RESOURCE_TABLE_SYMBOL (of type WinplatResourceTableFunction). Written by
// the build (v820_add_resources), read by FindResourceW through the module's dynamic-linker
// handle. A function rather than a data symbol: every module exports the same name.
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

typedef const WinplatResourceTable* (*WinplatResourceTableFunction)();

#define WINPLAT_RESOURCE_TABLE_SYMBOL "WinplatModuleResources"
