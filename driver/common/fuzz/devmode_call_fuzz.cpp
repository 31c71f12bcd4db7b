// The DevMode call on records an application or a stored document hands over: the input gives
// the mode, the public input and the private input (whatever its Size field says), in blocks
// no larger than the input; the outputs are the caller's own, of their real sizes.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "devmode_call.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const DWORD mode = OEMDM_CONVERT + (data[0] & 1);  // CONVERT or MERGE
  const bool withPublic = (data[0] & 2) != 0;
  data += 1;
  size -= 1;
  DEVMODEW publicIn{}, publicOut{};
  const size_t publicBytes = std::min(size, sizeof publicIn);
  if (withPublic) {
    std::memcpy(&publicIn, data, publicBytes);
    data += publicBytes;
    size -= publicBytes;
  }
  // The private input: exactly the rest, however long the record claims to be, where the
  // public record's dmDriverExtra tells the block's size. Without a public record nothing
  // does, and the block is a whole record's.
  std::vector<BYTE> in(data, data + size);
  const size_t least = withPublic ? sizeof(DWORD) * 3 : sizeof(PrivateDevmode);
  if (in.size() < least) in.resize(least, 0);
  if (withPublic) publicIn.dmDriverExtra = static_cast<WORD>(std::min<size_t>(in.size(), 0xFFFF));
  auto out = std::make_unique<PrivateDevmode>();
  SetPrivateDevmodeDefaults(nullptr, out.get());
  SetPublicDevmodeDefaults(nullptr, &publicOut);
  OEMDMPARAM param = {.cbSize = sizeof(OEMDMPARAM),
                      .pPublicDMIn = withPublic ? &publicIn : nullptr,
                      .pPublicDMOut = withPublic ? &publicOut : nullptr,
                      .pOEMDMIn = in.data(),
                      .pOEMDMOut = out.get(),
                      .cbBufSize = sizeof(PrivateDevmode)};
  // MERGE validates its input in place: only a whole record may be given to it.
  if (mode == OEMDM_MERGE && in.size() < sizeof(PrivateDevmode)) return 0;
  HandleOemDevMode(mode, &param);
  return 0;
}
