/*
 * Opens one HID interface, loads the description of its reports and transfers whole reports with a
 * time limit where the handle is overlapped. Open fills the path, attributes, capabilities and
 * report tables together, and undoes all of it through Close if a step fails. TransferReport needs
 * an open device. CloseHandleOnly gives up the handle but keeps the description, so a listed
 * device can still be matched by its ids and opened again. ParseHidVidPid stands apart: it takes
 * the ids from the path text without touching the device.
 */
#include "printercomm/hid_transport.h"

#include "printercomm/variant.h"
#include <wide_string.h>

namespace printercomm {
namespace {

// Changes ASCII letters only, which is enough for the markers and hexadecimal digits looked up in
// the path.
WCHAR Upper(WCHAR c) {
  return c >= TEXT('a') && c <= TEXT('z') ? static_cast<WCHAR>(c - 32) : c;
}

// Needs exactly four digits at the position, in upper case: "1A2B" gives 0x1A2B. Text that ends
// too early or holds another character returns false and leaves *value alone.
bool HexDigits(const WideString& text, size_t at, USHORT* value) {
  if (at + 4 > text.size()) return false;
  USHORT v = 0;
  for (size_t i = at; i < at + 4; ++i) {
    WCHAR c = text[i];
    int digit = c >= TEXT('0') && c <= TEXT('9')   ? c - TEXT('0')
                : c >= TEXT('A') && c <= TEXT('F') ? c - TEXT('A') + 10
                                                   : -1;
    if (digit < 0) return false;
    v = static_cast<USHORT>(v * 16 + digit);
  }
  *value = v;
  return true;
}

}  // namespace

// Accepts the markers in either case and order. The ids are added to what the two variables hold,
// so callers start them at zero; on a 0 return neither has been changed.
int ParseHidVidPid(const WCHAR* path, USHORT* productId, USHORT* vendorId) {
  if (!path || !productId || !vendorId) return 0;
  WideString upper(path);
  for (WCHAR& c : upper) c = Upper(c);
  const size_t pid = upper.find(TEXT("PID_")), vid = upper.find(TEXT("VID_"));
  if (pid == WideString::npos || vid == WideString::npos) return 0;
  USHORT p = 0, v = 0;
  // Four characters that are not hexadecimal digits are no ids.
  if (!HexDigits(upper, pid + 4, &p) || !HexDigits(upper, vid + 4, &v)) return 0;
  *productId = static_cast<USHORT>(*productId + p);
  *vendorId = static_cast<USHORT>(*vendorId + v);
  return 1;
}

bool HidDevice::Open(const WCHAR* path, bool read, bool write, bool overlapped, bool shared) {
  // Closing first also clears path_, so the path argument must not point into this object's own
  // copy.
  Close();
  if (!path) return false;
  path_ = path;
  read_ = read;
  write_ = write;
  overlapped_ = overlapped;
  shared_ = shared;
  // With neither read nor write the access is 0, which still allows the description to be queried.
  DWORD access = (read ? GENERIC_READ : 0) | (write ? GENERIC_WRITE : 0);
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  DWORD flags = 0;
  if constexpr (kVariant != Variant::PlugIn) {
    // The full form opens every device for reading and writing. Its transfers wait for their
    // end, but for a bounded time: a printer that never answers must not hold the caller.
    access = GENERIC_READ | GENERIC_WRITE;
    flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED;
    overlapped_ = true;
    // A manual-reset event stays signalled after the wait; the next read or write on the handle
    // resets it when it starts.
    transfer_event_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  }
  handle_.Reset(CreateFileW(path, access, share, nullptr, OPEN_EXISTING, flags, nullptr));
  if (!handle_ || (kVariant != Variant::PlugIn && !transfer_event_)) {
    Close();
    return false;
  }
  // The size has to be set before HidD_GetAttributes is called.
  attributes_.Size = sizeof attributes_;
  if (!HidD_GetPreparsedData(handle_.Get(), &preparsed_) ||
      !HidD_GetAttributes(handle_.Get(), &attributes_) ||
      HidP_GetCaps(preparsed_, &caps_) != HIDP_STATUS_SUCCESS) {
    Close();
    return false;
  }
  if constexpr (kVariant == Variant::PlugIn) {
    bool vendor = false;
    for (USHORT id : kPrinterVendorIds) vendor = vendor || attributes_.VendorID == id;
    // The device must have a known vendor and a report longer than 65 bytes in at least one
    // direction: input 65 with output 66 passes, 65 with 65 does not.
    if (!vendor || (caps_.InputReportByteLength <= 65 && caps_.OutputReportByteLength <= 65)) {
      Close();
      return false;
    }
  }
  if (!LoadCapsTables()) {
    Close();
    return false;
  }
  return true;
}

// Rebuilds the tables of one report type: a zeroed report buffer, the capability arrays and one
// entry per button capability or value usage. A failure may leave them half filled; Open then
// clears them through Close.
bool HidDevice::LoadReportTables(HIDP_REPORT_TYPE type, USHORT length, USHORT buttons,
                                 USHORT values) {
  ReportTables& t = reports_[type];
  t = ReportTables{};
  t.buffer.assign(length, 0);
  if (buttons) {
    t.buttonCaps.resize(buttons);
    // The call takes the array's capacity in n and returns the number filled in, to which the
    // array is then cut.
    USHORT n = buttons;
    if (HidP_GetButtonCaps(type, t.buttonCaps.data(), &n, preparsed_) != HIDP_STATUS_SUCCESS)
      return false;
    t.buttonCaps.resize(n);
  }
  if (values) {
    t.valueCaps.resize(values);
    USHORT n = values;
    if (HidP_GetValueCaps(type, t.valueCaps.data(), &n, preparsed_) != HIDP_STATUS_SUCCESS)
      return false;
    t.valueCaps.resize(n);
  }
  for (const HIDP_BUTTON_CAPS& b : t.buttonCaps) {
    // Room for the largest number of buttons on this usage page that one report can have set at
    // once.
    ULONG max = HidP_MaxUsageListLength(type, b.UsagePage, preparsed_);
    t.entries.push_back({type, true, b.UsagePage, 0, std::vector<USAGE>(max, 0)});
  }
  for (const HIDP_VALUE_CAPS& v : t.valueCaps) {
    if (!v.IsRange) {
      t.entries.push_back({type, false, v.UsagePage, v.NotRange.Usage, {}});
      continue;
    }
    if (v.Range.UsageMax < v.Range.UsageMin) return false;
    // A range is spread out into single usages: 0x30 to 0x32 gives three entries. The counter is
    // wider than USAGE, so a range ending at 0xFFFF still terminates.
    for (unsigned u = v.Range.UsageMin; u <= v.Range.UsageMax; ++u)
      t.entries.push_back({type, false, v.UsagePage, static_cast<USAGE>(u), {}});
  }
  return true;
}

// Needs preparsed_ and caps_ to be loaded already; the first report type that fails stops the
// rest.
bool HidDevice::LoadCapsTables() {
  if (!preparsed_) return false;
  return LoadReportTables(HidP_Input, caps_.InputReportByteLength, caps_.NumberInputButtonCaps,
                          caps_.NumberInputValueCaps) &&
         LoadReportTables(HidP_Output, caps_.OutputReportByteLength, caps_.NumberOutputButtonCaps,
                          caps_.NumberOutputValueCaps) &&
         LoadReportTables(HidP_Feature, caps_.FeatureReportByteLength,
                          caps_.NumberFeatureButtonCaps, caps_.NumberFeatureValueCaps);
}

void HidDevice::CloseHandleOnly() {
  handle_.Reset();
  transfer_event_.Reset();
}

// Moves one report and returns true on success. The OVERLAPPED record lives on this stack frame
// and the report belongs to the caller, so a pending request has to end before the function
// returns.
bool HidDevice::TransferReport(bool write, BYTE* report, DWORD length) {
  if (!isOpen()) return false;
  OVERLAPPED record{};
  record.hEvent = transfer_event_.Get();
  DWORD done = 0;
  const HANDLE file = handle_.Get();
  const BOOL completed = write ? WriteFile(file, report, length, &done, &record)
                               : ReadFile(file, report, length, &done, &record);
  if (completed) return true;
  if (GetLastError() != ERROR_IO_PENDING || !transfer_event_) return false;
  // The signal says only that the request ended; GetOverlappedResult tells whether it succeeded.
  if (WaitForSingleObject(transfer_event_.Get(), kHidTransferWaitMs) == WAIT_OBJECT_0)
    return GetOverlappedResult(file, &record, &done, FALSE) != FALSE;
  // Given up: the request ends before its record and report go out of use.
  CancelIo(file);
  GetOverlappedResult(file, &record, &done, TRUE);
  // The result is false even if the request finished just before the cancellation, so a report
  // read at that moment is dropped.
  return false;
}

void HidDevice::Close() {
  CloseHandleOnly();
  if (preparsed_) HidD_FreePreparsedData(preparsed_);
  // Close runs repeatedly, at the start of Open and on its failures; the null keeps the data from
  // being freed twice.
  preparsed_ = nullptr;
  path_.clear();
  attributes_ = {};
  caps_ = {};
  for (ReportTables& t : reports_) t = ReportTables{};
}

}  // namespace printercomm
