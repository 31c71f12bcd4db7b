// HID class calls over the description of an open HID device.
#include <hidsdi.h>

#include "devices/hid_device.h"

#include <cstring>

namespace devices = winplat::devices;

// The preparsed data: the report layout of one device, copied at the query.
struct _HIDP_PREPARSED_DATA {
  // HidD_GetPreparsedData stores this mark in each block it hands out, and Valid compares it
  // before a call uses the rest.
  static constexpr uint32_t kMagic = 0x48494450;  // "HIDP"
  uint32_t magic = kMagic;
  // A copy, not a reference to the open file, so the capabilities can still be read after the
  // device handle is closed.
  devices::DeviceEntry entry;
};

namespace {

// The shared pointer keeps the file alive for the length of the call, even if another thread
// closes the handle meanwhile. On failure the last error is already set, so callers only have to
// return FALSE.
std::shared_ptr<devices::HidDeviceFile> DeviceOf(HANDLE handle) {
  auto device = winplat::LookupHandleAs<devices::HidDeviceFile>(handle);
  if (!device) SetLastError(ERROR_INVALID_HANDLE);
  return device;
}

// The null test has to come first, since the mark is read through the pointer.
bool Valid(PHIDP_PREPARSED_DATA data) {
  return data && data->magic == _HIDP_PREPARSED_DATA::kMagic;
}

// A length of 0 means the device has no reports of that type. The capability and data index counts
// below all test for it.
USHORT ReportLength(const devices::DeviceEntry& e, HIDP_REPORT_TYPE type) {
  switch (type) {
    case HidP_Input: return e.input_length;
    case HidP_Output: return e.output_length;
    case HidP_Feature: return e.feature_length;
  }
  // A caller can pass an integer that is none of the enumerators; it counts as a type without
  // reports.
  return 0;
}

// Each report type that has a length carries one value capability over the device's usages
// and its button capabilities.
USHORT ValueCapCount(const devices::DeviceEntry& e, HIDP_REPORT_TYPE type) {
  return ReportLength(e, type) ? 1 : 0;
}
USHORT ButtonCapCount(const devices::DeviceEntry& e, HIDP_REPORT_TYPE type) {
  return ReportLength(e, type) ? e.button_caps : 0;
}

// One index for each usage in the device's range plus eight for each button capability. Usages
// 0x30 to 0x35 with two button capabilities give 6 + 16 = 22. A range whose maximum lies below its
// minimum counts as a single usage.
USHORT DataIndices(const devices::DeviceEntry& e, HIDP_REPORT_TYPE type) {
  if (!ReportLength(e, type)) return 0;
  int usages = e.usage_max >= e.usage_min ? e.usage_max - e.usage_min + 1 : 1;
  return static_cast<USHORT>(usages + e.button_caps * 8);
}

}  // namespace

void HidD_GetHidGuid(LPGUID guid) {
  if (guid) *guid = devices::InterfaceClassGuid(devices::DeviceClass::Hid);
}

// The caller owns the new block and gives it back through HidD_FreePreparsedData. On failure *data
// is left as it was.
BOOLEAN HidD_GetPreparsedData(HANDLE device, PHIDP_PREPARSED_DATA* data) {
  auto file = DeviceOf(device);
  if (!file || !data) return FALSE;
  *data = new _HIDP_PREPARSED_DATA{_HIDP_PREPARSED_DATA::kMagic, file->entry()};
  return TRUE;
}

BOOLEAN HidD_FreePreparsedData(PHIDP_PREPARSED_DATA data) {
  if (!Valid(data)) return FALSE;
  data->magic = 0;
  delete data;
  return TRUE;
}

BOOLEAN HidD_GetAttributes(HANDLE device, PHIDD_ATTRIBUTES attributes) {
  auto file = DeviceOf(device);
  if (!file || !attributes) return FALSE;
  // Size is filled in here and not checked on entry, so a caller need not set it first.
  attributes->Size = sizeof(HIDD_ATTRIBUTES);
  attributes->VendorID = file->entry().vendor_id;
  attributes->ProductID = file->entry().product_id;
  attributes->VersionNumber = file->entry().version;
  return TRUE;
}

