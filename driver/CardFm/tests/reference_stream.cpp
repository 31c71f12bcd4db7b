// Writes the printer data stream that TLV820FM.dll makes of the two-sided job on the stand-in,
// the reference of the Windows end-to-end test.
//   format_reference_stream OUT
#include "two_sided_job.h"

#include <winplat_testing/machine.h>
#include <winplat_testing/spooler.h>

#include <winspool.h>

#include "unique_handle.h"
#include "unique_printer.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: format_reference_stream OUT\n");
    return 2;
  }
  winplat::testing::ScopedMachine machine;
  winplat::testing::AddPrinter({});
  DOC_INFO_1W info = {.pDocName = const_cast<LPWSTR>(TEXT("Card")), .pOutputFile = nullptr,
                      .pDatatype = nullptr};
  const UniqueModule module(LoadLibraryW(TEXT("TLV820FM.dll")));
  UniquePrinterHandle printer;  // closed before the library is freed
  FormatCalls fm;
  if (!OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), printer.Put(), nullptr) ||
      StartDocPrinterW(printer.Get(), 1, reinterpret_cast<LPBYTE>(&info)) == 0 || !module ||
      !fm.Bind(module.Get())) {
    std::fprintf(stderr, "format_reference_stream: no printer or format library\n");
    return 1;
  }
  const int error = RunTwoSidedJob(fm, printer.Get(), TEXT("V820"));
  const std::vector<uint8_t> stream = winplat::testing::PrinterOutput(TEXT("V820"));
  EndDocPrinter(printer.Get());
  if (error != 0 || stream.empty()) {
    std::fprintf(stderr, "format_reference_stream: the job failed (%d)\n", error);
    return 1;
  }
  std::ofstream(argv[1], std::ios::binary)
      .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
  return 0;
}
