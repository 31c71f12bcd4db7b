/*
 * Lists the present HID interfaces, opens one by its vendor and product ids, and carries data in
 * framed reports. Enumerate has to run before OpenByIds, and the handle that returns is what the
 * read and write methods check against the open device. In the plug-in, devices_ holds described
 * devices and open_ points to one of them; in the other variants only paths are kept, and opened_
 * owns the device. A frame is the report id, a two-byte big-endian count and the data, which
 * starts at kHidFrameHead.
 */
#include "printercomm/hid_transport.h"

#include "byte_order.h"
#include "printercomm/variant.h"
#include "unique_device_info.h"

#include <setupapi.h>

#include <algorithm>
#include <cstring>
#include <wide_string.h>

namespace printercomm {
namespace {

constexpr DWORD kPlugInListLimit = 20;

bool IsPrinterVendor(USHORT vendorId) {
  return std::find(std::begin(kPrinterVendorIds), std::end(kPrinterVendorIds), vendorId) !=
         std::end(kPrinterVendorIds);
}

// The device information set of the present HID interfaces, released on every path.
class InterfaceSet {
 public:
  InterfaceSet() {
    HidD_GetHidGuid(&guid_);
    set_.Reset(
        SetupDiGetClassDevsW(&guid_, nullptr, nullptr, DIGCF_DEVICEINTERFACE | DIGCF_PRESENT));
  }
  bool valid() const { return static_cast<bool>(set_); }

  // Skip means this member yields no path but the search may go on; End and OutOfMemory finish it.
  enum class Next { Path, Skip, End, OutOfMemory };
  // The interface path of member index.
  Next PathAt(DWORD index, WideString* path) {
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    if (!SetupDiEnumDeviceInterfaces(set_.Get(), nullptr, &guid_, index, &data))
      return GetLastError() == ERROR_NO_MORE_ITEMS ? Next::End : Next::Skip;
    DWORD size = 0;
    // The first call passes no buffer and serves only to learn the size needed; its failure is
    // expected, so the size is tested instead.
    SetupDiGetDeviceInterfaceDetailW(set_.Get(), &data, nullptr, 0, &size, nullptr);
    if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return Next::Skip;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size]());
    if (!buffer) return Next::OutOfMemory;
    auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(buffer.get());
    // This is the size of the fixed structure, not of the buffer, which is larger by the path
    // text.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(set_.Get(), &data, detail, size, nullptr, nullptr))
      return Next::Skip;
    const auto* text = reinterpret_cast<const WCHAR*>(
        buffer.get() + offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath));
    // The path is searched for its end only within the returned size: with DevicePath at offset 4,
    // a size of 204 bytes leaves at most 100 characters.
    size_t max = (size - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath)) / sizeof(WCHAR);
    size_t length = 0;
    while (length < max && text[length]) ++length;
    path->assign(text, length);
    return Next::Path;
  }

 private:
  GUID guid_{};
  UniqueDeviceInfoSet set_;
};

}  // namespace

// The open device is closed first because open_ may point into the list that Clear destroys.
HidDeviceList::~HidDeviceList() {
  CloseOpenDevice();
  Clear();
}

// A listed device loses just its handle and stays in the list with its description, while one
// owned by opened_ is closed and destroyed. Both pointers end up null.
void HidDeviceList::CloseOpenDevice() {
  if (open_) open_->CloseHandleOnly();
  if (opened_) opened_->Close();
  opened_.reset();
  open_ = nullptr;
}

void HidDeviceList::Clear() {
  if (open_ && !opened_) open_ = nullptr;  // a listed device goes with the list
  devices_.clear();
  paths_.clear();
}

// Rejects null, invalid and outdated handles, so a handle kept after the device was closed does
// not reach a transfer.
bool HidDeviceList::IsOpenHandle(HANDLE handle) const {
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && open_ && open_->isOpen() &&
         open_->handle() == handle;
}

// Returns the number of devices found. The plug-in drops its listed devices first, while the other
// variants renew only the paths, so a device opened earlier stays usable.
int HidDeviceList::Enumerate() {
  if constexpr (kVariant == Variant::PlugIn)
    Clear();
  else
    paths_.clear();
  InterfaceSet set;
  if (!set.valid()) return 0;
  int count = 0;
  for (DWORD index = 0;; ++index) {
    // The limit applies to the interfaces looked at, indexes 0 to 19, not to the devices accepted.
    if (kVariant == Variant::PlugIn && index >= kPlugInListLimit) break;
    WideString path;
    InterfaceSet::Next next = set.PathAt(index, &path);
    // Running out of memory ends the search, but what was found so far is kept and counted.
    if (next == InterfaceSet::Next::End || next == InterfaceSet::Next::OutOfMemory) break;
    if (next == InterfaceSet::Next::Skip) continue;
    if constexpr (kVariant == Variant::PlugIn) {
      // Listing opens each device without access rights, only to read its description.
      auto device = std::make_unique<HidDevice>();
      // Open also does the filtering here: it fails for other vendors and for devices with short
      // reports.
      if (!device->Open(path.c_str(), false, false, false, true)) continue;
      device->CloseHandleOnly();
      devices_.push_back(std::move(device));
    } else {
      USHORT product = 0, vendor = 0;
      // The ids come from the path text, so no device has to be opened for the listing.
      if (!ParseHidVidPid(path.c_str(), &product, &vendor) || !IsPrinterVendor(vendor)) continue;
    }
    paths_.push_back(std::move(path));
    ++count;
  }
  return count;
}

