// The test API of the spooler: add printers, read back what reached them, make writes fail.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace winplat::testing {

struct PrinterSpec {
  std::u16string name = u"V820";
  std::u16string port = u"USB001";
  std::u16string driver = u"V820";
  uint32_t attributes = 0x40;  // local
};

void AddPrinter(const PrinterSpec& spec);
void RemovePrinter(const std::u16string& name);

// The printer's default DEVMODE as GetPrinterW level 2 hands it out.
void SetPrinterDevMode(const std::u16string& name, const std::vector<uint8_t>& devmode);

struct SpooledJob {
  uint32_t id;
  std::u16string document;
  uint32_t pages;
  bool complete;
  std::vector<uint8_t> data;
};

// The printer's jobs in the order they were started, with every byte written to each.
std::vector<SpooledJob> PrinterJobs(const std::u16string& name);

// Every byte written to the printer, all jobs in order.
std::vector<uint8_t> PrinterOutput(const std::u16string& name);

// From now on WritePrinter fails (ERROR_WRITE_FAULT, nothing written) when a job of this
// printer would grow past the given size. UINT64_MAX lifts the fault.
void FailWritePrinter(const std::u16string& name, uint64_t afterBytes);

}  // namespace winplat::testing
