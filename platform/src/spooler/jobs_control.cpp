// Reading a job's information and deleting a job.
#include <winspool.h>

#include "core/machine.h"
#include "spooler/info_writer.h"
#include "spooler/printer_handle.h"
#include "spooler/store.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

using namespace winplat::spooler;

// The job when it belongs to the handle's printer; else ERROR_INVALID_PARAMETER.
std::optional<JobEntry> JobOfPrinter(const PrinterHandle& handle, DWORD jobId) {
  // An id of 0 is turned away before the store is read. The names are compared in escaped form, so
  // two spellings that escape alike count as the same printer.
  auto job = jobId ? LoadJob(jobId) : std::nullopt;
  if (!job || EscapeName(job->printer) != EscapeName(handle.Name())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  return job;
}

// The device settings kept with the job itself; only the level 2 record carries them.
std::vector<BYTE> JobDevMode(DWORD id) {
  return ReadDevModeFile(JobDevModePath(id));
}

// The position of the job in its printer's queue, from 1.
DWORD PositionOf(const JobEntry& job) {
  // Counts along the order of ListJobs, so the third job listed gets 3. If the job is gone from
  // the list by now, the result is one past the end: with two others left, also 3.
  DWORD position = 1;
  for (const JobEntry& other : ListJobs(job.printer)) {
    if (other.id == job.id) return position;
    ++position;
  }
  return position;
}

}  // namespace

// Resolves the handle, then the job, and only then looks at the level, so a wrong job id is
// reported ahead of a wrong level. Each level fills its record through an InfoWriter, whose
// Deliver also decides the return value.
BOOL GetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  auto handle = LookupPrinter(printer);
  if (!handle) return FALSE;
  auto job = JobOfPrinter(*handle, jobId);
  if (!job) return FALSE;
  // A printer whose entry cannot be loaded does not fail the query: a default entry stands in, and
  // only the driver name of level 2 is taken from it.
  const PrinterEntry entry = LoadPrinter(job->printer).value_or(PrinterEntry{});
  // Spooling is not read from the stored status alone: the bit is added for as long as the job is
  // incomplete.
  const DWORD status = job->status | (job->complete ? 0 : JOB_STATUS_SPOOLING);
  switch (level) {
    case 1: {
      InfoWriter w(sizeof(JOB_INFO_1W));
      w.Dword(offsetof(JOB_INFO_1W, JobId), job->id);
      w.String(offsetof(JOB_INFO_1W, pPrinterName), job->printer);
      w.String(offsetof(JOB_INFO_1W, pMachineName), u"");
      w.String(offsetof(JOB_INFO_1W, pUserName), job->user);
      w.String(offsetof(JOB_INFO_1W, pDocument), job->document);
      w.String(offsetof(JOB_INFO_1W, pDatatype), job->datatype);
      // Written only when there is text, because winspool callers take a non-null pStatus in
      // preference to the Status bits.
      if (!job->statusText.empty()) w.String(offsetof(JOB_INFO_1W, pStatus), job->statusText);
      w.Dword(offsetof(JOB_INFO_1W, Status), status);
      w.Dword(offsetof(JOB_INFO_1W, Priority), 1);
      w.Dword(offsetof(JOB_INFO_1W, Position), PositionOf(*job));
      w.Dword(offsetof(JOB_INFO_1W, TotalPages), job->pagesPrinted);
      // Both page fields come from one counter. With a count of 3, an incomplete job shows 3 total
      // and 0 printed, a complete one 3 and 3.
      w.Dword(offsetof(JOB_INFO_1W, PagesPrinted), job->complete ? job->pagesPrinted : 0);
      w.Time(offsetof(JOB_INFO_1W, Submitted), job->submitted);
      return w.Deliver(buffer, size, needed);
    }
    case 2: {
      InfoWriter w(sizeof(JOB_INFO_2W));
      w.Dword(offsetof(JOB_INFO_2W, JobId), job->id);
      w.String(offsetof(JOB_INFO_2W, pPrinterName), job->printer);
      w.String(offsetof(JOB_INFO_2W, pMachineName), u"");
      w.String(offsetof(JOB_INFO_2W, pUserName), job->user);
      w.String(offsetof(JOB_INFO_2W, pDocument), job->document);
      w.String(offsetof(JOB_INFO_2W, pNotifyName), job->user);
      w.String(offsetof(JOB_INFO_2W, pDatatype), job->datatype);
      w.String(offsetof(JOB_INFO_2W, pPrintProcessor), u"winprint");
      w.String(offsetof(JOB_INFO_2W, pParameters), u"");
      w.String(offsetof(JOB_INFO_2W, pDriverName), entry.driver);
      w.Blob(offsetof(JOB_INFO_2W, pDevMode), JobDevMode(job->id));
      if (!job->statusText.empty()) w.String(offsetof(JOB_INFO_2W, pStatus), job->statusText);
      w.Dword(offsetof(JOB_INFO_2W, Status), status);
      w.Dword(offsetof(JOB_INFO_2W, Priority), 1);
      w.Dword(offsetof(JOB_INFO_2W, Position), PositionOf(*job));
      w.Dword(offsetof(JOB_INFO_2W, TotalPages), job->pagesPrinted);
      // The field has 32 bits, so larger sizes are capped: a job of 5 GiB shows 0xFFFFFFFF, where
      // a plain cast would wrap to 1 GiB.
      w.Dword(offsetof(JOB_INFO_2W, Size), static_cast<DWORD>(std::min<uint64_t>(job->size, 0xFFFFFFFF)));
      w.Time(offsetof(JOB_INFO_2W, Submitted), job->submitted);
      w.Dword(offsetof(JOB_INFO_2W, PagesPrinted), job->complete ? job->pagesPrinted : 0);
      return w.Deliver(buffer, size, needed);
    }
    default:
      SetLastError(ERROR_INVALID_LEVEL);
      return FALSE;
  }
}

// Takes level 0 only, and treats delete and cancel alike: both remove the job's directory.
BOOL SetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE /*job*/, DWORD command) {
  auto handle = LookupPrinter(printer);
  if (!handle) return FALSE;
  if (level != 0) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (command != JOB_CONTROL_DELETE && command != JOB_CONTROL_CANCEL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Must come before the removal, which goes by the id alone; otherwise a handle to one printer
  // could delete another printer's job.
  if (!JobOfPrinter(*handle, jobId)) return FALSE;
  // With an error_code, a filesystem failure is not thrown through this C interface.
  std::error_code ec;
  std::filesystem::remove_all(JobDir(jobId), ec);
  return TRUE;
}
