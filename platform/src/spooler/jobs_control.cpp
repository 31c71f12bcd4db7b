// Reading a job's information and deleting a job.
#include <winspool.h>

#include "core/machine.h"
#include "spooler/job_info.h"
#include "spooler/printer_handle.h"
#include "spooler/store.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

using namespace winplat::spooler;

// The job when it belongs to the handle's printer; else ERROR_INVALID_PARAMETER.
std::optional<JobEntry> JobOfPrinter(const PrinterHandle& handle, DWORD jobId) {
  auto job = jobId ? LoadJob(jobId) : std::nullopt;
  if (!job || EscapeName(job->printer) != EscapeName(handle.Name())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  return job;
}

// The position of the job in its printer's queue, from 1.
DWORD PositionOf(const JobEntry& job) {
  DWORD position = 1;
  for (const JobEntry& other : ListJobs(job.printer)) {
    if (other.id == job.id) return position;
    ++position;
  }
  return position;
}

}  // namespace

BOOL GetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  auto handle = LookupPrinter(printer);
  if (!handle) return FALSE;
  auto job = JobOfPrinter(*handle, jobId);
  if (!job) return FALSE;
  if (!IsJobLevel(level)) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  const PrinterEntry entry = LoadPrinter(job->printer).value_or(PrinterEntry{});
  InfoWriter w(JobRecordSize(level));
  DescribeJob(w, 0, level, *job, entry.driver, PositionOf(*job));
  return w.Deliver(buffer, size, needed);
}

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
  if (!JobOfPrinter(*handle, jobId)) return FALSE;
  std::error_code ec;
  std::filesystem::remove_all(JobDir(jobId), ec);
  return TRUE;
}
