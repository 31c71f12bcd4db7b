// RegEnumValueW: a key's values by index, in the order they were first set.
#include "registry/hive.h"
#include "registry/open_key.h"

#include <winplat/errors.h>
#include <winplat/registry.h>

#include <algorithm>

using namespace winplat::registry;

// The hive is read from disk again on each call, so an index holds only while the key's values
// stay the same. If value 0 is deleted between two calls, the former value 1 is found at index 0.
LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameSize, LPDWORD,
                      LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  if (!valueName || !valueNameSize || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  std::optional<OpenKey> open = Resolve(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if (!(open->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  Hive hive;
  if (DWORD error = ReadHive(hive)) return static_cast<LSTATUS>(error);
  if (!Exists(hive, *open)) return ERROR_KEY_DELETED;
  // A root holds no values, so it leaves found null and enumeration ends at index 0.
  Key* found = open->isRoot ? nullptr : hive.Find(open->path);
  if (!found || index >= found->values.size()) return ERROR_NO_MORE_ITEMS;
  const Value& value = found->values[index];

  // The name's room counts characters with the NUL; what comes back counts them without.
  const DWORD nameLength = static_cast<DWORD>(value.name.size());
  // A four-character name needs room for 5, so a size of 4 fails here, before any output is
  // written.
  if (*valueNameSize <= nameLength) return ERROR_MORE_DATA;
  std::copy(value.name.begin(), value.name.end(), valueName);
  valueName[nameLength] = u'\0';
  *valueNameSize = nameLength;

  if (type) *type = value.type;
  if (!dataSize) return ERROR_SUCCESS;
  const DWORD size = static_cast<DWORD>(value.data.size());
  // The caller's room is saved because the next line overwrites it with the needed size.
  const DWORD room = *dataSize;
  *dataSize = size;
  if (!data) return ERROR_SUCCESS;
  if (room < size) return ERROR_MORE_DATA;
  std::copy(value.data.begin(), value.data.end(), data);
  return ERROR_SUCCESS;
}
