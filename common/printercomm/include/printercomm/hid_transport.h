// HID transport: the present HID interfaces of the printer's vendors, the one opened by the
// vendor and product ids the port monitor names, and commands and replies carried in reports
// framed as HidTransferReport (an output report: 0x80, the chunk length high byte first, the
// chunk; an input report: a report id, the payload length high byte first, the payload).
//
// The utility and the status monitor list interface paths and transfer reports; the plug-ins
// list opened devices to read their attributes and never transfer. One thread uses a list at
// a time.
#pragma once

#include <windows.h>
#include <wide_string.h>
#include <hidsdi.h>

#include "unique_handle.h"

#include <memory>
#include <string>
#include <vector>

namespace printercomm {

inline constexpr USHORT kPrinterVendorIds[] = {0x0471, 0x2867};
inline constexpr BYTE kHidOutputReportId = 0x80;
inline constexpr DWORD kHidReplyLimit = 1024;
// The report id and the two length bytes; a report of this length or less carries nothing.
inline constexpr USHORT kHidFrameHead = 3;
// How long one report write or read may take before it is given up.
inline constexpr DWORD kHidTransferWaitMs = 5000;

// 1 when both "VID_" and "PID_" (any letter case) are followed by their four hexadecimal
// digits in the path; their values are added to the out values, which callers pass as 0.
int ParseHidVidPid(const WCHAR* path, USHORT* productId, USHORT* vendorId);

class HidDevice {
 public:
  struct DataEntry {
    HIDP_REPORT_TYPE reportType;
    bool isButton;
    USAGE usagePage;
    USAGE usage;                   // value entries
    std::vector<USAGE> usageList;  // button entries: HidP_MaxUsageListLength of them
  };
  struct ReportTables {
    std::vector<BYTE> buffer;  // zero-filled, of the report length
    std::vector<HIDP_BUTTON_CAPS> buttonCaps;
    std::vector<HIDP_VALUE_CAPS> valueCaps;
    std::vector<DataEntry> entries;
  };

  HidDevice() = default;
  ~HidDevice() { Close(); }
  HidDevice(const HidDevice&) = delete;
  HidDevice& operator=(const HidDevice&) = delete;

  // Opens and describes the device; false (closed again) on any failure.
  bool Open(const WCHAR* path, bool read, bool write, bool overlapped, bool shared);
  bool LoadCapsTables();
  void Close();

  bool isOpen() const { return static_cast<bool>(handle_); }
  HANDLE handle() const { return handle_.Get(); }
  const WideString& path() const { return path_; }
  const HIDD_ATTRIBUTES& attributes() const { return attributes_; }
  const HIDP_CAPS& caps() const { return caps_; }
  ReportTables& report(HIDP_REPORT_TYPE type) { return reports_[type]; }
  // Closes the handle only; the description stays (the plug-ins' listing).
  void CloseHandleOnly();
  // Writes or reads one whole report; false when it fails or takes longer than
  // kHidTransferWaitMs (the request is then cancelled).
  bool TransferReport(bool write, BYTE* report, DWORD length);

 private:
  bool LoadReportTables(HIDP_REPORT_TYPE type, USHORT length, USHORT buttons, USHORT values);

  WideString path_;
  UniqueFileHandle handle_;
  UniqueEvent transfer_event_;  // ends each overlapped report transfer
  bool read_ = false, write_ = false, overlapped_ = false, shared_ = false;
  PHIDP_PREPARSED_DATA preparsed_ = nullptr;
  HIDD_ATTRIBUTES attributes_{};
  HIDP_CAPS caps_{};
  ReportTables reports_[3];
};

class HidDeviceList {
 public:
  HidDeviceList() = default;
  ~HidDeviceList();
  HidDeviceList(const HidDeviceList&) = delete;
  HidDeviceList& operator=(const HidDeviceList&) = delete;

  // Lists the present printer interfaces; returns their count.
  int Enumerate();
  // Opens the first listed interface with these ids; its handle, or INVALID_HANDLE_VALUE.
  HANDLE OpenByIds(USHORT vendorId, USHORT productId);
  // Writes the command as output reports; the bytes written, or -1 (a failed write also
  // closes the device).
  int WriteReports(HANDLE handle, const BYTE* data, DWORD length);
  // Reads one input report; its payload length, 0 when the read fails, -1 for a bad call or
  // a length field beyond the limits. buffer holds kHidReplyLimit bytes.
  int ReadReport(HANDLE handle, BYTE* buffer);
  // Drops the input reports that arrived and were not read (the late part of an earlier
  // reply), so that the next read answers the next command.
  void DropUnread(HANDLE handle);
  void Clear();
  void CloseOpenDevice();

  const std::vector<WideString>& paths() const { return paths_; }
  HidDevice* openDevice() { return open_; }

 private:
  bool IsOpenHandle(HANDLE handle) const;

  std::vector<WideString> paths_;
  std::vector<std::unique_ptr<HidDevice>> devices_;  // plug-in form
  std::unique_ptr<HidDevice> opened_;                // full form: the device opened by ids
  HidDevice* open_ = nullptr;                        // opened_, or one of devices_
};

}  // namespace printercomm
