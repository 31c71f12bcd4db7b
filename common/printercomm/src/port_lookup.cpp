// How a printer is attached, and the USB and HID steps of opening it.
#include "printercomm/printer_port.h"

#include "byte_order.h"
#include "port_config.h"
#include "unique_device_info.h"
#include "unique_printer.h"

#include <setupapi.h>
#include <usbprint.h>

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>
#include <wide_string.h>

namespace printercomm {
namespace {

constexpr WideStringView kTcpIpMonitor = TEXT("TELVORINE V820 TCP/IP Port Monitor");
constexpr WideStringView kTcpIpDescription = TEXT("TELVORINE V820 TCP/IP Port");
constexpr WideStringView kHidMonitor = TEXT("V820 HID Port Monitor");
constexpr WideStringView kHidDescription = TEXT("V820 HID Port");
constexpr DWORD kUsbInterfaceLimit = 10;

bool Equals(const WCHAR* text, WideStringView expected) {
  return text && WideStringView(text) == expected;
}

bool HasPrefix(const WCHAR* text, WideStringView prefix) {
  return text && WideStringView(text).starts_with(prefix);
}

// The printer's level-2 information, or an empty buffer.
std::vector<BYTE> ReadPrinterInfo(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return {};
  std::vector<BYTE> info(needed);
  if (!GetPrinterW(printer, 2, info.data(), needed, &needed)) return {};
  return info;
}

// The interface path of member `index` of the set: empty when it has none, nullopt past the
// last member.
std::optional<WideString> InterfacePath(HDEVINFO set, DWORD index) {
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  if (!SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USBPRINT, index, &data))
    return std::nullopt;
  DWORD size = 0;
  SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr);
  constexpr size_t kPathAt = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);
  if (size <= kPathAt) return WideString();
  std::vector<BYTE> buffer(size);
  auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(buffer.data());
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
  if (!SetupDiGetDeviceInterfaceDetailW(set, &data, detail, size, nullptr, nullptr))
    return WideString();
  WideString path(reinterpret_cast<const WCHAR*>(buffer.data() + kPathAt),
                      (size - kPathAt) / sizeof(WCHAR));
  path.resize(WideStringView(path.c_str()).size());
  return path;
}

