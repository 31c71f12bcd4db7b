// ZEndPage: the panel planes of the page (and of a held first side) go out as the card's
// packets.
#include "format_library.h"

#include "job/job_lifecycle.h"
#include "panels/panel_files.h"
#include "ribbon_table.h"
#include "stream/compress.h"
#include "stream/esc_packet.h"
#include "stream/output.h"
#include "stream/packets.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

enum class Compression { kNone, kWhenShorter };

// The working values of the side being written.
struct SideOutput {
  const SideSettings* side = nullptr;
  BYTE face = 1;
  BYTE mode = 0;        // of the Y, M, C and K headers
  BYTE blackIndex = 3;  // panel index of K: "Black", or "Black2"
};

class PageWriter {
 public:
  PageWriter(CRibbon& job, int lastPage)
      : job_(job), ribbon_(ribbon::RowOf(job.Doc.Ribbon)), lastPage_(lastPage) {}

  // Writes every side of the call. A failed side start of a one-sided job, job parameters, 'R',
  // panel or closing 'T' ends the writing there; the other writes' results are ignored as
  // intended: a two-sided job's side start, an empty side's packets, the transfer packets of
  // the transfer modes, the laminator and 'E' packets.
  void Write() {
    const DocSettings& doc = job_.Doc;
    job_.OutputKind = PacketKindPageData;
    if (doc.Duplex < 2) {
      OneSidedJob();
    } else if (doc.UseBack == 2 || doc.UseBack == 3) {
      BothSides();
    } else if (job_.PageCount & 1) {
      FirstSide();
    } else {
      SecondSide();
    }
  }

 private:
  // The mode byte of Y, M, C and K in a two-sided job.
  BYTE SideMode() const {
    if (job_.Doc.Duplex < 2 || ribbon_.Has(ribbon::kNoSplitInHeaders)) return 0;
    return job_.Doc.RibbonMode;
  }

  bool ManualEjectHold() const { return job_.Doc.ManualEject == 1 && lastPage_ != 0; }

  bool JobParameters() {
    return WriteJobParamPacket(job_, {.cardType = job_.Doc.CardType, .endOfJob = 0}) != 0;
  }

  // The laminator packet when there is a laminator, then 'E'.
  void CardEnd() {
    const DocSettings& doc = job_.Doc;
    if (doc.LaminatorConfig != 0) {
      const SHORT laminator[2] = {doc.LaminatorLeft, doc.LaminatorRight};
      WriteLaminatorPacket(job_, doc.LaminatorConfig, laminator);
    }
    WriteEndPagePacket(job_);
  }

  void EmptySideEnd() {
    if (!ManualEjectHold()) WriteEndPagePacket(job_);
  }

  void OneSidedJob() {
    const DocSettings& doc = job_.Doc;
    const bool back = doc.UseBack == 1 || doc.UseBack == 3;
    SideOutput out = {.side = &job_.FrontSide, .face = BYTE(back ? 2 : 1)};
    if (!WriteSideStartPacket(job_, back ? 1 : 0) || !JobParameters()) return;
    if (!job_.SideHasData[0]) {
      job_.OutputKind = PacketKindEndOfPage;
      EmptySideEnd();
      return;
    }
    if (!Panels(0, out)) return;
    const bool lastCardHeld = doc.ManualEject == 1 && job_.PageCount == LONGLONG{doc.TotalPages};
    if (!lastCardHeld) CardEnd();
  }

  // Two-sided job, one side per call: the first side of the card waits for the second.
  void FirstSide() {
    if (!job_.SideHasData[0]) {
      WriteSideStartPacket(job_, 1);
      JobParameters();
      return;
    }
    WriteSideStartPacket(job_, 0);
    if (!JobParameters()) return;
    SideOutput out = {
        .side = &job_.FrontSide, .face = BYTE(job_.LastSideSent == 1 ? 2 : 1), .mode = SideMode()};
    Panels(0, out);
  }

