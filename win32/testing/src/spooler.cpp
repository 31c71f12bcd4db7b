#include "winplat_testing/spooler.h"

#include "unique_printer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace winplat::testing {
namespace {

// What Windows' DeletePrinterKeyW does with a key that holds only values, as the format library
// leaves them: each value deleted, then ERROR_SUCCESS (ERROR_FILE_NOT_FOUND for no key).
DWORD WINAPI DeletePrinterKeyAsWindows(HANDLE printer, LPCWSTR key) {
  DWORD needed = 0;
  DWORD count = 0;
  DWORD status = EnumPrinterDataExW(printer, key, nullptr, 0, &needed, &count);
  if (status != ERROR_MORE_DATA && status != ERROR_SUCCESS) return status;
  std::vector<BYTE> buffer(needed);
  if (needed != 0) {
    status = EnumPrinterDataExW(printer, key, buffer.data(), needed, &needed, &count);
    if (status != ERROR_SUCCESS) return status;
  }
  std::vector<WideString> names;
  const auto* values = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) names.emplace_back(values[i].pValueName);
  for (const WideString& name : names) DeletePrinterDataExW(printer, key, name.c_str());
  return ERROR_SUCCESS;
}

// Points the module's imports of winspool.drv's DeletePrinterKeyW at the function above.
void KeepDeletePrinterKeyIn(HMODULE module) {
  auto* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return;
  for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       library->Name != 0; ++library) {
    if (_stricmp(reinterpret_cast<const char*>(base + library->Name), "winspool.drv") != 0)
      continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
        base + (library->OriginalFirstThunk ? library->OriginalFirstThunk : library->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(
          base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "DeletePrinterKeyW") != 0)
        continue;
      DWORD old = 0;
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old))
        continue;
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(&DeletePrinterKeyAsWindows);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
    }
  }
}

// The loader's notification of a module loaded (LdrRegisterDllNotification's documented
// record; only the base address is read).
struct LoadedDll {
  ULONG flags;
  const void* fullName;
  const void* baseName;
  PVOID base;
  ULONG size;
};
using DllNotification = VOID(CALLBACK*)(ULONG reason, const LoadedDll* data, PVOID context);
using RegisterDllNotification = LONG(NTAPI*)(ULONG flags, DllNotification callback,
                                            PVOID context, PVOID* cookie);

VOID CALLBACK OnDllLoaded(ULONG reason, const LoadedDll* data, PVOID) {
  if (reason == 1) KeepDeletePrinterKeyIn(static_cast<HMODULE>(data->base));
}

// Wine's DeletePrinterKeyW is a stub that ends the process. Under Wine every module that the
// test loads from now on calls the function above in its place, so that the package's code,
// the same for both, runs on as on Windows.
void KeepDeletePrinterKeyUnderWine() {
  static bool done = false;
  if (done) return;
  done = true;
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (GetProcAddress(ntdll, "wine_get_version") == nullptr) return;
  auto registerNotification = reinterpret_cast<RegisterDllNotification>(
      GetProcAddress(ntdll, "LdrRegisterDllNotification"));
  PVOID cookie = nullptr;
  ASSERT_NE(registerNotification, nullptr);
  ASSERT_EQ(registerNotification(0, &OnDllLoaded, nullptr, &cookie), 0);
}

// The port file of a printer, outside any test's own folder, so that it outlives the test's
// machine for the test that reads it.
WideString PortFile(const WideString& printer) {
  WCHAR folder[MAX_PATH + 1] = {};
  const DWORD length = GetWindowsDirectoryW(folder, MAX_PATH + 1);
  return WideString(folder, length) + TEXT("\\Temp\\v820-port-") + printer + TEXT(".prn");
}

}  // namespace

void AddPrinter(const PrinterSpec& spec) {
  KeepDeletePrinterKeyUnderWine();
  const WideString port = PortFile(spec.name);
  DeleteFileW(port.c_str());
  UniquePrinterHandle existing;
  if (OpenPrinterW(const_cast<LPWSTR>(spec.name.c_str()), existing.Put(), nullptr)) return;
  WideString driverFile = TEXT("wineps.drv");
  DRIVER_INFO_3W driver = {};
  driver.cVersion = 3;
  driver.pName = const_cast<LPWSTR>(spec.driver.c_str());
  driver.pDriverPath = driverFile.data();
  driver.pDataFile = driverFile.data();
  driver.pConfigFile = driverFile.data();
  ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver),
                                  APD_COPY_NEW_FILES))
      << GetLastError();
  WideString processor = TEXT("WinPrint");
  WideString datatype = TEXT("RAW");
  PRINTER_INFO_2W printer = {};
  printer.pPrinterName = const_cast<LPWSTR>(spec.name.c_str());
  printer.pPortName = const_cast<LPWSTR>(port.c_str());
  printer.pDriverName = const_cast<LPWSTR>(spec.driver.c_str());
  printer.pPrintProcessor = processor.data();
  printer.pDatatype = datatype.data();
  printer.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  const UniquePrinterHandle added(::AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer)));
  ASSERT_TRUE(added) << GetLastError();
}

std::vector<uint8_t> PrinterOutput(const WideString& name) {
  std::ifstream file(PortFile(name).c_str(), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

}  // namespace winplat::testing
