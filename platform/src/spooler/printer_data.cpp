// Printer data: keys are folders below the printer's "data" folder, one file per value
// holding its type (4 bytes) and its bytes.
#include <winspool.h>

#include "spooler/printer_handle.h"
#include "core/machine.h"
#include "spooler/store.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace winplat::spooler {
namespace {

namespace fs = std::filesystem;

// The folder of a key path ("A\B"); empty components are skipped, so "A\\B\" is "A\B".
bool KeyDir(const PrinterHandle& handle, LPCWSTR keyName, fs::path& dir) {
  if (!keyName || !*keyName) return false;
  dir = PrinterDir(handle.Name()) / "data";
  std::u16string_view rest(keyName);
  // Stays false for a key made of backslashes alone. The path is then still the data folder
  // itself, and refusing it keeps DeletePrinterKeyW from removing all of the printer's keys at
  // once.
  bool any = false;
  while (!rest.empty()) {
    size_t cut = rest.find(u'\\');
    std::u16string_view part = rest.substr(0, cut);
    // Each component is escaped by itself: "Config\Tray 1" becomes config/tray%201, and a
    // component ".." becomes "%2E%2E", so it cannot step up to the parent folder.
    if (!part.empty()) dir /= EscapeName(part), any = true;
    rest = cut == std::u16string_view::npos ? std::u16string_view() : rest.substr(cut + 1);
  }
  return any;
}

// The suffix keeps a value "Tray" (tray.val) apart from a subkey "Tray" (folder tray) beside it.
// Null is replaced first because EscapeName takes a string view, which cannot be built from a null
// pointer.
fs::path ValuePath(const fs::path& dir, LPCWSTR valueName) {
  return dir / (EscapeName(valueName ? valueName : u"") + ".val");
}

}  // namespace
}  // namespace winplat::spooler

using namespace winplat::spooler;

DWORD GetPrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName, LPDWORD type,
                        LPBYTE data, DWORD size, LPDWORD needed) {
  auto handle = LookupPrinter(printer);
  if (!handle) return ERROR_INVALID_HANDLE;
  std::filesystem::path dir;
  if (!KeyDir(*handle, keyName, dir)) return ERROR_INVALID_PARAMETER;
  std::string stored;
  if (!winplat::ReadFileNoLinks(ValuePath(dir, valueName), &stored)) return ERROR_FILE_NOT_FOUND;
  const std::vector<BYTE> bytes(stored.begin(), stored.end());
  // A file shorter than the type field holds no value; without this check the subtraction below
  // would wrap to a huge size.
  if (bytes.size() < 4) return ERROR_INVALID_DATA;
  DWORD valueSize = static_cast<DWORD>(bytes.size() - 4);
  // Size and type are filled in before the buffer is checked, so a call that ends in
  // ERROR_MORE_DATA still learns both. A 12-byte file reports 8; a value without bytes succeeds
  // even with a null buffer.
  if (needed) *needed = valueSize;
  if (type) std::memcpy(type, bytes.data(), 4);
  if (size < valueSize || (!data && valueSize)) return ERROR_MORE_DATA;
  if (valueSize) std::memcpy(data, bytes.data() + 4, valueSize);
  return ERROR_SUCCESS;
}

DWORD SetPrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName, DWORD type,
                        LPBYTE data, DWORD size) {
  auto handle = LookupPrinter(printer);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (!handle->MayAdminister()) return ERROR_ACCESS_DENIED;
  std::filesystem::path dir;
  if (!KeyDir(*handle, keyName, dir) || (size && !data)) return ERROR_INVALID_PARAMETER;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::vector<BYTE> bytes(4 + size);
  std::memcpy(bytes.data(), &type, 4);
  if (size) std::memcpy(bytes.data() + 4, data, size);
  std::filesystem::path path = ValuePath(dir, valueName);
  // The new value is written beside the old one and then renamed over it, so a failed write leaves
  // the old value in place.
  std::filesystem::path temp = path;
  temp += ".new";
  if (!winplat::WriteFileNoLinks(temp, std::string(bytes.begin(), bytes.end()))) return ERROR_CANTWRITE;
  std::filesystem::rename(temp, path, ec);
  return ec ? ERROR_CANTWRITE : ERROR_SUCCESS;
}

DWORD DeletePrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName) {
  auto handle = LookupPrinter(printer);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (!handle->MayAdminister()) return ERROR_ACCESS_DENIED;
  std::filesystem::path dir;
  if (!KeyDir(*handle, keyName, dir)) return ERROR_INVALID_PARAMETER;
  std::error_code ec;
  // remove returns false both for an absent file and for a failed deletion, so either case answers
  // ERROR_FILE_NOT_FOUND.
  return std::filesystem::remove(ValuePath(dir, valueName), ec) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

DWORD DeletePrinterKeyW(HANDLE printer, LPCWSTR keyName) {
  auto handle = LookupPrinter(printer);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (!handle->MayAdminister()) return ERROR_ACCESS_DENIED;
  std::filesystem::path dir;
  if (!KeyDir(*handle, keyName, dir)) return ERROR_INVALID_PARAMETER;
  std::error_code ec;
  // remove_all reports no error for a path that does not exist, so an unknown key has to be caught
  // here. What follows takes the key's values and its subkeys together.
  if (!std::filesystem::is_directory(dir, ec)) return ERROR_FILE_NOT_FOUND;
  std::filesystem::remove_all(dir, ec);
  return ec ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}
