// What the job calls share: the calling thread's record and the steps that several calls take.
#pragma once

#include "job/job_record.h"

#include <cstring>

// The calling thread's job, or null.
CRibbon* CurrentJob();

// The format library's own module: the DLL, or the program it is linked into.
HMODULE FormatLibraryInstance();

// ZAbortJob's work: a page in progress is dropped (colour library told, panel files deleted).
void AbortPage(CRibbon& job);

// No plane of either set holds ink any more.
inline void ClearPanelFlags(CRibbon& job) {
  std::memset(job.SideHasData, 0, sizeof job.SideHasData);
  std::memset(job.PlaneUsed, 0, sizeof job.PlaneUsed);
}

// LineBuffer is released; its storage stays in the record for the next page.
inline void ReleaseLineBuffer(CRibbon& job) {
  job.LineBuffer = nullptr;
}

// The library unloads: the calling thread's job, when it has one, releases what it holds and
// is removed.
void ReleaseThreadJob();
