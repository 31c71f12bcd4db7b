// BITMAP and ICON statements: a .bmp without its file header, and a .ico split into one
// RT_ICON per image and the RT_GROUP_ICON directory that names them.
#include "parser.h"

namespace rc {
namespace {

uint32_t Get16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at] | (b[at + 1] << 8));
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return Get16(b, at) | (Get16(b, at + 2) << 16);
}

}  // namespace

void ReadBitmap(Parser& parser, Resource& resource) {
  const Token name = parser.Next();
  std::vector<uint8_t> file = parser.ReadFile(name);
  if (file.size() < 14 + 12 || file[0] != 'B' || file[1] != 'M')
    parser.Fail(name.where, "not a bitmap file (no BM header)");
  const uint32_t header = Get32(file, 14);
  if (header != 12 && header != 40 && header != 52 && header != 56 && header != 108 && header != 124)
    parser.Fail(name.where, "bitmap file with an unknown header size " + std::to_string(header));
  resource.data.assign(file.begin() + 14, file.end());
}

void ReadIcon(Parser& parser, Resource& group) {
  const Token name = parser.Next();
  const std::vector<uint8_t> file = parser.ReadFile(name);
  if (file.size() < 6 || Get16(file, 0) != 0 || Get16(file, 2) != 1)
    parser.Fail(name.where, "not an icon file");
  const uint32_t count = Get16(file, 4);
  if (!count || file.size() < 6 + 16 * count) parser.Fail(name.where, "icon file without images");
  Bytes directory;
  directory.U16(0);
  directory.U16(1);
  directory.U16(count);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = 6 + 16 * i;
    const uint32_t size = Get32(file, entry + 8);
    const uint32_t offset = Get32(file, entry + 12);
    if (offset > file.size() || size > file.size() - offset || size < 8)
      parser.Fail(name.where, "icon image " + std::to_string(i) + " lies outside the file");
    Resource image;
    image.type.id = 3;
    image.name.id = parser.NextIconId();
    image.language = group.language;
    image.data.assign(file.begin() + offset, file.begin() + offset + size);
    // The group names planes and bit depth; take them from the image when the file leaves
    // them 0 (a PNG image is 32 bits).
    uint32_t planes = Get16(file, entry + 4);
    uint32_t bits = Get16(file, entry + 6);
    const bool png = image.data[0] == 0x89 && image.data[1] == 'P';
    if (!png && image.data.size() < 40) parser.Fail(name.where, "icon image " + std::to_string(i) + " too short");
    if (!planes) planes = png ? 1 : Get16(image.data, 12);
    if (!bits) bits = png ? 32 : Get16(image.data, 14);
    for (int k = 0; k < 4; ++k) directory.U8(file[entry + k]);
    directory.U16(planes);
    directory.U16(bits);
    directory.U32(size);
    directory.U16(image.name.id);
    parser.Add(std::move(image));
  }
  group.data = std::move(directory.data);
}

}  // namespace rc
