// ZOutputStrip on random strips of random pages: the input gives the record's fields (valid or
// not), the side settings and the bytes of the rows and the map. The caller's buffers are as
// large as the page record says, and no larger.
#include <windows.h>
#include <wide_string.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "format_library.h"
#include "job/job_map.h"
#include "separation/strip_separation.h"
#include "winplat_testing/machine.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;

  BYTE Byte() { return at < size ? data[at++] : 0; }
  void Fill(void* out, size_t bytes) {
    const size_t n = std::min(bytes, size - at);
    std::memcpy(out, data + at, n);
    at += n;
  }
  // The rest of the input, repeated over `bytes` bytes.
  std::vector<BYTE> Rest(size_t bytes) const {
    std::vector<BYTE> out(bytes, 0);
    if (at < size)
      for (size_t i = 0; i < bytes; ++i) out[i] = data[at + i % (size - at)];
    return out;
  }
};

// The panel files stay open for the whole run; each input starts them empty.
struct Files {
  winplat::testing::ScopedMachine machine;
  HANDLE planes[kPlaneSetCount * kPanelPlaneCount];
  Files() {
    WCHAR folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    for (int k = 0; k < kPlaneSetCount * kPanelPlaneCount; ++k) {
      const WideString name = WideString(folder) + TEXT("fuzz") + WCHAR(TEXT('a') + k);
      planes[k] = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_ARCHIVE, nullptr);
    }
  }
  void Rewind() {
    for (HANDLE file : planes) {
      SetFilePointer(file, 0, nullptr, FILE_BEGIN);
      SetEndOfFile(file);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Files files;
  files.Rewind();
  Input in{data, size};

  CRibbon* job = ProcessJobMap().FindOrInsert(GetCurrentThreadId(), nullptr);
  *job = CRibbon(nullptr);
  DocSettings& doc = job->Doc;
  PageSettings& page = job->Page;
  const BYTE ribbon = in.Byte(), flags = in.Byte();
  doc.Ribbon = static_cast<SHORT>(ribbon % 32);
  doc.Duplex = flags & 1 ? 2 : 1;
  doc.UseBack = (flags >> 1) & 3;
  doc.RibbonMode = (flags >> 7) & 1;
  doc.Resolution = static_cast<SHORT>(in.Byte() * 16);
  page.ImageWidth = in.Byte() % 64;
  page.ImageHeight = in.Byte() % 64;
  page.LineWidth = 1 + in.Byte() % 64;
  page.LineCount = 1 + in.Byte() % 64;
  page.SourceStride = in.Byte() % 64;
  page.Mirror = (flags >> 4) & 1;
  page.Orientation = (flags >> 5) & 1 ? 2 : 1;
  const UINT32 firstRow = in.Byte() % 72, rowCount = in.Byte() % 72;
  job->PageCount = (flags >> 3) & 1 ? 2 : 1;
  // The side the library separates with, by its own rule.
  SideSettings& side = const_cast<SideSettings&>(SideInForce(*job));
  in.Fill(&side, sizeof side);
  page.Side = side;

  job->JobState = JobStatePageStarted;
  job->ImageWidth = page.ImageWidth;
  job->ImageHeight = page.ImageHeight;
  job->LineWidth = job->PlaneRowBytes = page.LineWidth;
  job->LineCount = page.LineCount;
  job->SourceStride = page.SourceStride;
  job->FirstPrintedLine = job->LastPrintedLine = -1;
  std::copy(std::begin(files.planes), std::end(files.planes), job->PanelFiles);
  std::vector<BYTE> lines(size_t{kPanelPlaneCount} * job->PlaneRowBytes);
  job->LineBuffer = lines.data();

  const bool grey = side.Monochrome == 1 && side.BlackSettingsOn == 1;
  const std::vector<BYTE> rows = in.Rest(size_t{rowCount} * page.SourceStride * (grey ? 1 : 3));
  const std::vector<BYTE> map = in.Rest(size_t{rowCount} * page.LineWidth);
  ZOutputStrip(rows.data(), firstRow, rowCount, map.data(), nullptr);

  job->LineBuffer = nullptr;
  ProcessJobMap().Erase(GetCurrentThreadId());
  return 0;
}
