#include "winplat_testing/spooler.h"

#include "import_hooks.h"
#include "unique_handle.h"
#include "unique_printer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

namespace winplat::testing {
namespace {

using StartDocCall = DWORD(WINAPI*)(HANDLE, DWORD, LPBYTE);
using WriteCall = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD);
using HandleCall = BOOL(WINAPI*)(HANDLE);
using DeleteKeyCall = DWORD(WINAPI*)(HANDLE, LPCWSTR);
using DeleteDataCall = DWORD(WINAPI*)(HANDLE, LPCWSTR, LPCWSTR);

void* realStartDoc = nullptr;
void* realWrite = nullptr;
void* realEndDoc = nullptr;
void* realClose = nullptr;
void* realDeleteKey = nullptr;
void* realDeleteData = nullptr;

// A document open on a printer handle and the bytes it has written, which reach the port file
// only when it ends.
struct OpenJob {
  HANDLE handle;
  WideString printer;
  std::vector<uint8_t> bytes;
};

struct Watch {
  std::mutex lock;
  std::vector<OpenJob> jobs;  // in the order they started
  std::map<WideString, uint64_t> failAfter;
};

Watch& Watched() {
  static Watch watch;
  return watch;
}

OpenJob* JobOf(Watch& watch, HANDLE handle) {
  for (OpenJob& job : watch.jobs)
    if (job.handle == handle) return &job;
  return nullptr;
}

void Forget(Watch& watch, HANDLE handle) {
  std::erase_if(watch.jobs, [&](const OpenJob& job) { return job.handle == handle; });
}

WideString PrinterName(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 || !GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return {};
  return reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pPrinterName;
}

DWORD WINAPI StartDocWatched(HANDLE printer, DWORD level, LPBYTE info) {
  const DWORD job = reinterpret_cast<StartDocCall>(realStartDoc)(printer, level, info);
  if (job != 0) {
    const WideString name = PrinterName(printer);
    Watch& watch = Watched();
    const std::lock_guard hold(watch.lock);
    Forget(watch, printer);
    watch.jobs.push_back({printer, name, {}});
  }
  return job;
}

BOOL WINAPI WriteWatched(HANDLE printer, LPVOID data, DWORD size, LPDWORD written) {
  Watch& watch = Watched();
  const std::lock_guard hold(watch.lock);
  OpenJob* job = JobOf(watch, printer);
  if (job != nullptr) {
    const auto limit = watch.failAfter.find(job->printer);
    if (limit != watch.failAfter.end() && job->bytes.size() + uint64_t{size} > limit->second) {
      if (written) *written = 0;
      SetLastError(ERROR_WRITE_FAULT);
      return FALSE;
    }
  }
  DWORD done = 0;
  const BOOL ok = reinterpret_cast<WriteCall>(realWrite)(printer, data, size, &done);
  if (written) *written = done;
  if (job != nullptr && done != 0) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    job->bytes.insert(job->bytes.end(), bytes, bytes + done);
  }
  return ok;
}

// The port file holds the job once EndDocPrinter returns; a handle closed forgets its job.
BOOL WINAPI EndDocWatched(HANDLE printer) {
  const BOOL ok = reinterpret_cast<HandleCall>(realEndDoc)(printer);
  Watch& watch = Watched();
  const std::lock_guard hold(watch.lock);
  Forget(watch, printer);
  return ok;
}

BOOL WINAPI CloseWatched(HANDLE printer) {
  const BOOL ok = reinterpret_cast<HandleCall>(realClose)(printer);
  Watch& watch = Watched();
  const std::lock_guard hold(watch.lock);
  Forget(watch, printer);
  return ok;
}

bool UnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// Under Wine the printer's data are the values and keys below its registry key, and two of
// the calls that change them do not: DeletePrinterKeyW is a stub that ends the process, and
// DeletePrinterDataExW answers ERROR_INVALID_PARAMETER and keeps the value. There the fixture
// does what Windows does, on that key.
HKEY OpenWinePrinterKey(HANDLE printer) {
  const WideString path = TEXT("System\\CurrentControlSet\\Control\\Print\\Printers\\") +
                          PrinterName(printer);
  HKEY key = nullptr;
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS
             ? key
             : nullptr;
}

// Windows deletes the key with its values and the keys below it; ERROR_FILE_NOT_FOUND for no
// such key.
DWORD WINAPI DeletePrinterKeyAsWindows(HANDLE printer, LPCWSTR key) {
  if (!UnderWine()) return reinterpret_cast<DeleteKeyCall>(realDeleteKey)(printer, key);
  const UniqueRegistryKey data(OpenWinePrinterKey(printer));
  if (!data) return ERROR_INVALID_HANDLE;
  const LSTATUS status = RegDeleteTreeW(data.Get(), key);
  if (status == ERROR_SUCCESS) RegDeleteKeyW(data.Get(), key);
  return static_cast<DWORD>(status);
}

// Windows deletes the value; ERROR_FILE_NOT_FOUND for no such key or value.
DWORD WINAPI DeletePrinterDataAsWindows(HANDLE printer, LPCWSTR key, LPCWSTR value) {
  if (!UnderWine()) return reinterpret_cast<DeleteDataCall>(realDeleteData)(printer, key, value);
  const UniqueRegistryKey data(OpenWinePrinterKey(printer));
  if (!data) return ERROR_INVALID_HANDLE;
  const LSTATUS status = RegDeleteKeyValueW(data.Get(), key, value);
  return static_cast<DWORD>(status);
}

