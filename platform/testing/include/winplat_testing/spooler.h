// The test API of the spooler: add printers, read back what reached them, make writes fail,
// add forms and declare what a printer's driver offers of papers.
#pragma once

#include <windows.h>
#include <winspool.h>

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

// A job put straight into a printer's queue, as if an application had spooled it and the
// device reported on it: complete, with no data, submitted now (UTC).
struct QueuedJobSpec {
  std::u16string printer = u"V820";
  std::u16string document;
  std::u16string user = u"user";
  uint32_t status = 0;        // JOB_STATUS_ bits
  uint32_t pagesPrinted = 0;  // PagesPrinted
  uint32_t totalPages = 1;    // TotalPages
};

// Queues the job and gives its id; throws std::invalid_argument for an unknown printer.
uint32_t QueueJob(const QueuedJobSpec& job);
// Changes a queued job's status bits and pages printed; throws for an unknown job.
void SetJobState(uint32_t jobId, uint32_t status, uint32_t pagesPrinted);
// Sets JOB_STATUS_PRINTING on a queued job, keeping its other bits.
void MarkJobPrinting(uint32_t jobId);

// Every byte written to the printer, all jobs in order.
std::vector<uint8_t> PrinterOutput(const std::u16string& name);

// From now on WritePrinter fails (ERROR_WRITE_FAULT, nothing written) when a job of this
// printer would grow past the given size. UINT64_MAX lifts the fault.
void FailWritePrinter(const std::u16string& name, uint64_t afterBytes);

// A form of the machine's list; lengths in micrometres, the imageable area measured from the
// form's top-left corner.
struct FormSpec {
  std::u16string name;
  int32_t width = 0;
  int32_t length = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  uint32_t flags = 0;  // 0 user, 1 built-in, 2 printer form
};

// Appends the form to the list, or replaces the form of the same name where it stands.
void AddForm(const FormSpec& form);

// The paper names (DC_PAPERNAMES) of the printer's driver, in order.
void SetPrinterPaperNames(const std::u16string& printer, const std::vector<std::u16string>& names);

// The smallest and largest paper (DC_MINEXTENT, DC_MAXEXTENT) of the printer's driver, in
// 0.1 mm: width in the low 16 bits, length in the high 16 bits.
void SetPrinterPaperExtents(const std::u16string& printer, uint32_t smallest, uint32_t largest);

}  // namespace winplat::testing
