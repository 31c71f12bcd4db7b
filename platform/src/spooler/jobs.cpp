/*
 * Carries a print document from its start through pages and writes to delivery at the printer's
 * port. The printer handle holds the state between calls: a non-zero job means a document is open,
 * spoolFd is the file its bytes go to, and pageOpen marks a page not yet counted. StartDocPrinterW
 * opens the document, the page calls and WritePrinter refuse to work without one, and
 * EndDocPrinter or AbortPrinter closes it. The job's record lives on disk and is loaded again for
 * each change, so it may vanish while the handle still names it.
 */
#include <winspool.h>

#include "core/machine.h"
#include "core/text.h"
#include "spooler/port_delivery.h"
#include "spooler/printer_handle.h"
#include "spooler/store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <vector>

namespace winplat::spooler {
namespace {

// The account of the effective user id, or "user" when it has no entry. The found name points into
// `text`, so it is converted before the buffer goes away.
std::u16string UserName() {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> text(16384);
  if (::getpwuid_r(::geteuid(), &entry, text.data(), text.size(), &found) != 0 || !found)
    return u"user";
  return ToUtf16(found->pw_name);
}

// The time is UTC. tm counts years from 1900 and months from 0, SYSTEMTIME from year 0 and month
// 1, hence the two additions.
SYSTEMTIME Now() {
  timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  tm parts;
  ::gmtime_r(&ts.tv_sec, &parts);
  SYSTEMTIME t;
  t.wYear = static_cast<WORD>(parts.tm_year + 1900);
  t.wMonth = static_cast<WORD>(parts.tm_mon + 1);
  t.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
  t.wDay = static_cast<WORD>(parts.tm_mday);
  t.wHour = static_cast<WORD>(parts.tm_hour);
  t.wMinute = static_cast<WORD>(parts.tm_min);
  t.wSecond = static_cast<WORD>(parts.tm_sec);
  t.wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
  return t;
}

// Null means either a handle that was not found or one without an open document;
// ERROR_SPL_NO_STARTDOC is set for the second case.
std::shared_ptr<PrinterHandle> LookupWithDocument(HANDLE printer) {
  auto handle = LookupPrinter(printer);
  if (handle && !handle->job) {
    SetLastError(ERROR_SPL_NO_STARTDOC);
    return nullptr;
  }
  return handle;
}

// Resetting to -1 makes a second call harmless; otherwise it could close a file that had since
// been given the same number.
void CloseSpool(PrinterHandle& handle) {
  if (handle.spoolFd >= 0) ::close(handle.spoolFd);
  handle.spoolFd = -1;
}

// A delivered job leaves the queue; one that could not be delivered stays, marked as failed.
void DeliverJob(DWORD id) {
  std::optional<JobEntry> job = LoadJob(id);
  const std::optional<PrinterEntry> printer = job ? LoadPrinter(job->printer) : std::nullopt;
  if (!printer) return;
  const Delivery delivery = DeliverToPort(printer->port, JobDataPath(id));
  // With no delivery attempted the job stays in the queue, complete and without an error mark.
  if (!delivery.attempted) return;
  if (delivery.error == ERROR_SUCCESS) {
    std::error_code ec;
    std::filesystem::remove_all(JobDir(id), ec);
    return;
  }
  job->status |= JOB_STATUS_ERROR;
  job->statusText = delivery.failure;
  SaveJob(*job);
}

}  // namespace

// Ends the document without delivering it. The handle is cleared even if the job's record is gone,
// so it can start another document.
void FinishDocument(PrinterHandle& handle) {
  CloseSpool(handle);
  if (auto job = LoadJob(handle.job)) {
    // A page still open at the end counts as if EndPagePrinter had been called.
    if (handle.pageOpen) ++job->pagesPrinted;
    job->complete = true;
    SaveJob(*job);
  }
  handle.job = 0;
  handle.pageOpen = false;
}

}  // namespace winplat::spooler

using namespace winplat::spooler;

