// The job calls of the format library: ZStartJob to ZEndJob, ZAbortJob and ZGetLastError.
#include "format_library.h"

#include "docdata/document_data.h"
#include "job/color_library.h"
#include "job/job_lifecycle.h"
#include "job/job_map.h"
#include "panels/panel_files.h"
#include "ribbon_type.h"
#include "stream/output.h"
#include "stream/packets.h"


#include <new>
#include <strsafe.h>

namespace {

// The largest plane a page may ask for: four times a card at 600 dpi with room to spare.
constexpr DWORD kMaxPlaneBytes = 16u << 20;

// Deleting null does nothing and the pointer is cleared, so ZStartJob and RemoveJob can both call
// this on one record.
void ReleaseColorLibrary(CRibbon& job) {
  delete job.ColorLibrary;
  job.ColorLibrary = nullptr;
}

// The temp folder followed by the module instance; empty when there is no temp folder.
void BuildTempPrefix(CRibbon& job) {
  job.TempPrefix[0] = '\0';
  CHAR folder[MAX_PATH];
  DWORD length = GetTempPathA(MAX_PATH, folder);
  // GetTempPathA returns the size it needs when the buffer is too small, so a length of MAX_PATH
  // or more means folder was not filled.
  if (length == 0 || length >= MAX_PATH) return;
  const auto instance = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(job.Instance));
  if (FAILED(StringCchPrintfA(job.TempPrefix, MAX_PATH, "%s%08x", folder, instance)))
    job.TempPrefix[0] = '\0';
}

bool IsRibbonType(SHORT ribbon) {
  return ribbon >= 0 && ribbon < kRibbonTypeCount;
}

}  // namespace

CRibbon* CurrentJob() {
  return ProcessJobMap().Find(GetCurrentThreadId());
}

HMODULE FormatLibraryInstance() {
  HMODULE module = nullptr;
  // The function's own address identifies the module, whatever its file is called. The reference
  // count is left unchanged, so no FreeLibrary is owed for the handle.
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&FormatLibraryInstance), &module);
  return module;
}

void AbortPage(CRibbon& job) {
  // Works from JobState and does not change it, so a caller that moves the job on must set the new
  // state after this call, not before.
  if (job.JobState != JobStatePageStarted && job.JobState != JobStateStrips) return;
  if (job.ColorLibrary) job.ColorLibrary->Call("EndVTQCMS", 0);
  ReleaseLineBuffer(job);
  DeletePanelFiles(job);
}

// Whatever the job still holds goes with its record.
void RemoveJob(CRibbon& job) {
  ReleaseColorLibrary(job);
  ReleaseLineBuffer(job);
  ReleaseCopiesFile(job);
  DeletePanelFiles(job);
  // Erasing destroys the object behind job, so it comes last and the reference is dead afterwards.
  // The key is the calling thread's identifier, so job must be that thread's own record.
  ProcessJobMap().Erase(GetCurrentThreadId());
}

void ReleaseThreadJob() {
  if (CRibbon* job = CurrentJob()) RemoveJob(*job);
}

int ZStartJob() {
  CRibbon* job = ProcessJobMap().FindOrInsert(GetCurrentThreadId(), FormatLibraryInstance());
  if (!job) return 0;
  // A job started again keeps its record but not a second copy of the colour library.
  ReleaseColorLibrary(*job);
  CHAR path[MAX_PATH];
  // Neither an unknown path nor a failed allocation stops the job: ColorLibrary stays null, which
  // AbortPage tests before calling into it.
  if (ColorLibraryPath(job->Instance, path))
    job->ColorLibrary = new (std::nothrow) ColorLibraryHolder(path);
  job->JobState = JobStateStarted;
  job->LastError = JobErrorNone;
  return 1;
}

int ZStartDoc(const DocSettings* doc, HANDLE printer, HANDLE /*reserved*/) {
  CRibbon* job = CurrentJob();
  if (!job) return 0;
  // Stored before the checks, so the record takes the new handle even when the call is then
  // refused.
  job->PrinterHandle = printer;
  if (job->JobState != JobStateStarted) {
    job->LastError = JobErrorOutOfOrder;
    return 0;
  }
  if (!doc || !IsRibbonType(doc->Ribbon)) {
    job->LastError = JobErrorBadRecord;
    return 0;
  }
  job->JobState = JobStateInDocument;
  job->PageCount = 0;
  job->LastSideSent = 0;
  ClearPanelFlags(*job);
  InstallOutputRoutine();
  job->Doc = *doc;
  BuildTempPrefix(*job);
  job->OutputKind = PacketKindPageData;
  return static_cast<int>(job->BytesWritten);
}

