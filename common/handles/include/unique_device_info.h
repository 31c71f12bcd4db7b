// The owner of a SetupAPI device-information set (SetupDiGetClassDevsW).
#pragma once

#include <windows.h>
#include <setupapi.h>

#include "unique_handle.h"

struct DeviceInfoSetTraits {
  using Type = HDEVINFO;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  // SetupDiGetClassDevsW reports failure as INVALID_HANDLE_VALUE; a null set counts as empty too,
  // so neither reaches Close.
  static bool IsValid(Type set) { return set != INVALID_HANDLE_VALUE && set != nullptr; }
  static void Close(Type set) { SetupDiDestroyDeviceInfoList(set); }
};
using UniqueDeviceInfoSet = UniqueHandle<DeviceInfoSetTraits>;