// Opens the first match for reading and writing, or returns INVALID_HANDLE_VALUE. The plug-in
// reuses a device that is already open and tries the next match if opening fails; the other
// variants stop at the first match.
HANDLE HidDeviceList::OpenByIds(USHORT vendorId, USHORT productId) {
  if constexpr (kVariant == Variant::PlugIn) {
    for (auto& device : devices_) {
      if (device->attributes().VendorID != vendorId || device->attributes().ProductID != productId)
        continue;
      if (device->isOpen()) {
        open_ = device.get();
        return device->handle();
      }
      // Copied because Open clears the device's own path before it uses the argument.
      WideString path = device->path();
      if (!device->Open(path.c_str(), true, true, false, true)) continue;
      open_ = device.get();
      return device->handle();
    }
    return INVALID_HANDLE_VALUE;
  } else {
    for (const WideString& path : paths_) {
      USHORT product = 0, vendor = 0;
      if (!ParseHidVidPid(path.c_str(), &product, &vendor) || vendor != vendorId ||
          product != productId)
        continue;
      // The earlier device is closed before the new one is tried, so after a failed open no device
      // is open.
      CloseOpenDevice();
      auto device = std::make_unique<HidDevice>();
      if (!device->Open(path.c_str(), true, true, false, true)) return INVALID_HANDLE_VALUE;
      opened_ = std::move(device);
      open_ = opened_.get();
      return open_->handle();
    }
    return INVALID_HANDLE_VALUE;
  }
}

// Cuts the data into chunks and sends each in a report of full length. With room for 61 data
// bytes, 150 bytes go out as 61, 61 and 28. Returns the bytes sent, which is 0 without any
// transfer for an empty input, or -1.
int HidDeviceList::WriteReports(HANDLE handle, const BYTE* data, DWORD length) {
  if (!data || !IsOpenHandle(handle)) return -1;
  std::vector<BYTE>& report = open_->report(HidP_Output).buffer;
  const USHORT reportLength = open_->caps().OutputReportByteLength;
  // A report no longer than its head would leave no room for data, and the loop below could not
  // advance.
  if (reportLength <= kHidFrameHead || report.size() != reportLength) return -1;
  const DWORD chunkLimit = reportLength - kHidFrameHead;
  DWORD sent = 0;
  while (sent < length) {
    const DWORD chunk = std::min(chunkLimit, length - sent);
    // Clears what the previous chunk left, so a shorter last chunk is padded with zeros.
    std::fill(report.begin(), report.end(), 0);
    report[0] = kHidOutputReportId;
    PutU16Be(report.data() + 1, static_cast<WORD>(chunk));
    std::memcpy(report.data() + kHidFrameHead, data + sent, chunk);
    if (!open_->TransferReport(true, report.data(), reportLength)) {
      // A failed write closes the device, so the handle is no longer accepted. The report buffer
      // belongs to that device and must not be used after this line.
      CloseOpenDevice();
      return -1;
    }
    sent += chunk;
  }
  return static_cast<int>(sent);
}

// Discards input reports still queued for the handle, so the next read does not return an old one.
void HidDeviceList::DropUnread(HANDLE handle) {
  if (IsOpenHandle(handle)) HidD_FlushQueue(handle);
}

// Returns the number of data bytes, 0 if the transfer failed or timed out, or -1 for a bad
// argument or frame. An empty frame also gives 0. A failed read leaves the device open, and the
// buffer must have room for kHidReplyLimit bytes.
int HidDeviceList::ReadReport(HANDLE handle, BYTE* buffer) {
  if (!buffer || !IsOpenHandle(handle)) return -1;
  std::vector<BYTE>& report = open_->report(HidP_Input).buffer;
  const USHORT reportLength = open_->caps().InputReportByteLength;
  if (reportLength <= kHidFrameHead || report.size() != reportLength) return -1;
  std::fill(report.begin(), report.end(), 0);
  if (!open_->TransferReport(false, report.data(), reportLength)) return 0;
  const DWORD n = GetU16Be(report.data() + 1);
  // The count comes from the device, so it is held against both the caller's buffer limit and the
  // data the report can contain before anything is copied.
  if (n > kHidReplyLimit || n > static_cast<DWORD>(reportLength - kHidFrameHead)) return -1;
  std::memcpy(buffer, report.data() + kHidFrameHead, n);
  return static_cast<int>(n);
}

}  // namespace printercomm
