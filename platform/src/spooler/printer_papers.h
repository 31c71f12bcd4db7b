// What a printer's driver declares about its papers, kept in the printer's folder
// ("papers.ini") and answered by DeviceCapabilitiesW. Internal to winplat.
#pragma once

#include <winplat/types.h>

#include <optional>
#include <string>
#include <vector>

namespace winplat::spooler {

struct PrinterPapers {
  std::vector<std::u16string> names;  // DC_PAPERNAMES, in order
  std::optional<DWORD> minExtent;     // DC_MINEXTENT: width low word, length high word, 0.1 mm
  std::optional<DWORD> maxExtent;     // DC_MAXEXTENT
};

PrinterPapers LoadPrinterPapers(std::u16string_view printer);
bool SavePrinterPapers(std::u16string_view printer, const PrinterPapers& papers);

}  // namespace winplat::spooler
