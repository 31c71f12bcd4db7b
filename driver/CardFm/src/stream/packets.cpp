/*
 * Builds the printer stream's packets in local structs and passes them to WritePacket, whose
 * result the writers return. Commands with a short body share WriteFixed; panel data sends only
 * its header here, and the caller follows with the plane bytes. WriteZeroFill pads by the job's
 * BytesWritten, which WritePacket raises after a successful write, so its alignment holds only
 * while all output is counted there.
 */
#include "stream/packets.h"

#include "stream/esc_packet.h"
#include "stream/output.h"

#include <cstring>
#include <iterator>

#include "ribbon_table.h"

namespace {

constexpr BYTE kEscape = 0x1B;
constexpr BYTE kDescriptorMark = 0xFF;

enum Command : BYTE {
  kSideStart = 'P',
  kJobParameters = 0x80,
  kTransfer = 'T',
  kRetransfer = 'R',
  kPanelData = 'D',
  kLaminator = 0x81,
  kEndOfPage = 'E',
  kPacketI = 'I',
  kPacketS = 'S',
  kAreaC = 'C',
  kAreaM = 'M',
  kAreaList = 'N',
};

// bodyLength leaves out these 8 bytes: a body of 24 is stored as 18 00 00 00 in hex.
EscPacketHeader Header(BYTE command, BYTE flag, BYTE parameter, DWORD bodyLength) {
  EscPacketHeader header = {.Escape = kEscape,
                            .Command = command,
                            .Flag = flag,
                            .Parameter = parameter,
                            .BodyLength = {}};
  PutU32Le(header.BodyLength, bodyLength);
  return header;
}

int WriteFixed(CRibbon& job, BYTE command, BYTE flag, BYTE parameter, const BYTE (&body)[8]) {
  FixedPacket packet = {.Header = Header(command, flag, parameter, sizeof packet.Body), .Body = {}};
  std::memcpy(packet.Body, body, sizeof body);
  return WritePacket(job, &packet, sizeof packet);
}

int WriteFixed(CRibbon& job, BYTE command, BYTE flag = 0, BYTE parameter = 0) {
  // The empty braces become a body of eight zero bytes and select the overload above.
  return WriteFixed(job, command, flag, parameter, {});
}

constexpr const char* kColourPanelNames[] = {"Yellow", "Magenta", "Cyan", "Black", "Black2"};

// Special panels are named by their layer, in LayerIndex order.
constexpr const char* kLayerPanelNames[kLayerCount] = {"HeatSeal", "Interval", "Silver", "Fluor"};

const char* LayerPanelName(int layer) {
  return layer >= 0 && layer < kLayerCount ? kLayerPanelNames[layer] : "";
}

}  // namespace

// Index 4 is the second black, so the special panels are 5 and 6 here, although the separation
// keeps them as planes 4 and 5. A higher index, or a ribbon without that layer, gives eight NULs.
void PanelName(BYTE panelIndex, SHORT ribbonType, CHAR name[8]) {
  const ribbon::SpecialLayers& special = ribbon::RowOf(ribbonType).special;
  const char* text = "";
  if (panelIndex < std::size(kColourPanelNames)) {
    text = kColourPanelNames[panelIndex];
  } else if (panelIndex == 5) {
    text = LayerPanelName(special.first);
  } else if (panelIndex == 6) {
    text = LayerPanelName(special.second);
  }
  std::memset(name, 0, 8);
  // The terminator is not copied, since "HeatSeal" and "Interval" fill all eight bytes. A longer
  // name in the tables would run past the field.
  std::memcpy(name, text, std::strlen(text));
}

int WriteSideStartPacket(CRibbon& job, int side) {
  int result = WriteFixed(job, kSideStart, side == 1 ? 1 : 0);
  job.LastSideSent = static_cast<DWORD>(side);
  return result;
}

int WriteJobParamPacket(CRibbon& job, const JobParams& params) {
  return WriteFixed(job, kJobParameters, 0, 0,
                    {'T', 'H', static_cast<BYTE>(params.cardType), 'M', 'D',
                     static_cast<BYTE>(params.endOfJob), 0, 0});
}

int WritePacketT(CRibbon& job, BYTE p) {
  return WriteFixed(job, kTransfer, 0, p);
}

int WritePacketR(CRibbon& job, BYTE p) {
  return WriteFixed(job, kRetransfer, 0, p);
}