BOOLEAN HidD_FlushQueue(HANDLE device) {
  auto file = DeviceOf(device);
  if (!file) return FALSE;
  // False means the file was opened without read or write access and so has no endpoint whose
  // queue could be emptied.
  if (!file->DropReceived()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

NTSTATUS HidP_GetCaps(PHIDP_PREPARSED_DATA data, PHIDP_CAPS caps) {
  if (!Valid(data)) return HIDP_STATUS_INVALID_PREPARSED_DATA;
  const devices::DeviceEntry& e = data->entry;
  // Fields not assigned below must read as zero. caps is not tested for null, so the caller has to
  // pass a real structure.
  std::memset(caps, 0, sizeof *caps);
  caps->Usage = e.usage;
  caps->UsagePage = e.usage_page;
  caps->InputReportByteLength = e.input_length;
  caps->OutputReportByteLength = e.output_length;
  caps->FeatureReportByteLength = e.feature_length;
  caps->NumberLinkCollectionNodes = 1;
  caps->NumberInputButtonCaps = ButtonCapCount(e, HidP_Input);
  caps->NumberInputValueCaps = ValueCapCount(e, HidP_Input);
  caps->NumberInputDataIndices = DataIndices(e, HidP_Input);
  caps->NumberOutputButtonCaps = ButtonCapCount(e, HidP_Output);
  caps->NumberOutputValueCaps = ValueCapCount(e, HidP_Output);
  caps->NumberOutputDataIndices = DataIndices(e, HidP_Output);
  caps->NumberFeatureButtonCaps = ButtonCapCount(e, HidP_Feature);
  caps->NumberFeatureValueCaps = ValueCapCount(e, HidP_Feature);
  caps->NumberFeatureDataIndices = DataIndices(e, HidP_Feature);
  return HIDP_STATUS_SUCCESS;
}

NTSTATUS HidP_GetButtonCaps(HIDP_REPORT_TYPE type, PHIDP_BUTTON_CAPS caps, PUSHORT length,
                            PHIDP_PREPARSED_DATA data) {
  if (!Valid(data)) return HIDP_STATUS_INVALID_PREPARSED_DATA;
  // ReportLength gives 0 for an unknown type, so without this test such a type would look like a
  // success with no capabilities.
  if (type != HidP_Input && type != HidP_Output && type != HidP_Feature)
    return HIDP_STATUS_INVALID_REPORT_TYPE;
  USHORT count = ButtonCapCount(data->entry, type);
  // *length counts array entries, not bytes. With two capabilities and *length 0, the caller gets
  // 2 back with the error and can call again with a large enough array. A count of 0 passes with
  // any non-null length and never touches caps.
  if (!length || *length < count) {
    if (length) *length = count;
    return HIDP_STATUS_BUFFER_TOO_SMALL;
  }
  for (USHORT i = 0; i < count; ++i) {
    std::memset(&caps[i], 0, sizeof caps[i]);
    caps[i].UsagePage = 0x09;  // buttons
    caps[i].IsRange = TRUE;
    caps[i].IsAbsolute = TRUE;
    // Each capability covers eight buttons, numbered from 1: the first spans usages 1 to 8, the
    // second 9 to 16.
    caps[i].Range.UsageMin = static_cast<USAGE>(1 + i * 8);
    caps[i].Range.UsageMax = static_cast<USAGE>(8 + i * 8);
  }
  *length = count;
  return HIDP_STATUS_SUCCESS;
}

NTSTATUS HidP_GetValueCaps(HIDP_REPORT_TYPE type, PHIDP_VALUE_CAPS caps, PUSHORT length,
                           PHIDP_PREPARSED_DATA data) {
  if (!Valid(data)) return HIDP_STATUS_INVALID_PREPARSED_DATA;
  if (type != HidP_Input && type != HidP_Output && type != HidP_Feature)
    return HIDP_STATUS_INVALID_REPORT_TYPE;
  const devices::DeviceEntry& e = data->entry;
  USHORT count = ValueCapCount(e, type);
  // The same size protocol as in HidP_GetButtonCaps, except that the count is at most 1.
  if (!length || *length < count) {
    if (length) *length = count;
    return HIDP_STATUS_BUFFER_TOO_SMALL;
  }
  if (count) {
    std::memset(caps, 0, sizeof *caps);
    caps->UsagePage = e.usage_page;
    caps->IsRange = TRUE;
    caps->IsAbsolute = TRUE;
    caps->BitSize = 8;
    // The report length includes the leading report ID byte, which is not a value: a length of 65
    // gives 64 values of 8 bits. The length cannot be 0 here, because count would then be 0 too.
    caps->ReportCount = static_cast<USHORT>(ReportLength(e, type) - 1);
    // The minimums stay 0 from the memset, so values span the whole byte, 0 to 255.
    caps->LogicalMax = 255;
    caps->PhysicalMax = 255;
    caps->Range.UsageMin = e.usage_min;
    caps->Range.UsageMax = e.usage_max;
  }
  *length = count;
  return HIDP_STATUS_SUCCESS;
}

ULONG HidP_MaxUsageListLength(HIDP_REPORT_TYPE type, USAGE usage_page, PHIDP_PREPARSED_DATA data) {
  if (!Valid(data)) return 0;
  USHORT buttons = ButtonCapCount(data->entry, type);
  // Usage page 0 stands for any page. The factor of eight must match the usages per capability in
  // HidP_GetButtonCaps; two capabilities give 16.
  return usage_page == 0 || usage_page == 0x09 ? buttons * 8u : 0u;
}