  void SecondSide() {
    const bool black2 = SideMode() == 1 && ribbon_.black == ribbon::Black::kSecond;
    SideOutput out = {.side = &job_.BackSide,
                      .face = BYTE(job_.LastSideSent == 1 ? 1 : 2),
                      .mode = SideMode(),
                      .blackIndex = BYTE(black2 ? 4 : 3)};
    if (!job_.SideHasData[0]) {
      EmptySideEnd();
      return;
    }
    if (job_.LastSideSent == 0 && (!JobParameters() || !WritePacketR(job_, 0))) return;
    if (!Panels(0, out)) return;
    if (!ManualEjectHold()) CardEnd();
  }

  // The even page (plane set 0) becomes the card's first side, the odd one (set 1) its second.
  void BothSides() {
    if (!job_.SideHasData[0]) {
      WriteSideStartPacket(job_, 1);
      JobParameters();
    } else {
      WriteSideStartPacket(job_, 0);
      if (!JobParameters()) return;
      SideOutput out = {
          .side = &job_.BackSide, .face = BYTE(job_.LastSideSent == 1 ? 2 : 1), .mode = SideMode()};
      if (!Panels(0, out)) return;
    }
    job_.OutputKind = PacketKindPageData;
    SideOutput out = {
        .side = &job_.FrontSide, .face = BYTE(job_.LastSideSent == 1 ? 1 : 2), .mode = SideMode()};
    if (!job_.SideHasData[1]) {
      EmptySideEnd();
      return;
    }
    if (job_.LastSideSent == 0 && (!WritePacketR(job_, 0) || !JobParameters())) return;
    if (!Panels(1, out)) return;
    if (!ManualEjectHold()) CardEnd();
  }

  // The panels of plane set s between the side's transfer packets, in the ribbon's order.
  bool Panels(int s, const SideOutput& out) {
    const SideSettings& side = *out.side;
    if (side.TransferMode == 1) {
      WritePacketT(job_, 1);
      WritePacketR(job_, 1);
    }
    for (const ribbon::Panel panel : ribbon_.order)
      if (!SendPanel(panel, s, out)) return false;
    if (!WritePacketT(job_, 0)) return false;
    if (side.TransferMode == 2) {
      WritePacketR(job_, 1);
      WritePacketT(job_, 1);
    }
    return true;
  }

  // The used planes of one step of the panel order; special planes only while the side has its
  // special panels on.
  bool SendPanel(ribbon::Panel panel, int s, const SideOutput& out) {
    const DocSettings& doc = job_.Doc;
    const Compression compression =
        doc.CompressData ? Compression::kWhenShorter : Compression::kNone;
    const RECT fullArea = {
        .left = 0, .top = 0, .right = job_.Page.LineWidth, .bottom = job_.Page.LineCount};
    const LONGLONG rows = job_.RowsWritten;
    const bool special = out.side->SpecialPanelsOn != 0;
    const DWORD* used = job_.PlaneUsed[s];
    switch (panel) {
      case ribbon::Panel::kColours:
        return Colours(s, out, compression);
      case ribbon::Panel::kBlack:
        return !used[3] ||
               SendPlane(s, 3, out.blackIndex, out, fullArea, 0, rows, out.mode, compression);
      case ribbon::Panel::kSpecial:
        return !special || !used[4] ||
               SendPlane(s, 4, 5, out, fullArea, 0, rows, doc.RibbonMode, compression);
      case ribbon::Panel::kSpecialRaw:
        return !special || !used[4] ||
               SendPlane(s, 4, 5, out, fullArea, 0, rows, doc.RibbonMode, Compression::kNone);
      case ribbon::Panel::kSecondSpecial:
        return !special || !used[5] ||
               SendPlane(s, 5, 6, out, fullArea, 0, rows, doc.RibbonMode, compression);
    }
    return true;
  }

