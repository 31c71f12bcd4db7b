// Job records and EnumJobsW.
#include "spooler/job_info.h"

#include <winspool.h>

#include "core/machine.h"
#include "spooler/printer_handle.h"

#include <algorithm>

namespace winplat::spooler {
namespace {

// When this is empty, InfoWriter::Blob writes nothing and the record's pDevMode stays null.
std::vector<BYTE> JobDevMode(DWORD id) {
  return ReadDevModeFile(JobDevModePath(id));
}

}  // namespace

// Callers need this check first: JobRecordSize and DescribeJob treat every level other than 1 as
// level 2.
bool IsJobLevel(DWORD level) {
  return level == 1 || level == 2;
}

size_t JobRecordSize(DWORD level) {
  return level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W);
}

// Numbers and times go straight into the fixed part at `base`, while strings and the DEVMODE are
// appended behind it and get their pointers in Deliver. The writer must therefore be created with
// room for all records before the first call. Fields not set here stay zero.
void DescribeJob(InfoWriter& w, size_t base, DWORD level, const JobEntry& job,
                 const std::u16string& driver, DWORD position) {
  // An unfinished job is reported as spooling on top of its stored status; the stored value does
  // not change.
  const DWORD status = job.status | (job.complete ? 0 : JOB_STATUS_SPOOLING);
  // An explicit count wins. Otherwise the pages count as printed once the document is complete:
  // after three pages of an open document TotalPages is 3 and PagesPrinted 0, and when it ends
  // both are 3.
  const DWORD printed = job.printed ? *job.printed : (job.complete ? job.pagesPrinted : 0);
  if (level == 1) {
    w.Dword(base + offsetof(JOB_INFO_1W, JobId), job.id);
    w.String(base + offsetof(JOB_INFO_1W, pPrinterName), job.printer);
    w.String(base + offsetof(JOB_INFO_1W, pMachineName), u"");
    w.String(base + offsetof(JOB_INFO_1W, pUserName), job.user);
    w.String(base + offsetof(JOB_INFO_1W, pDocument), job.document);
    w.String(base + offsetof(JOB_INFO_1W, pDatatype), job.datatype);
    // Without a status text pStatus stays null instead of pointing to an empty string.
    if (!job.statusText.empty()) w.String(base + offsetof(JOB_INFO_1W, pStatus), job.statusText);
    w.Dword(base + offsetof(JOB_INFO_1W, Status), status);
    w.Dword(base + offsetof(JOB_INFO_1W, Priority), 1);
    w.Dword(base + offsetof(JOB_INFO_1W, Position), position);
    w.Dword(base + offsetof(JOB_INFO_1W, TotalPages), job.pagesPrinted);
    w.Dword(base + offsetof(JOB_INFO_1W, PagesPrinted), printed);
    w.Time(base + offsetof(JOB_INFO_1W, Submitted), job.submitted);
    return;
  }
  w.Dword(base + offsetof(JOB_INFO_2W, JobId), job.id);
  w.String(base + offsetof(JOB_INFO_2W, pPrinterName), job.printer);
  w.String(base + offsetof(JOB_INFO_2W, pMachineName), u"");
  w.String(base + offsetof(JOB_INFO_2W, pUserName), job.user);
  w.String(base + offsetof(JOB_INFO_2W, pDocument), job.document);
  w.String(base + offsetof(JOB_INFO_2W, pNotifyName), job.user);
  w.String(base + offsetof(JOB_INFO_2W, pDatatype), job.datatype);
  w.String(base + offsetof(JOB_INFO_2W, pPrintProcessor), u"winprint");
  w.String(base + offsetof(JOB_INFO_2W, pParameters), u"");
  w.String(base + offsetof(JOB_INFO_2W, pDriverName), driver);
  w.Blob(base + offsetof(JOB_INFO_2W, pDevMode), JobDevMode(job.id));
  if (!job.statusText.empty()) w.String(base + offsetof(JOB_INFO_2W, pStatus), job.statusText);
  w.Dword(base + offsetof(JOB_INFO_2W, Status), status);
  w.Dword(base + offsetof(JOB_INFO_2W, Priority), 1);
  w.Dword(base + offsetof(JOB_INFO_2W, Position), position);
  w.Dword(base + offsetof(JOB_INFO_2W, TotalPages), job.pagesPrinted);
  // The job's size can exceed a DWORD, so it is capped: 5 GiB reads as 0xFFFFFFFF, where a plain
  // cast would give 1 GiB.
  w.Dword(base + offsetof(JOB_INFO_2W, Size),
          static_cast<DWORD>(std::min<uint64_t>(job.size, 0xFFFFFFFF)));
  w.Time(base + offsetof(JOB_INFO_2W, Submitted), job.submitted);
  w.Dword(base + offsetof(JOB_INFO_2W, PagesPrinted), printed);
}

}  // namespace winplat::spooler

using namespace winplat::spooler;

BOOL EnumJobsW(HANDLE printer, DWORD firstJob, DWORD count, DWORD level, LPBYTE jobs, DWORD size,
               LPDWORD needed, LPDWORD returned) {
  if (!needed || !returned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *needed = 0;
  *returned = 0;
  auto handle = LookupPrinter(printer);
  if (!handle) return FALSE;
  if (!IsJobLevel(level)) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // The handle holds a name, so the printer is looked up again and may be gone by now.
  const std::optional<PrinterEntry> entry = LoadPrinter(handle->Name());
  if (!entry) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  const std::vector<JobEntry> queue = ListJobs(entry->name);
  // Capping the start keeps the subtraction below from wrapping. With five jobs, a start of 3 and
  // a count of 10 give two jobs at positions 4 and 5; a start of 9 gives none.
  const size_t first = std::min<size_t>(firstJob, queue.size());
  const size_t n = std::min<size_t>(count, queue.size() - first);
  // Deliver refuses a null buffer even for zero bytes, so an empty range has to succeed here.
  if (n == 0) return TRUE;
  const size_t record = JobRecordSize(level);
  InfoWriter w(record * n);
  for (size_t i = 0; i < n; ++i)
    DescribeJob(w, i * record, level, queue[first + i], entry->driver,
                static_cast<DWORD>(first + i + 1));
  // On a short buffer Deliver has already set `needed`, and `returned` is still 0.
  if (!w.Deliver(jobs, size, needed)) return FALSE;
  *returned = static_cast<DWORD>(n);
  return TRUE;
}
