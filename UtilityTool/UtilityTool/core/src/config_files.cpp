/*
 * Turns the printer's settings into a configuration file image and back. An image is one type
 * byte, a zero-terminated signature and the first 32 bytes of several parameter groups in a fixed
 * order. Export builds the image from the model and writes it. Import reads a file and accepts it
 * by size, type byte and signature; as a separate step, ApplyConfigImage walks the item catalogue
 * and copies fields whose values are in range into the model. That step needs an image that passed
 * IsConfigImage, because it checks no sizes itself.
 */
#include "config_files.h"

#include <windows.h>
#include <wide_string.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

#include "unique_handle.h"

namespace {

constexpr char kSignature[] = "PELNOR V820";
constexpr std::size_t kGroupBytes = 32;
// The type byte is at 0 and the 12 signature bytes at 1 to 12; bytes 13 to 16 stay zero in a built
// image.
constexpr std::size_t kFirstGroup = 17;
// The order is the file layout: the group at index n starts at 17 + 32n. In a user file 0x5002 is
// at 17, 0x5000 at 49 and 0x4D04 at 209 to 240. Reordering would make existing files load into the
// wrong groups.
constexpr uint16_t kUserGroups[] = {0x5002, 0x5000, 0x4700, 0x5200, 0x4300, 0x4800, 0x4D04};
constexpr uint16_t kServiceGroups[] = {0x4D02, 0x5001, 0x5000, 0x4700, 0x5002, 0x4D04};

std::span<const uint16_t> GroupsOf(ConfigFileKind kind) {
  if (kind == ConfigFileKind::User) return kUserGroups;
  return kServiceGroups;
}

char TypeByteOf(ConfigFileKind kind) { return kind == ConfigFileKind::User ? 'C' : 'S'; }

// One importable item: the bytes copied and the value that decides whether it is accepted.
struct ImportItem {
  // Equals the NameTextId of the catalogue row; ApplyImportedValue searches by it and stops at the
  // first match, so ids must be unique.
  int32_t id;
  uint16_t group;
  uint8_t first;
  uint8_t width;
  // Counted from the start of the group, not from first: item 215 copies bytes 8 to 11 but checks
  // the 16-bit value in bytes 10 and 11.
  uint8_t valueOffset;
  uint8_t valueWidth;
  bool isSigned;
  // Both limits are inclusive.
  int32_t low;
  int32_t high;
};

constexpr ImportItem kImportItems[] = {
    {185, 0x5000, 0, 2, 1, 1, false, 0, 1},          // Buzzer
    {187, 0x5000, 2, 2, 3, 1, true, 0, 120},         // Delay Power Down
    {353, 0x5000, 4, 4, 6, 2, false, 0, 120},        // Sleep Mode
    {376, 0x5002, 2, 1, 2, 1, false, 0, 2},          // Language
    {378, 0x5002, 5, 1, 5, 1, false, 0, 255},        // LCD Contrast
    {380, 0x5002, 8, 1, 8, 1, false, 0, 1},          // LCD Light
    {391, 0x5002, 11, 1, 11, 1, false, 0, 1},        // Magnetic/IC Pos.
    {383, 0x5002, 14, 1, 14, 1, false, 0, 3},        // Color Brightness
    {387, 0x5002, 17, 1, 17, 1, false, 0, 1},        // Parallel Print
    {389, 0x5002, 20, 1, 20, 1, true, -10, 10},      // Card Rotate Pos.
    {403, 0x5002, 26, 1, 26, 1, false, 0, 1},        // Card Thickness
    {408, 0x5002, 29, 1, 29, 1, false, 0, 1},        // Feeder Check
    {412, 0x5002, 31, 1, 31, 1, false, 0, 1},        // Print Mode
    {213, 0x5200, 4, 4, 6, 1, false, 0, 1},          // Film Type
    {215, 0x5200, 8, 4, 10, 2, false, 0, 100},       // Ribn near end(%)
    {217, 0x5200, 12, 4, 14, 2, false, 0, 100},      // Film near end(%)
    {230, 0x4300, 0, 4, 2, 1, false, 0, 5},          // Card Type
    {232, 0x4300, 4, 4, 6, 2, false, 0, 5},          // Decurl Time(Front)
    {234, 0x4300, 8, 4, 10, 2, false, 0, 5},         // Decurl Time(Back)
    {236, 0x4300, 12, 4, 14, 1, false, 0, 3},        // Std Card Exit
    {238, 0x4300, 16, 4, 18, 1, false, 0, 3},        // Error Card Exit
    {240, 0x4300, 20, 4, 22, 1, false, 0, 3},        // Card Feed Mode
    {244, 0x4300, 24, 4, 26, 1, false, 0, 2},        // Eject Face
    {333, 0x4700, 0, 4, 2, 1, true, -64, 64},        // Yellow Balance
    {335, 0x4700, 4, 4, 6, 1, true, -64, 64},        // Magenta Balance
    {337, 0x4700, 8, 4, 10, 1, true, -64, 64},       // Cyan Balance
    {339, 0x4700, 12, 4, 14, 1, true, -64, 64},      // Black Balance Setting
    {371, 0x4700, 12, 4, 14, 1, true, -64, 64},      // Density Adj(K)
    {341, 0x4700, 16, 4, 18, 1, true, -64, 64},      // Density Adj(YMC)
    {296, 0x4D02, 0, 4, 2, 2, true, -505, 505},      // Card HRZ Print Pos
    {298, 0x4D02, 4, 4, 6, 2, true, -500, 500},      // Film HRZ Print Pos
    {300, 0x4D02, 8, 4, 10, 2, true, -500, 500},     // Film HRZ Pos Set
    {304, 0x4D02, 16, 4, 18, 2, true, -10, 10},      // Film VTC Print Pos
    {429, 0x4D04, 2, 1, 2, 1, false, 0, 1},          // 3 In 1 Card Reader
    {431, 0x4D04, 3, 1, 3, 1, false, 0, 1},          // Contact-IC Card Reader
    {433, 0x4D04, 4, 1, 4, 1, false, 0, 1},          // Contactless-IC Card Reader
    {435, 0x4D04, 5, 1, 5, 1, false, 0, 1},          // External Box
    {427, 0x4D04, 8, 2, 8, 2, false, 0, 60},         // First Transfer Wait
};

// Reads little-endian, from the highest byte down. Bytes F6 FF with width 2 give 0xFFF6; when
// signed, the set bit 15 fills the upper half to 0xFFFFFFF6, which is -10.
int32_t ValueAt(const uint8_t* bytes, int width, bool isSigned) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[i];
  // Width 4 needs no extension and is kept out because a shift by 32 bits would be undefined.
  if (isSigned && width < 4 && (value & (1u << (8 * width - 1)))) value |= ~0u << (8 * width);
  return static_cast<int32_t>(value);
}