// The "Port Number" the class driver keeps for an interface; nullopt without one.
std::optional<DWORD> UsbPortNumber(const WideString& path) {
  UniqueRegistryKey classKey(SetupDiOpenClassRegKeyExW(&GUID_DEVINTERFACE_USBPRINT, KEY_READ,
                                                       DIOCR_INTERFACE, nullptr, nullptr));
  if (!classKey) return std::nullopt;
  WideString name = path;
  for (WCHAR& c : name)
    if (c == TEXT('\\')) c = TEXT('#');
  name += TEXT("\\#\\Device Parameters\\");
  UniqueRegistryKey parameters;
  if (RegOpenKeyExW(classKey.Get(), name.c_str(), 0, KEY_READ, parameters.Put()) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD number = 0, type = 0, size = sizeof number;
  if (RegQueryValueExW(parameters.Get(), TEXT("Port Number"), nullptr, &type,
                       reinterpret_cast<BYTE*>(&number), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return std::nullopt;
  return number;
}

}  // namespace

PrinterPort::PrinterPort() = default;

PrinterPort::~PrinterPort() {
  FreeUsbRecord(nullptr);
}

#if defined(PRINTERCOMM_VARIANT_PLUGIN)
int PrinterPort::OpenByPrinterName(const WCHAR* printerName, HANDLE* handle, PortKind* kind,
                                   int networkMode) {
  constexpr int commandFlag = 1;
#else
int PrinterPort::OpenByPrinterName(const WCHAR* printerName, HANDLE* handle, PortKind* kind,
                                   int commandFlag, int networkMode) {
#endif
  if (!printerName || !handle || !kind) return 0;
  std::vector<BYTE> buffer;
  {
    UniquePrinterHandle printer;
    if (!OpenPrinterW(const_cast<LPWSTR>(printerName), printer.Put(), nullptr)) return 0;
    buffer = ReadPrinterInfo(printer.Get());
  }
  if (buffer.empty()) return 0;
  const auto& info = *reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());

  PortKind found = PortKindNone;
  if (HasPrefix(info.pPortName, TEXT("USB"))) {
    found = PortKindUsb;
  } else if (HasPrefix(info.pPortName, TEXT("LPT"))) {
    found = PortKindLpt;
  } else if (HasPrefix(info.pPortName, TEXT("COM"))) {
    found = PortKindCom;
  } else {
    PORT_INFO_2W port{};
    if (!FindPort(info.pPortName, &port)) {
      *kind = PortKindNone;
      return 1;
    }
    if (Equals(port.pMonitorName, kTcpIpMonitor) || Equals(port.pDescription, kTcpIpDescription))
      found = PortKindTcpIp;
    else if (Equals(port.pMonitorName, kHidMonitor) || Equals(port.pDescription, kHidDescription))
      found = PortKindHid;
    else
      return 0;
  }

  switch (found) {
    case PortKindUsb: {
      HANDLE file = INVALID_HANDLE_VALUE;
      if (!OpenUsbPort(info, &file)) return 0;
      *handle = file;
      break;
    }
    case PortKindLpt:
    case PortKindCom:
      *handle = INVALID_HANDLE_VALUE;
      return 0;
    case PortKindTcpIp:
      if (!OpenTcpIp(info, handle, commandFlag, networkMode)) return 0;
      break;
    case PortKindHid:
      if (!ReadHidPortIds(info) || hid_vendor_id_ == 0 || hid_product_id_ == 0) return 0;
      hid_.Enumerate();
      *handle =
          hid_.OpenByIds(static_cast<USHORT>(hid_vendor_id_), static_cast<USHORT>(hid_product_id_));
      break;
    case PortKindNone:
      break;
  }
  *kind = found;
  return 1;
}

int PrinterPort::FindPort(const WCHAR* portName, PORT_INFO_2W* port) {
  port_list_.reset();
  if (!portName) return 0;
  DWORD needed = 0, returned = 0;
  EnumPortsW(nullptr, 2, nullptr, 0, &needed, &returned);
  if (needed == 0) return 0;
  port_list_.reset(new (std::nothrow) BYTE[needed + 1]());
  if (!port_list_ || !EnumPortsW(nullptr, 2, port_list_.get(), needed + 1, &needed, &returned))
    return 0;
  const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(port_list_.get());
  for (DWORD i = 0; i < returned; ++i) {
    if (!Equals(ports[i].pPortName, portName)) continue;
    if (port) *port = ports[i];
    return 1;
  }
  return 0;
}

int PrinterPort::OpenUsbPort(const PRINTER_INFO_2W& printer, HANDLE* handle) {
  UniqueDeviceInfoSet set(SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr,
                                               DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
  const DWORD error = GetLastError();
  if (!set || error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_FLAGS) return 0;
  for (DWORD index = 0; index < kUsbInterfaceLimit; ++index) {
    std::optional<WideString> path = InterfacePath(set.Get(), index);
    if (!path) return 0;
    std::optional<DWORD> number = path->empty() ? std::nullopt : UsbPortNumber(*path);
    if (!number) continue;
    WCHAR name[16];
    wsprintfW(name, TEXT("USB%03d"), static_cast<int>(*number));
    if (!Equals(printer.pPortName, name)) continue;
    HANDLE file =
        CreateFileW(path->c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    *handle = file;
    return 1;
  }
  return 0;
}

int PrinterPort::ReadPortConfig(const WCHAR* portName, ACCESS_MASK access, BYTE* config,
                                DWORD size) {
  if (!portName) return 0;
  WideString name = TEXT(",XcvPort ") + WideString(portName);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  UniquePrinterHandle transceiver;
  if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), transceiver.Put(),
                    access ? &defaults : nullptr)) {
    SetLastError(ERROR_CAN_NOT_COMPLETE);
    return 0;
  }
  DWORD needed = 0, status = 0;
  if (!XcvDataW(transceiver.Get(), TEXT("GetConfig"), nullptr, 0, config, size, &needed, &status) ||
      status != ERROR_SUCCESS) {
    SetLastError(status);
    return 0;
  }
  return 1;
}

int PrinterPort::ReadTcpIpPortAddress(const PRINTER_INFO_2W& printer) {
  return ReadAddress(printer, 0);
}

int PrinterPort::ReadAddress(const PRINTER_INFO_2W& printer, ACCESS_MASK access) {
  std::memset(printer_address_, 0, sizeof printer_address_);
  std::unique_ptr<TcpIpPortConfig> config(new (std::nothrow) TcpIpPortConfig());
  if (!config) {
    SetLastError(ERROR_OUTOFMEMORY);
    return 0;
  }
  if (!ReadPortConfig(printer.pPortName, access, reinterpret_cast<BYTE*>(config.get()),
                      sizeof *config))
    return 0;
  // The address is text of its own field: it ends there at the latest.
  config->address[std::size(config->address) - 1] = 0;
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, config->address, -1, printer_address_,
                      sizeof printer_address_ - 1, nullptr, nullptr);
  printer_address_[sizeof printer_address_ - 1] = 0;
  return 1;
}

int PrinterPort::ReadHidPortIds(const PRINTER_INFO_2W& printer) {
  HidPortConfig config{};
  if (!ReadPortConfig(printer.pPortName, 0, reinterpret_cast<BYTE*>(&config), sizeof config))
    return 0;
  hid_vendor_id_ = GetU32Le(config.vendorId);
  hid_product_id_ = GetU32Le(config.productId);
  return 1;
}

}  // namespace printercomm
