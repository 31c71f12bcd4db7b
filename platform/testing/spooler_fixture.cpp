#include "winplat_testing/spooler.h"

#include <windows.h>
#include <winspool.h>

#include "spooler/forms_store.h"
#include "spooler/printer_papers.h"
#include "spooler/store.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace winplat::testing {

namespace sp = winplat::spooler;

void AddPrinter(const PrinterSpec& spec) {
  sp::PrinterEntry entry;
  entry.name = spec.name;
  entry.port = spec.port;
  entry.driver = spec.driver;
  entry.attributes = spec.attributes;
  sp::SavePrinter(entry);
}

void RemovePrinter(const std::u16string& name) {
  std::error_code ec;
  std::filesystem::remove_all(sp::PrinterDir(name), ec);
}

void SetPrinterDevMode(const std::u16string& name, const std::vector<uint8_t>& devmode) {
  std::ofstream out(sp::PrinterDir(name) / "devmode.bin", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(devmode.data()), static_cast<std::streamsize>(devmode.size()));
}

std::vector<SpooledJob> PrinterJobs(const std::u16string& name) {
  std::vector<SpooledJob> jobs;
  for (const sp::JobEntry& j : sp::ListJobs(name)) {
    std::ifstream in(sp::JobDataPath(j.id), std::ios::binary);
    jobs.push_back({j.id, j.document, j.pagesPrinted, j.complete,
                    std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})});
  }
  return jobs;
}

uint32_t QueueJob(const QueuedJobSpec& spec) {
  const auto printer = sp::LoadPrinter(spec.printer);
  if (!printer) throw std::invalid_argument("no such printer");
  sp::JobEntry job;
  job.id = sp::AllocateJobId();
  if (!job.id) throw std::runtime_error("no job id");
  job.printer = printer->name;
  job.document = spec.document;
  job.user = spec.user;
  job.datatype = u"RAW";
  job.status = spec.status;
  job.pagesPrinted = spec.totalPages;
  job.printed = spec.pagesPrinted;
  job.complete = true;
  GetSystemTime(&job.submitted);
  sp::SaveJob(job);
  return job.id;
}

namespace {

sp::JobEntry LoadQueuedJob(uint32_t jobId) {
  auto job = sp::LoadJob(jobId);
  if (!job) throw std::invalid_argument("no such job");
  return *job;
}

}  // namespace

void SetJobState(uint32_t jobId, uint32_t status, uint32_t pagesPrinted) {
  sp::JobEntry job = LoadQueuedJob(jobId);
  job.status = status;
  job.printed = pagesPrinted;
  sp::SaveJob(job);
}

void MarkJobPrinting(uint32_t jobId) {
  sp::JobEntry job = LoadQueuedJob(jobId);
  job.status |= JOB_STATUS_PRINTING;
  sp::SaveJob(job);
}

std::vector<uint8_t> PrinterOutput(const std::u16string& name) {
  std::vector<uint8_t> all;
  for (const SpooledJob& job : PrinterJobs(name)) all.insert(all.end(), job.data.begin(), job.data.end());
  return all;
}

void FailWritePrinter(const std::u16string& name, uint64_t afterBytes) {
  auto entry = sp::LoadPrinter(name);
  if (!entry) throw std::invalid_argument("no such printer");
  entry->failWriteAfter = afterBytes;
  sp::SavePrinter(*entry);
}

void AddForm(const FormSpec& form) {
  const sp::FormEntry entry = {.name = form.name,
                               .flags = form.flags,
                               .width = form.width,
                               .length = form.length,
                               .left = form.left,
                               .top = form.top,
                               .right = form.right,
                               .bottom = form.bottom};
  DWORD error = sp::ChangeForms([&](std::vector<sp::FormEntry>& forms) -> DWORD {
    auto it = sp::FindForm(forms, form.name);
    if (it == forms.end())
      forms.push_back(entry);
    else
      *it = entry;
    return ERROR_SUCCESS;
  });
  if (error != ERROR_SUCCESS) throw std::runtime_error("forms not stored");
}

namespace {

void ChangePrinterPapers(const std::u16string& printer,
                         const std::function<void(sp::PrinterPapers&)>& change) {
  if (!sp::LoadPrinter(printer)) throw std::invalid_argument("no such printer");
  sp::PrinterPapers papers = sp::LoadPrinterPapers(printer);
  change(papers);
  if (!sp::SavePrinterPapers(printer, papers)) throw std::runtime_error("papers not stored");
}

}  // namespace

void SetPrinterPaperNames(const std::u16string& printer, const std::vector<std::u16string>& names) {
  ChangePrinterPapers(printer, [&](sp::PrinterPapers& papers) { papers.names = names; });
}

void SetPrinterPaperExtents(const std::u16string& printer, uint32_t smallest, uint32_t largest) {
  ChangePrinterPapers(printer, [&](sp::PrinterPapers& papers) {
    papers.minExtent = smallest;
    papers.maxExtent = largest;
  });
}

}  // namespace winplat::testing