// n is the length as sent, so the packed length when compressed is 1. For n = 1000 the header
// announces a body of 1024, yet only 32 bytes go out here; the next write must be those 1000
// bytes.
int WritePanelData(CRibbon& job, BYTE panelIndex, BYTE face, const RECT& area, DWORD n,
                   SHORT ribbonType, BYTE mode, BYTE compressed) {
  PanelDataHeader header = {};
  header.Header = Header(kPanelData, face, 0, n + kPanelDescriptorBytes);
  PanelName(panelIndex, ribbonType, header.Name);
  header.Mark = kDescriptorMark;
  PutU16Le(header.Width, static_cast<WORD>(area.right - area.left));
  PutU16Le(header.Height, static_cast<WORD>(area.bottom - area.top));
  header.Ribbon = static_cast<BYTE>(ribbonType);
  header.Mode = mode;
  PutU16Le(header.FirstLine, static_cast<WORD>(area.top));
  header.Compressed = compressed;
  return WritePacket(job, &header, sizeof header);
}

// config 1 sends the first value, 2 the second, 3 both. Config 2 with values 5 and 7 gives a body
// that starts 3, 0, 7.
int WriteLaminatorPacket(CRibbon& job, SHORT config, const SHORT laminator[2]) {
  const bool left = config == 1 || config == 3;
  const bool right = config == 2 || config == 3;
  return WriteFixed(job, kLaminator, 0, 0,
                    {3, left ? static_cast<BYTE>(laminator[0]) : BYTE{0},
                     right ? static_cast<BYTE>(laminator[1]) : BYTE{0}, 0, 0, 0, 0, 0});
}

int WriteEndPagePacket(CRibbon& job) {
  // Must be set before the write: WritePacket passes it on, and without collation this kind is
  // what makes SendPacketToPrinter replay the finished card.
  job.OutputKind = PacketKindEndOfPage;
  return WriteFixed(job, kEndOfPage);
}

// Packets of the format that no print path sends.
int WritePacketI(CRibbon& job) {
  return WriteFixed(job, kPacketI);
}

int WritePacketS(CRibbon& job) {
  return WriteFixed(job, kPacketS);
}

// Kind 1 gives 'M', any other value 'C'. Each coordinate is cut to its low 16 bits.
int WriteAreaPacket(CRibbon& job, int kind, const RECT& area) {
  AreaPacket packet = {};
  packet.Header = Header(kind == 1 ? kAreaM : kAreaC, 0, 0, sizeof packet - sizeof packet.Header);
  const LONG values[4] = {area.left, area.top, area.right, area.bottom};
  for (int i = 0; i < 4; ++i) PutU16Le(packet.Values[i], static_cast<WORD>(values[i]));
  return WritePacket(job, &packet, sizeof packet);
}

int WriteAreaListPacket(CRibbon& job, const SHORT groups[5][4]) {
  AreaListPacket packet = {};
  packet.Header = Header(kAreaList, 0, 0, sizeof packet - sizeof packet.Header);
  // Group 0 gives only this height; groups 1 to 4 become entries 0 to 3.
  const SHORT height = groups[0][3];
  for (int k = 0; k < 4; ++k) {
    AreaEntry& entry = packet.Entries[k];
    const SHORT* a = groups[k + 1];
    entry.Mark = 'E';
    entry.Index = static_cast<BYTE>(k);
    // An empty area keeps its mark and index but zero values; without this test its first value
    // would be the height.
    if (a[0] == 0 && a[1] == 0 && a[2] == 0 && a[3] == 0) continue;
    // The first value is measured from the opposite edge: height 1000 and group 10, 20, 30, 40
    // give 1000 - 40 - 20 = 940, then 10, 40, 30.
    const SHORT values[4] = {static_cast<SHORT>(height - a[3] - a[1]), a[0], a[3], a[2]};
    for (int i = 0; i < 4; ++i) PutU16Le(entry.Values[i], static_cast<WORD>(values[i]));
  }
  return WritePacket(job, &packet, sizeof packet);
}

int WriteZeroFill(CRibbon& job, ZeroFill fill) {
  static constexpr BYTE kZeros[2048] = {};
  DWORD count = 32;
  switch (fill) {
    case ZeroFill::k32Bytes:
      break;
    case ZeroFill::kTo64:
      // The outer remainder turns a full 64 into 0: after 130 bytes the fill is 62, after 128 it
      // is none.
      count = (64 - job.BytesWritten % 64) % 64;
      break;
    case ZeroFill::kTo2048:
      count = (2048 - job.BytesWritten % 2048) % 2048;
      break;
  }
  // Nothing to fill counts as success. The largest fill is 2047 bytes, which kZeros covers in one
  // write.
  return count == 0 ? 1 : WritePacket(job, kZeros, count);
}
