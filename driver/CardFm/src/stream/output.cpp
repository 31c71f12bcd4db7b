#include "stream/output.h"

#include <winspool.h>

#include <atomic>

namespace {

using OutputRoutine = int (*)(CRibbon& job, const BYTE* data, DWORD length, BYTE kind);

// Written by every ZStartDoc, read by every packet of every job.
std::atomic<OutputRoutine> outputRoutine{nullptr};

constexpr DWORD kReplayBlock = 4096;

// The copies file is named for the calling thread in the temp folder; a file left there under
// that name is replaced.
void CreateCopiesFile(CRibbon& job) {
  job.CopiesFile = INVALID_HANDLE_VALUE;
  WCHAR folder[MAX_PATH];
  DWORD length = GetTempPathW(MAX_PATH, folder);
  if (length == 0 || length >= MAX_PATH) return;
  if (GetTempFileNameW(folder, TEXT("pel"), GetCurrentThreadId(), job.CopiesFileName) == 0) return;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(job.CopiesFileName, &found);
  if (search != INVALID_HANDLE_VALUE) {
    FindClose(search);
    DeleteFileW(job.CopiesFileName);
  }
  job.CopiesFile =
      CreateFileW(job.CopiesFileName, GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, 0, nullptr);
}

bool AppendToCopiesFile(CRibbon& job, const BYTE* data, DWORD length) {
  DWORD written = 0;
  return WriteFile(job.CopiesFile, data, length, &written, nullptr) && written == length;
}

// One copy of the file's size bytes from its start to the printer. False at a short read or a
// failed write.
bool ReplayOnce(CRibbon& job, DWORD size) {
  if (SetFilePointer(job.CopiesFile, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
    return false;
  BYTE block[kReplayBlock];
  while (size > 0) {
    DWORD want = size < kReplayBlock ? size : kReplayBlock;
    DWORD got = 0;
    if (!ReadFile(job.CopiesFile, block, want, &got, nullptr) || got != want) return false;
    DWORD written = 0;
    if (!WritePrinter(job.PrinterHandle, block, got, &written)) return false;
    size -= got;
  }
  return true;
}

DWORD CopiesFileSize(const CRibbon& job) {
  DWORD size = GetFileSize(job.CopiesFile, nullptr);
  return size == INVALID_FILE_SIZE ? 0 : size;
}

}  // namespace

void InstallOutputRoutine() {
  outputRoutine.store(SendPacketToPrinter);
}

int WritePacket(CRibbon& job, const void* data, DWORD length) {
  OutputRoutine routine = outputRoutine.load();
  if (!routine) return 0;
  int result = routine(job, static_cast<const BYTE*>(data), length, job.OutputKind);
  if (result) job.BytesWritten += length;
  return result;
}

int SendPacketToPrinter(CRibbon& job, const BYTE* data, DWORD length, BYTE kind) {
  if (!IsOpenHandle(job.PrinterHandle)) return 1;
  const bool hasBytes = data != nullptr && length != 0;
  if (hasBytes) {
    DWORD written = 0;
    if (!WritePrinter(job.PrinterHandle, const_cast<BYTE*>(data), length, &written)) return 0;
  }
  if (job.Doc.Copies <= 1) return 1;

  switch (static_cast<PacketKind>(kind)) {
    case PacketKindDocumentEnd:
      return 1;
    case PacketKindDocumentStart:
      if (!IsOpenHandle(job.CopiesFile)) CreateCopiesFile(job);
      if (!IsOpenHandle(job.CopiesFile)) return 0;
      return !hasBytes || AppendToCopiesFile(job, data, length) ? 1 : 0;
    case PacketKindPageData:
    case PacketKindEndOfPage:
      break;
  }
  // Page data and end of page; a copies file that cannot be created only costs the copies.
  if (!IsOpenHandle(job.CopiesFile)) CreateCopiesFile(job);
  if (IsOpenHandle(job.CopiesFile) && hasBytes && !AppendToCopiesFile(job, data, length)) return 0;
  if (job.Doc.Collate != 0 || kind != PacketKindEndOfPage) return 1;

  // The card is complete: replay it, then start the next card's file afresh. The file goes
  // also when a copy fails, or the next card would replay this one.
  if (!IsOpenHandle(job.CopiesFile)) return 0;
  const DWORD size = CopiesFileSize(job);
  bool replayed = true;
  for (int copy = 1; copy < job.Doc.Copies && replayed; ++copy)
    if (size != 0) replayed = ReplayOnce(job, size);
  ReleaseCopiesFile(job);
  return replayed ? 1 : 0;
}

void ReplayCollatedCopies(CRibbon& job) {
  if (job.Doc.Collate != 1 || job.Doc.Copies <= 1 || !IsOpenHandle(job.CopiesFile)) return;
  const DWORD size = CopiesFileSize(job);
  // A failed copy ends only that copy; the next starts from the beginning again.
  if (size != 0 && IsOpenHandle(job.PrinterHandle))
    for (int copy = 1; copy < job.Doc.Copies; ++copy) ReplayOnce(job, size);
  ReleaseCopiesFile(job);
}

void ReleaseCopiesFile(CRibbon& job) {
  if (!IsOpenHandle(job.CopiesFile)) return;
  UniqueKernelHandle::CloseHeld(job.CopiesFile, INVALID_HANDLE_VALUE);
  DeleteFileW(job.CopiesFileName);
}
