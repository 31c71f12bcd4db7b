// HID class calls on an open HID device handle.
#pragma once

#include <windows.h>
#include <hidpi.h>

typedef struct _HIDD_ATTRIBUTES {
  ULONG Size;
  USHORT VendorID;
  USHORT ProductID;
  USHORT VersionNumber;
} HIDD_ATTRIBUTES, *PHIDD_ATTRIBUTES;

WINPLAT_API void HidD_GetHidGuid(LPGUID guid);
WINPLAT_API BOOLEAN HidD_GetPreparsedData(HANDLE device, PHIDP_PREPARSED_DATA* data);
WINPLAT_API BOOLEAN HidD_FreePreparsedData(PHIDP_PREPARSED_DATA data);
WINPLAT_API BOOLEAN HidD_GetAttributes(HANDLE device, PHIDD_ATTRIBUTES attributes);
// Drops the input reports received and not yet read.
WINPLAT_API BOOLEAN HidD_FlushQueue(HANDLE device);
