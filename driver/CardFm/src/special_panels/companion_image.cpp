#include "special_panels/companion_image.h"

#include <strsafe.h>
#include <winspool.h>

#include <algorithm>
#include <new>
#include <vector>

namespace {

// Value-name suffixes by layer index.
constexpr LPCWSTR kLayerSuffixes[kLayerCount] = {TEXT("H_1"), TEXT("I_1"), TEXT("S_1"),
                                                 TEXT("F_1")};

}  // namespace

bool FindCompanionImage(const CRibbon& job, int layer, WCHAR (&path)[MAX_PATH]) {
  if (layer < 0 || layer >= kLayerCount) return false;
  constexpr size_t kNameChars = sizeof job.Doc.DocumentName / sizeof(WCHAR);
  WCHAR document[kNameChars + 1];
  StringCchCopyNW(document, kNameChars + 1, job.Doc.DocumentName, kNameChars);
  WCHAR key[MAX_PATH];
  WCHAR value[16];
  StringCchPrintfW(key, MAX_PATH, TEXT("CE_Data\\%s"), document);
  StringCchPrintfW(value, 16, TEXT("%d_%s"), static_cast<WORD>(job.PageCount),
                   kLayerSuffixes[layer]);

  DWORD type = 0, needed = 0;
  if (GetPrinterDataExW(job.PrinterHandle, key, value, &type, nullptr, 0, &needed) !=
          ERROR_MORE_DATA ||
      needed == 0)
    return false;
  std::vector<WCHAR> data;
  try {
    data.resize((needed + 1) / sizeof(WCHAR));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (GetPrinterDataExW(job.PrinterHandle, key, value, &type, reinterpret_cast<LPBYTE>(data.data()),
                        needed, &needed) != ERROR_SUCCESS)
    return false;
  // The string ends at its first NUL or at the end of the data. A path longer than a path
  // holds would name another file once cut, so it names none.
  const WCHAR* text = data.data();
  const size_t chars = std::min<size_t>(needed / sizeof(WCHAR), data.size());
  const size_t length = std::find(text, text + chars, WCHAR{0}) - text;
  if (length >= MAX_PATH) return false;
  std::copy(text, text + length, path);
  path[length] = 0;
  return true;
}
