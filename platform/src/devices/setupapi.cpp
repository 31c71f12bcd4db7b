// SetupAPI device-interface sets over the device list.
#include <setupapi.h>

#include "devices/device_list.h"

#include <cstddef>
#include <cstring>
#include <mutex>
#include <set>

namespace devices = winplat::devices;

namespace {

// The devices are listed once, when the set is made, so an index keeps naming the same device for
// as long as the set lives.
struct DevInfoSet {
  GUID interface_class;
  std::vector<devices::DeviceEntry> devices;
};

// Sets are checked against this list, so that a stale or foreign pointer fails cleanly.
struct SetList {
  std::mutex mutex;
  // Holds each set from SetupDiGetClassDevsW until SetupDiDestroyDeviceInfoList deletes it.
  std::set<DevInfoSet*> live;
};

// The list is never deleted, so calls made while static objects are being destroyed at exit still
// find it.
SetList& Sets() {
  static SetList* sets = new SetList;
  return *sets;
}

DevInfoSet* DevInfoOf(HDEVINFO handle) {
  SetList& sets = Sets();
  std::lock_guard lock(sets.mutex);
  // The search compares pointer values and does not read through the handle, so null or
  // INVALID_HANDLE_VALUE simply is not found.
  auto it = sets.live.find(static_cast<DevInfoSet*>(handle));
  return it == sets.live.end() ? nullptr : *it;
}

std::optional<devices::DeviceClass> ClassOf(const GUID& guid) {
  for (auto c : {devices::DeviceClass::Hid, devices::DeviceClass::UsbPrint})
    if (devices::InterfaceClassGuid(c) == guid) return c;
  return std::nullopt;
}

}  // namespace

HDEVINFO SetupDiGetClassDevsW(const GUID* class_guid, PCWSTR, HWND, DWORD flags) {
  constexpr DWORD kKnown =
      DIGCF_DEFAULT | DIGCF_PRESENT | DIGCF_ALLCLASSES | DIGCF_PROFILE | DIGCF_DEVICEINTERFACE;
  if (flags & ~kKnown) {
    SetLastError(ERROR_INVALID_FLAGS);
    return INVALID_HANDLE_VALUE;
  }
  // Only interface classes are listed here; device setup classes have no devices.
  if (!(flags & DIGCF_DEVICEINTERFACE) || (!class_guid && !(flags & DIGCF_ALLCLASSES))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto set = new DevInfoSet{};
  if (class_guid) {
    set->interface_class = *class_guid;
    // A GUID that names no known class still gives a valid set, only an empty one; its enumeration
    // ends at once with ERROR_NO_MORE_ITEMS.
    if (auto c = ClassOf(*class_guid)) set->devices = devices::ListDevices(*c);
  }
  SetList& sets = Sets();
  // Taken only after the devices are listed, so other calls do not wait on the lock for that.
  std::lock_guard lock(sets.mutex);
  sets.live.insert(set);
  SetLastError(ERROR_SUCCESS);
  return set;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO handle) {
  SetList& sets = Sets();
  std::lock_guard lock(sets.mutex);
  auto it = sets.live.find(static_cast<DevInfoSet*>(handle));
  if (it == sets.live.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The lock is still held, so no lookup can find the pointer between the delete and the erase.
  delete *it;
  sets.live.erase(it);
  return TRUE;
}

BOOL SetupDiEnumDeviceInterfaces(HDEVINFO handle, PSP_DEVINFO_DATA, const GUID* interface_class,
                                 DWORD index, PSP_DEVICE_INTERFACE_DATA data) {
  DevInfoSet* set = DevInfoOf(handle);
  if (!set) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The caller must set cbSize before the call; a wrong size is reported ahead of a missing
  // interface class.
  if (!data || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA) || !interface_class) {
    SetLastError(!data || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)
                     ? ERROR_INVALID_USER_BUFFER
                     : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Callers count index up from 0 until this error ends the loop. A class other than the one the
  // set was made for ends it the same way.
  if (*interface_class != set->interface_class || index >= set->devices.size()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  data->InterfaceClassGuid = *interface_class;
  data->Flags = SPINT_ACTIVE;
  // Carries the position to SetupDiGetDeviceInterfaceDetailW, which subtracts the 1 again. Index 0
  // is stored as 1, so that 0 can mark data no enumeration has filled in.
  data->Reserved = index + 1;
  return TRUE;
}

BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO handle, PSP_DEVICE_INTERFACE_DATA data,
                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD detail_size,
                                      PDWORD required_size, PSP_DEVINFO_DATA) {
  DevInfoSet* set = DevInfoOf(handle);
  if (!set) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!data || data->Reserved == 0 || data->Reserved > set->devices.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string path = devices::InterfacePath(set->devices[data->Reserved - 1]);
  // Bytes up to the path plus the path with its terminator. With the path at offset 4 and two-byte
  // characters, a path of 50 characters needs 4 + 51 * 2 = 106.
  DWORD needed = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) +
                                    (path.size() + 1) * sizeof(WCHAR));
  if (required_size) *required_size = needed;
  // The usual first call passes no buffer and size 0, and learns the size from required_size,
  // which is already written. A null buffer with a nonzero size is a caller's mistake and gets a
  // different error.
  if (!detail) {
    SetLastError(detail_size ? ERROR_INVALID_USER_BUFFER : ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // cbSize is the size of the declared structure; the room for the whole path is given by
  // detail_size.
  if (detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  if (detail_size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // The path runs past the declared one-character array, into the caller's detail_size.
  std::memcpy(
      reinterpret_cast<char*>(detail) + offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath),
      path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return TRUE;
}

HKEY SetupDiOpenClassRegKeyExW(const GUID* class_guid, REGSAM desired, DWORD flags,
                               PCWSTR machine_name, PVOID) {
  // Failure is INVALID_HANDLE_VALUE here, not null, so callers must compare against that.
  const HKEY invalid = static_cast<HKEY>(INVALID_HANDLE_VALUE);
  std::optional<devices::DeviceClass> c = class_guid ? ClassOf(*class_guid) : std::nullopt;
  if (flags != DIOCR_INTERFACE || machine_name || !c) {
    // DIOCR_INSTALLER is a known flag, but only interface class keys are opened, so it gets
    // ERROR_INVALID_PARAMETER, as do a remote machine and an unknown class. Other flags get
    // ERROR_INVALID_FLAGS.
    SetLastError(flags != DIOCR_INTERFACE && flags != DIOCR_INSTALLER ? ERROR_INVALID_FLAGS
                                                                      : ERROR_INVALID_PARAMETER);
    return invalid;
  }
  HKEY key = nullptr;
  LSTATUS status =
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, devices::InterfaceClassKey(*c).c_str(), 0, desired, &key);
  if (status != ERROR_SUCCESS) {
    // Registry calls return their error instead of setting the last error, so it has to be passed
    // on. On success the caller closes the key.
    SetLastError(static_cast<DWORD>(status));
    return invalid;
  }
  return key;
}