// Items 187 and 353 have a gap in their range: 0 and 5 to 120 pass, 1 to 4 are refused.
bool Accepts(const ImportItem& item, const uint8_t* groupImage) {
  const int32_t value = ValueAt(groupImage + item.valueOffset, item.valueWidth, item.isSigned);
  if (value < item.low || value > item.high) return false;
  const bool powerDown = item.id == 187 || item.id == 353;
  return !(powerDown && value > 0 && value < 5);
}

// Each card-type entry's heater speed among the offered speeds and its offset -50 to 20.
bool AcceptsCardTypes(const uint8_t* groupImage) {
  // Six entries of four bytes take up bytes 0 to 23, with the speed in byte 2 and the offset in
  // byte 3 of each. The speeds that pass are 20, 25, 30 and so on up to 50.
  for (int e = 0; e < 6; ++e) {
    const int speed = static_cast<int8_t>(groupImage[4 * e + 2]);
    const int offset = static_cast<int8_t>(groupImage[4 * e + 3]);
    if (speed < 20 || speed > 50 || speed % 5 != 0) return false;
    if (offset < -50 || offset > 20) return false;
  }
  return true;
}

// Ties a bit of a row's GroupMask to the group whose bytes hold that row's value.
struct WalkBit {
  uint64_t bit;
  uint16_t group;
};

struct WalkItem {
  int64_t mainItem;
  WalkBit bits[3];
  // Number of slots of bits in use; the rest are zero and are not looked at.
  int bitCount;
};

