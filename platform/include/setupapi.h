// SetupAPI device-interface enumeration over the simulated machine's device list.
#pragma once

#include <windows.h>

typedef PVOID HDEVINFO;

#define DIGCF_DEFAULT 0x00000001
#define DIGCF_PRESENT 0x00000002
#define DIGCF_ALLCLASSES 0x00000004
#define DIGCF_PROFILE 0x00000008
#define DIGCF_DEVICEINTERFACE 0x00000010

#define ERROR_NO_SUCH_DEVICE_INTERFACE 0xE0000219L

typedef struct _SP_DEVINFO_DATA {
  DWORD cbSize;
  GUID ClassGuid;
  DWORD DevInst;
  ULONG_PTR Reserved;
} SP_DEVINFO_DATA, *PSP_DEVINFO_DATA;

typedef struct _SP_DEVICE_INTERFACE_DATA {
  DWORD cbSize;
  GUID InterfaceClassGuid;
  DWORD Flags;
  ULONG_PTR Reserved;
} SP_DEVICE_INTERFACE_DATA, *PSP_DEVICE_INTERFACE_DATA;

typedef struct _SP_DEVICE_INTERFACE_DETAIL_DATA_W {
  DWORD cbSize;
  WCHAR DevicePath[1];
} SP_DEVICE_INTERFACE_DETAIL_DATA_W, *PSP_DEVICE_INTERFACE_DETAIL_DATA_W;

#define SPINT_ACTIVE 0x00000001

// The class key SetupDiOpenClassRegKeyExW opens: of a device setup class or of a device
// interface class.
#define DIOCR_INSTALLER 0x00000001
#define DIOCR_INTERFACE 0x00000002

WINPLAT_API HDEVINFO SetupDiGetClassDevsW(const GUID* class_guid, PCWSTR enumerator,
                                          HWND parent, DWORD flags);
WINPLAT_API BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);
WINPLAT_API BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, PSP_DEVINFO_DATA device,
                                             const GUID* interface_class, DWORD index,
                                             PSP_DEVICE_INTERFACE_DATA data);
WINPLAT_API BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA data,
                                                  PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail,
                                                  DWORD detail_size, PDWORD required_size,
                                                  PSP_DEVINFO_DATA device);
// The class registry key of an interface class (DIOCR_INTERFACE) on the local machine, or
// INVALID_HANDLE_VALUE (as an HKEY) with the last error set. The caller closes it with
// RegCloseKey.
WINPLAT_API HKEY SetupDiOpenClassRegKeyExW(const GUID* class_guid, REGSAM desired, DWORD flags,
                                          PCWSTR machine_name, PVOID reserved);

// The calls' UNICODE names, as Windows' headers define them.
#define SetupDiGetClassDevs SetupDiGetClassDevsW
#define SetupDiGetDeviceInterfaceDetail SetupDiGetDeviceInterfaceDetailW
#define SetupDiOpenClassRegKeyEx SetupDiOpenClassRegKeyExW