DWORD StartDocPrinterW(HANDLE printer, DWORD level, LPBYTE docInfo) {
  auto handle = LookupPrinter(printer);
  if (!handle) return 0;
  if (level != 1 || !docInfo) {
    SetLastError(level != 1 ? ERROR_INVALID_LEVEL : ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A handle carries one document at a time; the open one must be ended or aborted first.
  if (handle->job) {
    SetLastError(ERROR_INVALID_PRINTER_STATE);
    return 0;
  }
  const auto* info = reinterpret_cast<const DOC_INFO_1W*>(docInfo);
  JobEntry job;
  job.id = AllocateJobId();
  if (!job.id) {
    SetLastError(ERROR_CANTWRITE);
    return 0;
  }
  job.printer = handle->Name();
  job.document = info->pDocName ? info->pDocName : u"";
  job.datatype = info->pDatatype ? info->pDatatype : u"RAW";
  job.user = UserName();
  job.submitted = Now();
  SaveJob(job);
  // The handle's own DEVMODE goes before the printer's. Storing it with the job keeps later
  // changes to either from affecting this document.
  const std::vector<BYTE> devMode =
      handle->devMode.empty() ? EffectiveDevMode(job.printer) : handle->devMode;
  if (!devMode.empty()) {
    winplat::WriteFileNoLinks(JobDevModePath(job.id), std::string(devMode.begin(), devMode.end()));
  }
  int fd = winplat::OpenNoLinks(JobDataPath(job.id), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) {
    SetLastError(ERROR_CANTWRITE);
    return 0;
  }
  // Set last, so that a failure above leaves the handle without a document.
  handle->job = job.id;
  handle->spoolFd = fd;
  return job.id;
}

BOOL StartPagePrinter(HANDLE printer) {
  auto handle = LookupWithDocument(printer);
  if (!handle) return FALSE;
  handle->pageOpen = true;
  return TRUE;
}

BOOL EndPagePrinter(HANDLE printer) {
  auto handle = LookupWithDocument(printer);
  if (!handle) return FALSE;
  // Without a started page nothing is counted, yet the call succeeds.
  if (handle->pageOpen) {
    if (auto job = LoadJob(handle->job)) {
      ++job->pagesPrinted;
      SaveJob(*job);
    }
  }
  handle->pageOpen = false;
  return TRUE;
}

BOOL WritePrinter(HANDLE printer, LPVOID data, DWORD size, LPDWORD written) {
  if (written) *written = 0;
  auto handle = LookupWithDocument(printer);
  if (!handle) return FALSE;
  if (size && !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Read again for each write, so a printer deleted in mid-document, or a new write limit, takes
  // effect at once.
  auto entry = LoadPrinter(handle->Name());
  if (!entry) {
    SetLastError(ERROR_PRINTER_DELETED);
    return FALSE;
  }
  std::error_code gone;
  // A removed job directory means the job was cancelled. The open descriptor would not show it,
  // since a deleted file still accepts writes.
  if (!std::filesystem::exists(JobDir(handle->job), gone)) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return FALSE;
  }
  struct stat st;
  uint64_t current = ::fstat(handle->spoolFd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  // Refuses the whole write before any byte is stored. With a limit of 1000 and 900 bytes spooled,
  // 100 more pass and 101 fail.
  if (current + size > entry->failWriteAfter) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  const BYTE* p = static_cast<const BYTE*>(data);
  DWORD done = 0;
  // write may take fewer bytes than asked, so the rest is offered again; on failure `written`
  // tells how many got through.
  while (done < size) {
    ssize_t n = ::write(handle->spoolFd, p + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
      if (written) *written = done;
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  return TRUE;
}

BOOL EndDocPrinter(HANDLE printer) {
  auto handle = LookupWithDocument(printer);
  if (!handle) return FALSE;
  // Kept aside because FinishDocument zeroes the handle's job. It must run before DeliverJob,
  // which needs the spool file closed and the record complete.
  const DWORD id = handle->job;
  FinishDocument(*handle);
  // A failed delivery does not change the result; it shows in the job's status and status text.
  DeliverJob(id);
  return TRUE;
}

BOOL AbortPrinter(HANDLE printer) {
  auto handle = LookupWithDocument(printer);
  if (!handle) return FALSE;
  DWORD id = handle->job;
  // Unlike FinishDocument, this neither counts an open page nor saves the record, as the whole job
  // directory is removed and nothing is delivered.
  handle->job = 0;
  handle->pageOpen = false;
  CloseSpool(*handle);
  std::error_code ec;
  std::filesystem::remove_all(JobDir(id), ec);
  return TRUE;
}
