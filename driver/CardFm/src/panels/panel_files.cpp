/*
 * Opens and deletes the temp files behind a job's panel planes and keeps their handles in the job.
 * These functions store no path: creation and deletion each rebuild it from the prefix and the
 * calling thread's id. Both must therefore run on the same thread with an unchanged prefix.
 */
#include "panels/panel_files.h"

#include <cstdio>

namespace {

// The Y plane's file is named with C and the C plane's with Y.
constexpr const char* kPanelFileNames[kPlaneSetCount * kPanelPlaneCount] = {
    "C1", "M1", "Y1", "K1", "H1", "I1", "C2", "M2", "Y2", "K2", "H2", "I2"};

}  // namespace

bool PanelFileName(const CRibbon& job, int k, CHAR (&name)[MAX_PATH]) {
  // Without the temp folder the name would be relative to the current folder.
  if (job.TempPrefix[0] == '\0') return false;
  int length = std::snprintf(name, sizeof name, "%s%s%08x.tmp", job.TempPrefix, kPanelFileNames[k],
                             static_cast<unsigned>(GetCurrentThreadId()));
  // snprintf returns the full length wanted, so a result of MAX_PATH or more means the name was
  // cut.
  return length > 0 && static_cast<size_t>(length) < sizeof name;
}

int CreatePanelFiles(CRibbon& job) {
  for (int k = 0; k < kPlaneSetCount * kPanelPlaneCount; ++k) {
    if (IsOpenHandle(job.PanelFiles[k])) continue;
    CHAR name[MAX_PATH];
    HANDLE file = INVALID_HANDLE_VALUE;
    if (PanelFileName(job, k, name))
      file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      job.PanelFiles[k] = file;
      continue;
    }
    job.PanelFiles[k] = nullptr;
    for (int below = k - 1; below >= 0; --below)
      UniqueKernelHandle::CloseHeld(job.PanelFiles[below]);
    return 0;
  }
  return 1;
}

int DeletePanelFiles(CRibbon& job) {
  for (int k = 0; k < kPlaneSetCount * kPanelPlaneCount; ++k) {
    // The handle was opened without delete sharing, so DeleteFileA would fail while it is still
    // open.
    UniqueKernelHandle::CloseHeld(job.PanelFiles[k]);
    CHAR name[MAX_PATH];
    if (PanelFileName(job, k, name)) DeleteFileA(name);
  }
  return 1;
}