  // Y, M and C in the colour order. A ribbon that prints only the printed colour lines sends
  // those of the page; the file's rows run opposite to the printer's line numbers.
  bool Colours(int s, const SideOutput& out, Compression compression) {
    const LONG lineCount = job_.Page.LineCount;
    const LONG lineWidth = job_.Page.LineWidth;
    RECT colourArea = {.left = 0, .top = 0, .right = lineWidth, .bottom = lineCount};
    LONGLONG colourOffset = 0;
    if (s == 0 && ribbon_.printedLinesOnly) {
      colourOffset = LONGLONG{lineWidth} * job_.FirstPrintedLine;
      colourArea.top = lineCount - job_.LastPrintedLine;
      colourArea.bottom = lineCount - job_.FirstPrintedLine;
    }
    static constexpr int kYmc[3] = {0, 1, 2};
    static constexpr int kCmy[3] = {2, 1, 0};
    for (int plane : job_.Doc.ColorOrder ? kCmy : kYmc) {
      if (!job_.PlaneUsed[s][plane]) continue;
      const LONGLONG rows =
          colourArea.bottom > colourArea.top ? colourArea.bottom - colourArea.top : 0;
      if (!SendPlane(s, plane, static_cast<BYTE>(plane), out, colourArea, colourOffset, rows,
                     out.mode, compression))
        return false;
    }
    return true;
  }

  // One 'D' packet: rows plane rows of the panel file from offset on, read into the job's
  // plane buffer (zeros where the file is short), raw or packed.
  bool SendPlane(int s, int plane, BYTE panelIndex, const SideOutput& out, const RECT& area,
                 LONGLONG offset, LONGLONG rows, BYTE mode, Compression compression) {
    const LONGLONG bytes = rows * job_.PlaneRowBytes;
    // The packet's length must fit its u32 field.
    if (bytes > LONGLONG{0xFFFFFFFF} - kPanelDescriptorBytes) return false;
    const auto n = static_cast<DWORD>(bytes);
    if (!ReadPlane(job_.PanelFiles[kPanelPlaneCount * s + plane], offset, n)) return false;
    PlaneBytes data = {.data = job_.Buffers.plane.data(), .length = n, .compressed = 0};
    if (compression == Compression::kWhenShorter && !CompressPlane(job_, data.data, n, data))
      return false;
    return WritePanelData(job_, panelIndex, out.face, area, data.length, job_.Doc.Ribbon, mode,
                          data.compressed) &&
           WritePacket(job_, data.data, data.length);
  }

  bool ReadPlane(HANDLE file, LONGLONG offset, DWORD n) {
    std::vector<BYTE>& plane = job_.Buffers.plane;
    try {
      if (plane.size() < n) plane.resize(n);
    } catch (const std::bad_alloc&) {
      return false;
    }
    DWORD got = 0;
    LARGE_INTEGER at;
    at.QuadPart = offset;
    if (n != 0 && SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
        !ReadFile(file, plane.data(), n, &got, nullptr))
      got = 0;
    std::fill(plane.begin() + got, plane.begin() + n, BYTE{0});
    return true;
  }

  CRibbon& job_;
  const ribbon::Row& ribbon_;
  const int lastPage_;
};

}  // namespace

int ZEndPage(int lastPage) {
  CRibbon* job = CurrentJob();
  if (!job) return 0;
  const DocSettings& doc = job->Doc;
  // The odd page of a card printed in one call waits in plane set 1 for the even one.
  if (doc.Duplex >= 2 && (doc.UseBack == 2 || doc.UseBack == 3) && (job->PageCount & 1) &&
      lastPage == 0) {
    ReleaseLineBuffer(*job);
    job->JobState = JobStatePageEnded;
    return 0;
  }
  PageWriter(*job, lastPage).Write();
  // The page is gone, also after a failed write: its planes must not reach the next card.
  ClearPanelFlags(*job);
  DeletePanelFiles(*job);
  ReleaseLineBuffer(*job);
  job->JobState = JobStatePageEnded;
  return static_cast<int>(job->BytesWritten);
}