// A printer kept from an earlier test starts without the data that test left, as a new one.
void ClearPrinterData(HANDLE printer) {
  if (UnderWine()) {
    const UniqueRegistryKey data(OpenWinePrinterKey(printer));
    if (!data) return;
    WCHAR name[256];
    DWORD length = 256;
    while (RegEnumKeyExW(data.Get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS) {
      if (RegDeleteTreeW(data.Get(), name) != ERROR_SUCCESS ||
          RegDeleteKeyW(data.Get(), name) != ERROR_SUCCESS)
        break;
      length = 256;
    }
    return;
  }
  DWORD needed = 0;
  EnumPrinterKeyW(printer, TEXT(""), nullptr, 0, &needed);
  std::vector<WCHAR> keys(needed / sizeof(WCHAR) + 1);
  if (needed == 0 || EnumPrinterKeyW(printer, TEXT(""), keys.data(), needed, &needed) != 0) return;
  for (const WCHAR* key = keys.data(); *key != 0; key += WideStringView(key).size() + 1)
    DeletePrinterKeyW(printer, key);
}

const ImportHook kHooks[] = {
    {"StartDocPrinterW", reinterpret_cast<void*>(&StartDocWatched), &realStartDoc},
    {"WritePrinter", reinterpret_cast<void*>(&WriteWatched), &realWrite},
    {"EndDocPrinter", reinterpret_cast<void*>(&EndDocWatched), &realEndDoc},
    {"ClosePrinter", reinterpret_cast<void*>(&CloseWatched), &realClose},
    {"DeletePrinterKeyW", reinterpret_cast<void*>(&DeletePrinterKeyAsWindows), &realDeleteKey},
    {"DeletePrinterDataExW", reinterpret_cast<void*>(&DeletePrinterDataAsWindows),
     &realDeleteData},
};

// The real entry points, for the modules that import none of them before a hook is reached.
void WatchTheSpooler() {
  HMODULE winspool = GetModuleHandleW(L"winspool.drv");
  if (winspool == nullptr) winspool = LoadLibraryW(L"winspool.drv");
  for (const ImportHook& hook : kHooks)
    if (*hook.original == nullptr)
      *hook.original = reinterpret_cast<void*>(GetProcAddress(winspool, hook.name));
  RedirectImportsOfTheProcess("winspool.drv", kHooks, std::size(kHooks));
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
  WatchTheSpooler();
  {
    Watch& watch = Watched();
    const std::lock_guard hold(watch.lock);
    watch.failAfter.erase(spec.name);
  }
  const WideString port = PortFile(spec.name);
  DeleteFileW(port.c_str());
  UniquePrinterHandle existing;
  PRINTER_DEFAULTSW manage = {
      .pDatatype = nullptr, .pDevMode = nullptr, .DesiredAccess = PRINTER_ACCESS_ADMINISTER};
  if (OpenPrinterW(const_cast<LPWSTR>(spec.name.c_str()), existing.Put(), &manage)) {
    ClearPrinterData(existing.Get());
    return;
  }
  WideString driverFile = TEXT("wineps.drv");
  DRIVER_INFO_3W driver = {};
  driver.cVersion = 3;
  driver.pName = const_cast<LPWSTR>(spec.driver.c_str());
  driver.pDriverPath = driverFile.data();
  driver.pDataFile = driverFile.data();
  driver.pConfigFile = driverFile.data();
  ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver),
                                  APD_COPY_NEW_FILES) ||
              GetLastError() == ERROR_PRINTER_DRIVER_ALREADY_INSTALLED)
      << GetLastError();
  WideString processor = TEXT("WinPrint");
  WideString datatype = TEXT("RAW");
  PRINTER_INFO_2W printer = {};
  printer.pPrinterName = const_cast<LPWSTR>(spec.name.c_str());
  printer.pPortName = const_cast<LPWSTR>(port.c_str());
  printer.pDriverName = const_cast<LPWSTR>(spec.driver.c_str());
  printer.pPrintProcessor = processor.data();
  printer.pDatatype = datatype.data();
  printer.Attributes = spec.attributes;
  const UniquePrinterHandle added(::AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer)));
  ASSERT_TRUE(added) << GetLastError();
}

std::vector<uint8_t> PrinterOutput(const WideString& name) {
  std::ifstream file(PortFile(name).c_str(), std::ios::binary);
  std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(file), {});
  Watch& watch = Watched();
  const std::lock_guard hold(watch.lock);
  for (const OpenJob& job : watch.jobs)
    if (job.printer == name) bytes.insert(bytes.end(), job.bytes.begin(), job.bytes.end());
  return bytes;
}

void FailWritePrinter(const WideString& name, uint64_t afterBytes) {
  WatchTheSpooler();
  Watch& watch = Watched();
  const std::lock_guard hold(watch.lock);
  if (afterBytes == UINT64_MAX)
    watch.failAfter.erase(name);
  else
    watch.failAfter[name] = afterBytes;
}

}  // namespace winplat::testing
