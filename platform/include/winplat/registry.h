// The registry of the simulated machine: one store under the machine root that every process
// of the machine shares. Key and value names are compared without regard to letter case.
// The calls return a Win32 error code and leave the last error alone.
#pragma once

#include <winplat/types.h>

typedef LONG LSTATUS;
typedef DWORD REGSAM;

// The predefined keys, sign-extended as on 64-bit Windows.
#define WINPLAT_PREDEFINED_KEY(value) \
  (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(value))))
#define HKEY_CLASSES_ROOT WINPLAT_PREDEFINED_KEY(0x80000000)
#define HKEY_CURRENT_USER WINPLAT_PREDEFINED_KEY(0x80000001)
#define HKEY_LOCAL_MACHINE WINPLAT_PREDEFINED_KEY(0x80000002)
#define HKEY_USERS WINPLAT_PREDEFINED_KEY(0x80000003)

// Access rights: a handle without KEY_QUERY_VALUE cannot read values, one without
// KEY_SET_VALUE cannot change them, one without KEY_CREATE_SUB_KEY cannot create keys.
#define KEY_QUERY_VALUE 0x0001UL
#define KEY_SET_VALUE 0x0002UL
#define KEY_CREATE_SUB_KEY 0x0004UL
#define KEY_ENUMERATE_SUB_KEYS 0x0008UL
#define KEY_NOTIFY 0x0010UL
#define KEY_CREATE_LINK 0x0020UL
#define KEY_WOW64_64KEY 0x0100UL
#define KEY_WOW64_32KEY 0x0200UL
#define KEY_READ 0x00020019UL
#define KEY_WRITE 0x00020006UL
#define KEY_EXECUTE KEY_READ
#define KEY_ALL_ACCESS 0x000F003FUL
#define MAXIMUM_ALLOWED 0x02000000UL

#define REG_OPTION_NON_VOLATILE 0x00000000UL
#define REG_CREATED_NEW_KEY 0x00000001UL
#define REG_OPENED_EXISTING_KEY 0x00000002UL

#define REG_NONE 0UL
#define REG_SZ 1UL
#define REG_EXPAND_SZ 2UL
#define REG_BINARY 3UL
#define REG_DWORD 4UL
#define REG_MULTI_SZ 7UL

WINPLAT_API LSTATUS RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result);
WINPLAT_API LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass,
                                    DWORD options, REGSAM desired,
                                    LPSECURITY_ATTRIBUTES securityAttributes, PHKEY result,
                                    LPDWORD disposition);
WINPLAT_API LSTATUS RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result);
WINPLAT_API LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired,
                                  PHKEY result);
// A null data buffer asks for the size; a buffer too small gives ERROR_MORE_DATA and the size.
WINPLAT_API LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type,
                                     LPBYTE data, LPDWORD dataSize);
// The value at `index` (0 first, in the order the values were first set): its name, type and
// data. ERROR_NO_MORE_ITEMS past the last one. `valueNameSize` holds the name buffer's room in
// characters with the NUL and receives the name's length without it; a name that does not fit
// gives ERROR_MORE_DATA. The data is sized as RegQueryValueExW sizes it.
WINPLAT_API LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameSize,
                                  LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
WINPLAT_API LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type,
                                   const BYTE* data, DWORD dataSize);
WINPLAT_API LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName);
// A key that still has subkeys is not deleted (ERROR_ACCESS_DENIED).
WINPLAT_API LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey);
WINPLAT_API LSTATUS RegCloseKey(HKEY key);

#define RegCreateKey RegCreateKeyW
#define RegCreateKeyEx RegCreateKeyExW
#define RegOpenKey RegOpenKeyW
#define RegOpenKeyEx RegOpenKeyExW
#define RegQueryValueEx RegQueryValueExW
#define RegSetValueEx RegSetValueExW
#define RegEnumValue RegEnumValueW
#define RegDeleteValue RegDeleteValueW
#define RegDeleteKey RegDeleteKeyW
