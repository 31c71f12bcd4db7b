/*
 * Decodes a panel-data packet into a header and an uncompressed plane. ReadPanel fills the header
 * from the 24-byte descriptor, checks it, and then copies the data or unpacks it with LZO into a
 * buffer sized from the panel's area. After a failure the output may already hold header fields or
 * plane bytes.
 */
#include "stream_internal.h"

#include <lzo/lzo1x.h>

#include <mutex>

namespace sim::stream {
namespace {

constexpr size_t kDescriptorBytes = 24;
constexpr uint8_t kDescriptorMark = 0xFF;

// Initialises LZO once, even when several threads call, and keeps the outcome; a failure is not
// retried.
bool LzoReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = lzo_init() == LZO_E_OK; });
  return ready;
}

}  // namespace

bool ReadPanel(const Packet& packet, Panel& out, Error& error) {
  const std::vector<uint8_t>& b = packet.body;
  if (packet.command != Command::kPanelData || b.size() < kDescriptorBytes)
    return Fail(error, packet.offset, "not a panel-data packet");
  PanelHeader& h = out.header;
  // A name that uses all 8 bytes has no terminating zero.
  size_t nameLength = 0;
  while (nameLength < 8 && b[nameLength] != 0) ++nameLength;
  h.name.assign(reinterpret_cast<const char*>(b.data()), nameLength);
  h.face = packet.flag;
  h.width = GetS16Le(&b[9]);
  h.height = GetS16Le(&b[11]);
  h.ribbon = b[13];
  h.mode = b[14];
  h.firstLine = GetS16Le(&b[15]);
  h.compressed = b[17] != 0;
  h.dataLength = static_cast<uint32_t>(b.size() - kDescriptorBytes);

  if (b[8] != kDescriptorMark)
    return Fail(error, packet.offset, "panel descriptor without its mark");
  if (h.face != 1 && h.face != 2)
    return Fail(error, packet.offset, "panel for card face " + std::to_string(h.face));
  if (b[17] > 1) return Fail(error, packet.offset, "panel with compression flag " + Hex(b[17]));
  if (h.width < 0 || h.height < 0)
    return Fail(error, packet.offset,
                "panel area " + std::to_string(h.width) + " x " + std::to_string(h.height));

  // Needs the sign check above: a negative width would become a huge size.
  const size_t capacity = static_cast<size_t>(h.width) * static_cast<size_t>(h.height);
  const uint8_t* data = b.data() + kDescriptorBytes;
  if (!h.compressed) {
    if (h.dataLength > capacity)
      return Fail(error, packet.offset, "panel data longer than its area");
    out.plane.assign(data, data + h.dataLength);
  } else {
    if (!LzoReady()) return Fail(error, packet.offset, "LZO library not usable");
    out.plane.resize(capacity);
    // Holds the room in the plane on entry and the bytes written on return, which may be fewer.
    lzo_uint unpacked = capacity;
    int result = lzo1x_decompress_safe(data, h.dataLength, out.plane.data(), &unpacked, nullptr);
    if (result != LZO_E_OK)
      return Fail(error, packet.offset,
                  "panel data is not an LZO1X block for its area (LZO error " +
                      std::to_string(result) + ")");
    out.plane.resize(unpacked);
  }
  // Fewer rows than the height are accepted: for 4 x 2, 4 bytes pass and 3 fail. Width 0 allows
  // only an empty plane and must not reach the division.
  if (h.width > 0 ? out.plane.size() % static_cast<size_t>(h.width) != 0 : !out.plane.empty())
    return Fail(error, packet.offset, "panel data is not a whole number of rows");
  return true;
}

}  // namespace sim::stream
