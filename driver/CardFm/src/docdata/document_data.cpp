#include "docdata/document_data.h"

#include <winspool.h>

#include "unique_printer.h"

#include <new>
#include <vector>
#include <wide_string.h>
#include <strsafe.h>

namespace {

constexpr size_t kKeyNameChars = 260;
constexpr size_t kValueNameChars = 16;
constexpr const WCHAR* kFolderValue = TEXT("Overlayer_Dir");

// "CE_Data\<document>"; false when it does not fit, which would name another document's key.
bool KeyName(const WCHAR* documentName, WCHAR (&key)[kKeyNameChars]) {
  return SUCCEEDED(StringCchPrintfW(key, kKeyNameChars, TEXT("CE_Data\\%s"), documentName));
}

bool PageValueName(WORD page, const WCHAR* suffix, WCHAR (&value)[kValueNameChars]) {
  return SUCCEEDED(StringCchPrintfW(value, kValueNameChars, TEXT("%d_%s"), page, suffix));
}

// The value as a string ending at its first NUL or at the end of its data.
bool ReadStringValue(HANDLE printer, const WCHAR* key, const WCHAR* value, WideString& out) {
  DWORD type = 0;
  DWORD needed = 0;
  if (GetPrinterDataExW(printer, key, value, &type, nullptr, 0, &needed) != ERROR_MORE_DATA ||
      needed == 0)
    return false;
  std::vector<BYTE> data;
  try {
    data.resize(needed);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (GetPrinterDataExW(printer, key, value, &type, data.data(), needed, &needed) != ERROR_SUCCESS)
    return false;
  const size_t chars = needed / sizeof(WCHAR);
  const auto* text = reinterpret_cast<const WCHAR*>(data.data());
  size_t length = 0;
  while (length < chars && text[length] != 0) ++length;
  out.assign(text, length);
  return true;
}

template <size_t N>
WideString FieldText(const WCHAR (&field)[N]) {
  size_t length = 0;
  while (length < N && field[length] != 0) ++length;
  return WideString(field, length);
}

}  // namespace

HANDLE OpenPrinterToManage(const WCHAR* printerName) {
  PRINTER_DEFAULTSW defaults = {
      .pDatatype = nullptr, .pDevMode = nullptr, .DesiredAccess = PRINTER_ACCESS_ADMINISTER};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &defaults))
    return INVALID_HANDLE_VALUE;
  return printer;
}

bool GetPanelImagePath(HANDLE printer, const WCHAR* documentName, WideString& path, WORD page,
                       const WCHAR* suffix) {
  WCHAR key[kKeyNameChars];
  WCHAR value[kValueNameChars];
  if (printer == INVALID_HANDLE_VALUE || !KeyName(documentName, key) ||
      !PageValueName(page, suffix, value))
    return false;
  return ReadStringValue(printer, key, value, path);
}

bool GetOverlayFolder(const WCHAR* printerName, const WCHAR* documentName, WideString& folder) {
  folder.clear();
  WCHAR key[kKeyNameChars];
  if (!KeyName(documentName, key)) return false;
  const UniquePrinterHandle printer(OpenPrinterToManage(printerName));
  return printer && ReadStringValue(printer.Get(), key, kFolderValue, folder);
}

bool DeleteDocumentPrinterData(const WCHAR* printerName, const WCHAR* documentName) {
  WCHAR key[kKeyNameChars];
  if (!KeyName(documentName, key)) return false;
  const UniquePrinterHandle printer(OpenPrinterToManage(printerName));
  return printer && DeletePrinterKeyW(printer.Get(), key) == ERROR_SUCCESS;
}

bool DeletePanelImageValue(const WCHAR* printerName, const WCHAR* documentName, WORD page,
                           const WCHAR* suffix) {
  WCHAR key[kKeyNameChars];
  WCHAR value[kValueNameChars];
  if (!KeyName(documentName, key) || !PageValueName(page, suffix, value)) return false;
  const UniquePrinterHandle printer(OpenPrinterToManage(printerName));
  return printer && DeletePrinterDataExW(printer.Get(), key, value) == ERROR_SUCCESS;
}

void RemoveDocumentData(const DocSettings& doc) {
  const WideString document = FieldText(doc.DocumentName);
  // Backslashes alone also name the parent key.
  if (document.find_first_not_of(TEXT('\\')) == WideString::npos) return;
  const WideString printer = FieldText(doc.PrinterName);
  WideString folder;
  GetOverlayFolder(printer.c_str(), document.c_str(), folder);
  DeleteDocumentPrinterData(printer.c_str(), document.c_str());
  DeleteOverlayFolder(folder);
}