constexpr uint64_t kCardTypeConfigBit = 0x100;

// Each group named here must also be in kUserGroups. Otherwise ConfigImageGroup would return null
// and the value check would read through it. The service walk depends on kServiceGroups in the
// same way.
constexpr WalkItem kUserWalk[] = {
    {138, {{0x2, 0x5000}, {0x80000, 0x5002}, {0x20000000, 0x4D04}}, 3},
    {210, {{0x20, 0x5200}, {}, {}}, 1},
    {229, {{0x40, 0x4300}, {0x80000, 0x5002}, {}}, 2},
    {367, {{0x80, 0x4700}, {0x80000, 0x5002}, {}}, 2},
};

constexpr WalkItem kServiceWalk[] = {
    {129, {{0x20000000, 0x4D04}, {}, {}}, 1},
    {368, {{0x400, 0x4D02}, {0x4, 0x5001}, {0x2, 0x5000}}, 3},
    {369, {{0x80, 0x4700}, {}, {}}, 1},
    {402, {{0x80000, 0x5002}, {}, {}}, 1},
};

const WalkItem* FindWalk(ConfigFileKind kind, int64_t mainItem) {
  const std::span<const WalkItem> walk =
      kind == ConfigFileKind::User ? std::span<const WalkItem>(kUserWalk) : kServiceWalk;
  for (const WalkItem& item : walk)
    if (item.mainItem == mainItem) return &item;
  return nullptr;
}

}  // namespace

std::size_t ConfigFileSize(ConfigFileKind kind) {
  return kind == ConfigFileKind::User ? kUserConfigFileSize : kServiceConfigFileSize;
}

const WCHAR* ConfigFileExtension(ConfigFileKind kind) {
  return kind == ConfigFileKind::User ? TEXT("ccfg") : TEXT("scfg");
}

const WCHAR* ConfigFileFilter(ConfigFileKind kind) {
  return kind == ConfigFileKind::User ? TEXT("Config File (*.ccfg)|*.ccfg||")
                                      : TEXT("Config File (*.scfg)|*.scfg||");
}

// The copies are not bounds-checked, so ConfigFileSize must cover the groups: 17 + 7 * 32 = 241
// bytes for a user file, 17 + 6 * 32 = 209 for a service file.
std::vector<uint8_t> BuildConfigImage(ConfigFileKind kind, const ParameterModel& model) {
  std::vector<uint8_t> image(ConfigFileSize(kind), 0);
  image[0] = static_cast<uint8_t>(TypeByteOf(kind));
  std::memcpy(&image[1], kSignature, sizeof kSignature);  // with its terminator
  std::size_t at = kFirstGroup;
  for (uint16_t group : GroupsOf(kind)) {
    const ParameterGroupBlock& block = model.Group(group);
    std::copy_n(block.begin(), kGroupBytes, image.begin() + static_cast<std::ptrdiff_t>(at));
    at += kGroupBytes;
  }
  return image;
}

// The exact size is checked before any byte is read, so a shortened or longer file fails at once.
// The signature comparison includes the terminator.
bool IsConfigImage(ConfigFileKind kind, const uint8_t* bytes, std::size_t size) {
  if (!bytes || size != ConfigFileSize(kind)) return false;
  if (bytes[0] != static_cast<uint8_t>(TypeByteOf(kind))) return false;
  return std::memcmp(bytes + 1, kSignature, sizeof kSignature) == 0;
}

// Null when files of this kind do not hold the group.
const uint8_t* ConfigImageGroup(ConfigFileKind kind, const uint8_t* image, uint16_t group) {
  std::size_t at = kFirstGroup;
  for (uint16_t code : GroupsOf(kind)) {
    if (code == group) return image + at;
    at += kGroupBytes;
  }
  return nullptr;
}

