// The format library's per-thread job record and the states of a job.
#pragma once

#include <windows.h>

#include "job_records.h"
#include "separation/separation_buffers.h"
#include "unique_handle.h"

#include <vector>

// The outside colour library of one job.
class ColorLibraryHolder;

inline bool IsOpenHandle(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// Planes of one card side: Y, M, C, K and two special panels; a card has two plane sets.
inline constexpr int kPanelPlaneCount = 6;
inline constexpr int kPlaneSetCount = 2;

enum JobState : BYTE {
  JobStateNone = 100,  // record just created, or job ended
  JobStateStarted = 0,
  JobStateInDocument = 1,
  JobStatePageStarted = 2,
  JobStateStrips = 3,  // at least one strip of the page accepted
  JobStatePageEnded = 4,
  JobStateDocumentEnded = 5,
};

// Values of CRibbon::LastError.
enum JobError : WORD {
  JobErrorNone = 0,
  JobErrorOutOfOrder = 1,
  JobErrorNoTempFiles = 2,   // panel temp files not created
  JobErrorNoLineBuffer = 3,  // the page's buffers not allocated
  JobErrorBadRecord = 4,     // a DocSettings or PageSettings out of range
};

// Values of CRibbon::OutputKind: which packets are being written, and so which of them the
// copies file keeps.
enum PacketKind : BYTE {
  PacketKindDocumentStart = 1,
  PacketKindDocumentEnd = 2,
  PacketKindPageData = 3,
  PacketKindEndOfPage = 4,
};

// Memory of a page, kept in the record and reused by later pages: a fresh multi-megabyte
// buffer per page costs more than the page's own work.
struct PageBuffers {
  std::vector<BYTE> lines;    // storage of LineBuffer
  std::vector<BYTE> plane;    // one plane read back from its panel file
  std::vector<BYTE> packed;   // its LZO1X-1 form
  std::vector<BYTE> lzoWork;  // LZO1X-1 work memory
};

// One job, owned by its thread from ZStartJob to ZEndJob and held by value in the JobMap. The
// handles, LineBuffer and ColorLibrary are released by the job calls, not by the record (the
// files through UniqueKernelHandle::CloseHeld).
class CRibbon {
 public:
  // All zero but the module instance and the state.
  explicit CRibbon(HMODULE instance) : Instance(instance) {}
  CRibbon(const CRibbon&) = default;
  CRibbon& operator=(const CRibbon&) = default;
  virtual ~CRibbon() = default;

  HMODULE Instance = nullptr;  // names the colour library's folder and the temp files
  HANDLE PrinterHandle = nullptr;
  HANDLE PanelFiles[kPlaneSetCount * kPanelPlaneCount] = {};  // [6 * plane set + plane]
  HANDLE CopiesFile = nullptr;  // null until created, invalid once closed
  SHORT PageCount = 0;          // odd: first side of a card
  WORD ImageWidth = 0;
  WORD ImageHeight = 0;
  WORD LineWidth = 0;
  WORD LineCount = 0;
  WORD PlaneRowBytes = 0;
  WORD SourceStride = 0;
  ::JobState JobState = JobStateNone;
  DWORD RowsWritten = 0;
  DWORD BytesWritten = 0;
  BYTE OutputKind = 0;         // kind of the packets being written, 1..4
  BYTE* LineBuffer = nullptr;  // six plane rows of PlaneRowBytes, planes 0 to 5
  SideSettings FrontSide = {};
  SideSettings BackSide = {};
  PageSettings Page = {};
  DocSettings Doc = {};
  CHAR TempPrefix[MAX_PATH] = {};  // temp folder and Instance as %08x
  WCHAR CopiesFileName[MAX_PATH] = {};
  WORD LastError = 0;  // 0 none, 1 out of order, 2 no panel temp files, 3 no line buffer
  ColorLibraryHolder* ColorLibrary = nullptr;
  DWORD SideHasData[kPlaneSetCount] = {};
  DWORD PlaneUsed[kPlaneSetCount][kPanelPlaneCount] = {};
  DWORD LastSideSent = 0;
  SHORT FirstPrintedLine = 0;  // printed colour area of the page; -1 when none
  SHORT LastPrintedLine = 0;
  PageBuffers Buffers;
  SeparationBuffers Separation;
};
