// The spooler's stored entries as another process (or a damaged disk) may leave them: a
// printer's entry, its default DEVMODE and its papers, the machine's forms and a device's
// file, read back through the spooler's and the device calls. What a call hands out must lie
// inside the caller's buffer, a DEVMODE whole.
#include <windows.h>
#include <setupapi.h>
#include <winspool.h>

#include "winplat_testing/machine.h"
#include "winplat_testing/spooler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

void Put(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Reads every byte a DEVMODE says it holds.
unsigned Touch(const DEVMODEW* dm) {
  if (!dm) return 0;
  const auto* bytes = reinterpret_cast<const volatile BYTE*>(dm);
  unsigned sum = 0;
  for (size_t i = 0; i < size_t(dm->dmSize) + dm->dmDriverExtra; ++i) sum += bytes[i];
  return sum;
}

// A call's result in a buffer of exactly the size it asks for.
template <typename Call>
std::unique_ptr<BYTE[]> Fetch(Call call, DWORD* size) {
  DWORD needed = 0;
  call(nullptr, 0, &needed);
  auto buffer = std::make_unique<BYTE[]>(needed ? needed : 1);
  *size = needed;
  if (!call(buffer.get(), needed, &needed)) return nullptr;
  return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static winplat::testing::ScopedMachine machine;
  static const bool added = [] {
    winplat::testing::AddPrinter({.name = u"V820", .port = u"LPT1:"});
    return true;
  }();
  (void)added;
  // Five files, each a length (two bytes, little-endian) and as many bytes as are left of it.
  std::string parts[5];
  for (std::string& part : parts) {
    if (size < 2) break;
    const size_t length = std::min<size_t>(data[0] | data[1] << 8, size - 2);
    part.assign(reinterpret_cast<const char*>(data + 2), length);
    data += 2 + length;
    size -= 2 + length;
  }
  const std::filesystem::path root = machine.Root();
  const std::filesystem::path printer = root / "spooler/printers/v820";
  // The entry keeps the printer's name, so that the printer stays listed.
  Put(printer / "printer.ini", "Name=V820\n" + parts[0]);
  Put(printer / "devmode.bin", parts[1]);
  Put(printer / "papers.ini", parts[2]);
  Put(root / "spooler/forms/forms.ini", parts[3]);
  Put(root / "devices/fuzz.device", parts[4]);

  DWORD got = 0, count = 0;
  HANDLE handle = nullptr;
  if (OpenPrinterW(const_cast<LPWSTR>(u"V820"), &handle, nullptr)) {
    for (DWORD level : {1u, 2u, 4u}) {
      auto info = Fetch(
          [&](BYTE* buffer, DWORD room, DWORD* needed) {
            return GetPrinterW(handle, level, buffer, room, needed);
          },
          &got);
      if (info && level == 2) Touch(reinterpret_cast<PRINTER_INFO_2W*>(info.get())->pDevMode);
    }
    Fetch(
        [&](BYTE* buffer, DWORD room, DWORD* needed) {
          return EnumFormsW(handle, 1, buffer, room, needed, &count);
        },
        &got);
    ClosePrinter(handle);
  }
  const int papers = DeviceCapabilitiesW(u"V820", nullptr, DC_PAPERNAMES, nullptr, nullptr);
  if (papers > 0) {
    std::vector<WCHAR> names(size_t(papers) * 64);
    DeviceCapabilitiesW(u"V820", nullptr, DC_PAPERNAMES, names.data(), nullptr);
  }
  DeviceCapabilitiesW(u"V820", nullptr, DC_MINEXTENT, nullptr, nullptr);

  // The device's file, as a listing of the HID interfaces reads it.
  const GUID hid = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
  HDEVINFO set = SetupDiGetClassDevsW(&hid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set != INVALID_HANDLE_VALUE) {
    SP_DEVICE_INTERFACE_DATA item{.cbSize = sizeof(SP_DEVICE_INTERFACE_DATA)};
    for (DWORD i = 0; i < 8 && SetupDiEnumDeviceInterfaces(set, nullptr, &hid, i, &item); ++i) {
      DWORD needed = 0;
      SetupDiGetDeviceInterfaceDetailW(set, &item, nullptr, 0, &needed, nullptr);
      if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
      std::vector<BYTE> detail(needed);
      auto* d = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(detail.data());
      d->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
      SetupDiGetDeviceInterfaceDetailW(set, &item, d, needed, &needed, nullptr);
    }
    SetupDiDestroyDeviceInfoList(set);
  }
  return 0;
}