// groupImage must be the image of the item's own group, since the same offsets are used for source
// and destination. A refused value leaves the model as it was.
ImportedValue ApplyImportedValue(ParameterModel& model, int64_t textId,
                                 const uint8_t* groupImage) {
  for (const ImportItem& item : kImportItems) {
    if (item.id != textId) continue;
    if (!Accepts(item, groupImage)) return ImportedValue::Refused;
    // Copies the whole field, including the bytes beside the checked value.
    std::copy_n(groupImage + item.first, item.width, model.Group(item.group).begin() + item.first);
    return ImportedValue::Applied;
  }
  return ImportedValue::NoValue;
}

// The catalogue decides what is looked at: main items it does not list are left alone, even if the
// image holds their group. The result collects the GroupMask of the rows that were not refused.
uint64_t ApplyConfigImage(ConfigFileKind kind, const uint8_t* image,
                          const ItemCatalogue& catalogue, ParameterModel& model) {
  uint64_t importMask = 0;
  for (int64_t mainItem : catalogue.MainItems) {
    if (kind == ConfigFileKind::User && mainItem == kCardTypeConfig) {
      const uint8_t* group = ConfigImageGroup(kind, image, 0x4800);
      // All or nothing: one bad entry keeps the whole group out of the model and its bit out of
      // the mask.
      if (AcceptsCardTypes(group)) {
        std::copy_n(group, kGroupBytes, model.Group(0x4800).begin());
        importMask |= kCardTypeConfigBit;
      }
      continue;
    }
    const WalkItem* walk = FindWalk(kind, mainItem);
    const auto rows = catalogue.tables.find(mainItem);
    if (!walk || rows == catalogue.tables.end()) continue;
    for (const ItemRow& row : rows->second) {
      if (row.Attribute == ReadOnly) continue;
      for (int b = 0; b < walk->bitCount; ++b) {
        // A mask may have more bits than the one matched: 0x20800000 matches 0x20000000 and so
        // reads group 0x4D04. Rows that match no bit of the walk are skipped.
        if (!(row.GroupMask & walk->bits[b].bit)) continue;
        const uint8_t* group = ConfigImageGroup(kind, image, walk->bits[b].group);
        // NoValue changes nothing in the model but still adds the row's mask. The full mask is
        // added, not just the matched bit.
        if (ApplyImportedValue(model, row.NameTextId, group) != ImportedValue::Refused)
          importMask |= row.GroupMask;
        break;
      }
    }
  }
  return importMask;
}

ConfigFileRead ReadConfigFile(const WideString& path) {
  ConfigFileRead read;
  UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return read;
  read.opened = true;
  std::vector<uint8_t> buffer(kConfigReadLimit, 0);
  DWORD got = 0;
  read.readOk =
      ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr);
  file.Reset();
  // Shrinks the buffer to the bytes read, because the size is what IsConfigImage compares. A file
  // longer than kConfigReadLimit is cut off there.
  if (read.readOk) buffer.resize(got);
  else buffer.clear();
  read.bytes = std::move(buffer);
  return read;
}

ConfigFileWrite WriteConfigFile(const WideString& path, const std::vector<uint8_t>& bytes) {
  // CREATE_ALWAYS empties an existing file before the write, so its old content is gone even if
  // the write then fails.
  UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return ConfigFileWrite::NotCreated;
  DWORD written = 0;
  const BOOL ok =
      WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  file.Reset();
  // A short write counts as a failure even when WriteFile reports success.
  return ok && written == bytes.size() ? ConfigFileWrite::Written : ConfigFileWrite::WriteFailed;
}

// NotRead means no path or a file that could not be opened; a failed read or a wrong image is
// Refused. The caller's image is replaced only on Accepted.
ConfigFileImport ImportConfigFile(ConfigFileKind kind, const WideString& path,
                                  std::vector<uint8_t>& image) {
  if (path.empty()) return ConfigFileImport::NotRead;
  ConfigFileRead read = ReadConfigFile(path);
  if (!read.opened) return ConfigFileImport::NotRead;
  if (!read.readOk || !IsConfigImage(kind, read.bytes.data(), read.bytes.size()))
    return ConfigFileImport::Refused;
  image = std::move(read.bytes);
  return ConfigFileImport::Accepted;
}

ConfigFileWrite ExportConfigFile(ConfigFileKind kind, const WideString& path,
                                 const ParameterModel& model) {
  return WriteConfigFile(path, BuildConfigImage(kind, model));
}