int ZStartPage(const PageSettings* page) {
  CRibbon* job = CurrentJob();
  if (!job) return 0;
  if (job->JobState != JobStateInDocument && job->JobState != JobStatePageEnded) {
    job->LastError = JobErrorOutOfOrder;
    return 0;
  }
  // Both factors are 16-bit, so the DWORD product cannot wrap: 65535 x 65535 is 4294836225. A
  // plane of 4096 x 4096 is exactly the limit and passes; one more line is refused.
  if (!page || static_cast<DWORD>(page->LineWidth) * page->LineCount > kMaxPlaneBytes) {
    job->LastError = JobErrorBadRecord;
    return 0;
  }
  job->Page = *page;
  job->BytesWritten = 0;
  job->OutputKind = PacketKindPageData;
  job->PageCount = static_cast<SHORT>(job->PageCount + 1);
  job->JobState = JobStatePageStarted;
  job->ImageWidth = page->ImageWidth;
  job->ImageHeight = page->ImageHeight;
  job->LineWidth = page->LineWidth;
  job->LineCount = page->LineCount;
  job->SourceStride = page->SourceStride;
  job->FirstPrintedLine = job->LastPrintedLine = -1;
  // PageCount has already been raised for this page: with Duplex 2 or more, page 1 is a front and
  // page 2 a back. Below 2 every page is a front.
  const bool front = job->Doc.Duplex < 2 || (job->PageCount & 1) != 0;
  (front ? job->FrontSide : job->BackSide) = page->Side;
  job->RowsWritten = 0;
  job->PlaneRowBytes = page->LineWidth;

  // On failure the page is taken out of the count again, but the state stays at page started, so a
  // later AbortPage still deletes any panel files.
  if (!CreatePanelFiles(*job)) {
    job->LastError = JobErrorNoTempFiles;
    job->PageCount = static_cast<SHORT>(job->PageCount - 1);
    return 0;
  }
  try {
    // Never empty, so that a page of zero width still has a line buffer.
    job->Buffers.lines.assign(kPanelPlaneCount * size_t{job->PlaneRowBytes} + 1, 0);
    // Taken after assign, which may move the storage when a page needs more room than the one
    // before. A row of 1000 bytes gives 6 x 1000 + 1 = 6001 zeroed bytes.
    job->LineBuffer = job->Buffers.lines.data();
  } catch (const std::bad_alloc&) {
    job->LastError = JobErrorNoLineBuffer;
    job->PageCount = static_cast<SHORT>(job->PageCount - 1);
    return 0;
  }
  OutputDebugStringA("FM: Using CMS to halftone: Off");
  return 1;
}

int ZEndDoc() {
  CRibbon* job = CurrentJob();
  if (!job) return 0;
  RemoveDocumentData(job->Doc);
  // A page still in progress is dropped, not printed.
  AbortPage(*job);
  job->BytesWritten = 0;
  job->OutputKind = PacketKindDocumentEnd;
  // Set after AbortPage, which would skip its work if it already saw this state.
  job->JobState = JobStateDocumentEnded;
  return 0;
}

int ZEndJob() {
  CRibbon* job = CurrentJob();
  if (!job) return 0;
  AbortPage(*job);
  job->JobState = JobStateNone;
  // The replay has to precede RemoveJob, which releases the copies file and erases the record that
  // both output steps use.
  ReplayCollatedCopies(*job);
  WriteJobParamPacket(*job, {.cardType = 0, .endOfJob = 1});
  RemoveJob(*job);
  return 1;
}

// The record stays in the map, so ZGetLastError still works until the job is removed.
int ZAbortJob() {
  CRibbon* job = CurrentJob();
  if (!job) return 0;
  AbortPage(*job);
  return 1;
}

// A result of 0 means either no error or no job on this thread. ZStartJob clears the code, while
// ZStartDoc and ZStartPage leave an older one standing when they succeed.
int ZGetLastError() {
  CRibbon* job = CurrentJob();
  return job ? job->LastError : 0;
}
