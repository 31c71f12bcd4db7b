// Builders of the printer data stream's packets. Each builds its packet and writes it with
// WritePacket on the job, returning WritePacket's result (non-zero = written).
#pragma once

#include "job/job_record.h"

// 'P': flag 1 for side 1 (the back). Stores side in LastSideSent, also when the write fails.
int WriteSideStartPacket(CRibbon& job, int side);
// The values of the job-parameters packet; it carries the low byte of each.
struct JobParams {
  int cardType;  // "TH": the document's card type; 0 at the end of the job
  int endOfJob;  // "MD": 1 once at the end of the job; 0 before the sides of a page
};
// 0x80: "TH", cardType, "MD", endOfJob.
int WriteJobParamPacket(CRibbon& job, const JobParams& params);
// 'T' and 'R' with parameter p.
int WritePacketT(CRibbon& job, BYTE p);
int WritePacketR(CRibbon& job, BYTE p);
// The 32-byte header of a 'D' packet for n plane bytes; area is {left, top, right, bottom}. The
// caller writes the plane bytes next.
int WritePanelData(CRibbon& job, BYTE panelIndex, BYTE face, const RECT& area, DWORD n,
                   SHORT ribbonType, BYTE mode, BYTE compressed);
// 0x81: config 1 takes laminator[0], 2 laminator[1], 3 both; any other none.
int WriteLaminatorPacket(CRibbon& job, SHORT config, const SHORT laminator[2]);
// 'E' under PacketKindEndOfPage.
int WriteEndPagePacket(CRibbon& job);

// The panel name of a 'D' header, eight characters without a terminator when it fills them.
void PanelName(BYTE panelIndex, SHORT ribbonType, CHAR name[8]);

// Packets of the format that no print path sends.
int WritePacketI(CRibbon& job);
int WritePacketS(CRibbon& job);
// 'M' for area kind 1, 'C' otherwise, with the rectangle's four values as u16.
int WriteAreaPacket(CRibbon& job, int kind, const RECT& area);
// 'N': groups[0][3] is the height H, groups[1..4] the four areas (a0, a1, a2, a3).
int WriteAreaListPacket(CRibbon& job, const SHORT groups[5][4]);
// Zero bytes: 32 of them, or up to the next multiple of 64 or 2048 of BytesWritten.
enum class ZeroFill { k32Bytes, kTo64, kTo2048 };
int WriteZeroFill(CRibbon& job, ZeroFill fill);
