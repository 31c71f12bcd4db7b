// The table is three levels of directories (type, name, language) whose leaves point at the
// data by relative virtual address; the sections map those addresses to the file.
#include "pe_resources.h"

#include <algorithm>
#include <stdexcept>

namespace rescompare {
namespace {

// Bounds-checked little-endian reads at absolute file offsets; a read past the end throws.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  uint16_t U16(size_t at) const {
    Need(at, 2);
    return static_cast<uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
  }
  uint32_t U32(size_t at) const { return U16(at) | static_cast<uint32_t>(U16(at + 2)) << 16; }
  void Need(size_t at, size_t size) const {
    // The first test keeps the subtraction from wrapping, and comparing with the remainder avoids
    // a sum `at + size` that could overflow.
    if (at > bytes_.size() || size > bytes_.size() - at)
      throw std::runtime_error("the module ends inside its headers or resource table");
  }

 private:
  const std::vector<uint8_t>& bytes_;
};

struct Section {
  uint32_t address, size, fileOffset, fileSize;
};

// Offsets inside the resource table count from root_, a file offset, whereas the address in a leaf
// is relative to the loaded image and has to go through FileOffset.
class Table {
 public:
  // FileOffset searches sections_, so that member must stay declared before root_: members are
  // initialised in the order of their declaration.
  Table(const std::vector<uint8_t>& image, std::vector<Section> sections, uint32_t root)
      : image_(image), read_(image), sections_(std::move(sections)), root_(FileOffset(root)) {}

  void Walk(std::vector<ModuleResource>& out) {
    ModuleResource resource;
    Directory(0, 0, resource, out);
  }

 private:
  size_t FileOffset(uint32_t address) const {
    for (const Section& s : sections_) {
      // A section may be larger in memory than in the file or the reverse, so the larger size
      // decides whether it holds the address. With address 0x3000 and file offset 0x1200, 0x3010
      // maps to 0x1210.
      if (address >= s.address && address - s.address < std::max(s.size, s.fileSize)) {
        // The part beyond the file's bytes exists only in memory, so there is nothing to read.
        if (address - s.address >= s.fileSize)
          throw std::runtime_error("resource data outside the file");
        return s.fileOffset + (address - s.address);
      }
    }
    throw std::runtime_error("an address in no section");
  }

  ResourceKey Key(uint32_t field) const {
    ResourceKey key;
    if (!(field & 0x80000000u)) {
      key.id = static_cast<uint16_t>(field);
      return key;
    }
    key.isId = false;
    // With the high bit set, the rest is an offset to a counted string: a 16-bit length in
    // characters, then the characters without a terminator.
    const size_t at = root_ + (field & 0x7FFFFFFFu);
    const uint16_t length = read_.U16(at);
    for (uint16_t i = 0; i < length; ++i)
      key.name += static_cast<char16_t>(read_.U16(at + 2 + 2 * i));
    return key;
  }

  // One `resource` is passed down the recursion: each level fills in its part of the key, and a
  // leaf appends a copy, so siblings inherit the type and name set above them.
  void Directory(uint32_t offset, int level, ModuleResource& resource,
                 std::vector<ModuleResource>& out) {
    // This also ends the recursion when a directory's entry points back at a directory already
    // visited.
    if (level > 2) throw std::runtime_error("the resource table is deeper than three levels");
    const size_t at = root_ + offset;
    // Named entries and id entries are counted separately but stored in one run after the 16-byte
    // header.
    const size_t count = size_t{read_.U16(at + 12)} + read_.U16(at + 14);
    for (size_t i = 0; i < count; ++i) {
      const size_t entry = at + 16 + 8 * i;
      const uint32_t name = read_.U32(entry);
      const uint32_t target = read_.U32(entry + 4);
      if (level == 0) resource.type = Key(name);
      if (level == 1) resource.name = Key(name);
      if (level == 2) resource.language = static_cast<uint16_t>(name);
      if (target & 0x80000000u) {
        Directory(target & 0x7FFFFFFFu, level + 1, resource, out);
        continue;
      }
      if (level != 2) throw std::runtime_error("resource data above the language level");
      const size_t leaf = root_ + target;
      const uint32_t size = read_.U32(leaf + 4);
      const size_t data = FileOffset(read_.U32(leaf));
      // Checked before the iterators are formed, since the size comes from the file and FileOffset
      // has vouched only for the first byte.
      read_.Need(data, size);
      resource.data.assign(image_.begin() + static_cast<std::ptrdiff_t>(data),
                           image_.begin() + static_cast<std::ptrdiff_t>(data + size));
      out.push_back(resource);
    }
  }

  const std::vector<uint8_t>& image_;
  Reader read_;
  std::vector<Section> sections_;
  size_t root_;
};

}  // namespace

std::vector<ModuleResource> ReadModuleResources(const std::vector<uint8_t>& image) {
  const Reader read(image);
  if (read.U16(0) != 0x5A4D) throw std::runtime_error("no MZ header");
  const size_t pe = read.U32(0x3C);
  if (read.U32(pe) != 0x00004550) throw std::runtime_error("no PE signature");
  const size_t coff = pe + 4;
  const uint16_t sectionCount = read.U16(coff + 2);
  const size_t optional = coff + 20;
  const uint16_t magic = read.U16(optional);
  if (magic != 0x10B && magic != 0x20B) throw std::runtime_error("neither PE32 nor PE32+");
  // The directories start later in PE32+, and their count is the DWORD just before them.
  const size_t directories = optional + (magic == 0x20B ? 112 : 96);
  const uint32_t directoryCount = read.U32(directories - 4);
  std::vector<ModuleResource> out;
  // Resources are the third directory, 2 * 8 = 16 bytes in. A module without them gives an empty
  // list, not an error.
  if (directoryCount < 3 || read.U32(directories + 16) == 0) return out;
  const uint32_t root = read.U32(directories + 16);
  std::vector<Section> sections;
  // The section table is found by the optional header's stored size, not by one assumed from the
  // magic.
  const size_t table = optional + read.U16(coff + 16);
  for (uint16_t i = 0; i < sectionCount; ++i) {
    const size_t s = table + 40 * size_t{i};
    // The members are filled in the order of Section, which is not the order of the fields in the
    // file.
    sections.push_back({read.U32(s + 12), read.U32(s + 8), read.U32(s + 20), read.U32(s + 16)});
  }
  Table(image, std::move(sections), root).Walk(out);
  return out;
}

}  // namespace rescompare
