// One two-sided card in two copies through the format library's ten calls, bound by name: the
// same job for the stand-in's reference stream and the Windows end-to-end test.
#pragma once

#include "format_library.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

struct FormatCalls {
  PFN_ZStartJob startJob = nullptr;
  PFN_ZStartDoc startDoc = nullptr;
  PFN_ZStartPage startPage = nullptr;
  PFN_ZOutputStrip outputStrip = nullptr;
  PFN_ZEndPage endPage = nullptr;
  PFN_ZEndDoc endDoc = nullptr;
  PFN_ZEndJob endJob = nullptr;
  PFN_ZAbortJob abortJob = nullptr;
  PFN_ZGetLastError getLastError = nullptr;
  PFN_UnsharpMaskImg unsharpMaskImg = nullptr;

  // Binds every call of the module; false when one is missing.
  bool Bind(HMODULE module) {
    return BindOne(module, "ZStartJob", startJob) && BindOne(module, "ZStartDoc", startDoc) &&
           BindOne(module, "ZStartPage", startPage) &&
           BindOne(module, "ZOutputStrip", outputStrip) && BindOne(module, "ZEndPage", endPage) &&
           BindOne(module, "ZEndDoc", endDoc) && BindOne(module, "ZEndJob", endJob) &&
           BindOne(module, "ZAbortJob", abortJob) &&
           BindOne(module, "ZGetLastError", getLastError) &&
           BindOne(module, "UnsharpMaskImg", unsharpMaskImg);
  }

 private:
  template <typename T>
  static bool BindOne(HMODULE module, const char* name, T& entry) {
    entry = reinterpret_cast<T>(GetProcAddress(module, name));
    return entry != nullptr;
  }
};

// The job on the printer handle, whose document the caller has started: a front with colour
// bands and text-black marks, a back of grey steps. The format library's last error (0 when
// every call did its part).
inline int RunTwoSidedJob(const FormatCalls& fm, HANDLE printer, const WCHAR* printerName) {
  constexpr WORD kWidth = 64;
  constexpr WORD kLines = 32;
  DocSettings doc = {};
  std::memcpy(doc.DocumentName, TEXT("Card"), sizeof TEXT("Card"));
  std::memcpy(doc.PrinterName, printerName,
              sizeof(WCHAR) * (std::char_traits<WCHAR>::length(printerName) + 1));
  doc.Duplex = 2;
  doc.Copies = 2;
  doc.TotalPages = 2;
  doc.ColorFlag = 1;
  doc.Resolution = 600;
  doc.CompressData = 1;
  if (fm.startJob() != 1 || fm.startDoc(&doc, printer, nullptr) != 0) return fm.getLastError();
  for (int side = 1; side <= 2; ++side) {
    PageSettings page = {};
    page.ImageWidth = page.LineWidth = page.SourceStride = kWidth;
    page.ImageHeight = page.LineCount = kLines;
    page.Orientation = 1;
    if (fm.startPage(&page) != 1) return fm.getLastError();
    std::vector<BYTE> rows(size_t{kWidth} * kLines * 3);
    std::vector<BYTE> objects(size_t{kWidth} * kLines, 0xF0);
    for (WORD y = 0; y < kLines; ++y)
      for (WORD x = 0; x < kWidth; ++x) {
        BYTE* pixel = &rows[(size_t{y} * kWidth + x) * 3];
        if (side == 1) {
          pixel[0] = static_cast<BYTE>(x * 4);
          pixel[1] = static_cast<BYTE>(255 - y * 8);
          pixel[2] = static_cast<BYTE>((x + y) * 2);
          if (x % 16 < 2) pixel[0] = pixel[1] = pixel[2] = 0;
        } else {
          pixel[0] = pixel[1] = pixel[2] = static_cast<BYTE>(x / 8 * 32);
        }
      }
    fm.outputStrip(rows.data(), 0, kLines, objects.data(), nullptr);
    if (fm.endPage(side == 2) <= 0) return fm.getLastError();
  }
  fm.endDoc();
  fm.endJob();
  return fm.getLastError();
}
