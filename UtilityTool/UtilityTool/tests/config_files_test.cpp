/*
 * Exercises the printer configuration file from end to end: building an image from a parameter
 * model, recognising it, merging it back into a model, and writing and reading it on disk. Two
 * helpers supply the models. One gives patterned bytes, so a byte that was wrongly overwritten
 * stands out, and the other gives values the import accepts. The apply tests build an image from
 * one model, apply it through an item catalogue for User or Service mode, then compare the group
 * blocks and the returned mask. Images must outlive the pointers that ConfigImageGroup returns,
 * since those point into the image bytes.
 */
#include "config_files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "winplat_testing/machine.h"

namespace {

// Eleven characters and the terminating zero make the 12 bytes compared below, so image byte 12
// has to be 0 as part of the signature.
constexpr uint8_t kSignature[] = "PELNOR V820";

// A model whose every block byte tells its group and offset.
ParameterModel Patterned(uint8_t seed) {
  ParameterModel model;
  // The cast keeps the low eight bits of the sum. Offset 2 of group 0x5002 with seed 1 gives 14 +
  // 6 + 1 = 21.
  for (auto& [code, block] : model.groups)
    for (std::size_t i = 0; i < block.size(); ++i)
      block[i] = static_cast<uint8_t>(code * 7 + i * 3 + seed);
  return model;
}

// Values every importable item accepts, in both kinds' groups.
void PutAcceptedValues(ParameterModel& model, uint8_t value) {
  // Clearing first makes every byte not set below 0, so an import that copied more than its items'
  // bytes would put zeros over a patterned model.
  for (auto& [code, block] : model.groups) block.fill(0);
  auto& g5000 = model.Group(0x5000);
  g5000[1] = value & 1;
  g5000[3] = 5 + value;
  g5000[6] = 10 + value;
  auto& g5002 = model.Group(0x5002);
  for (int offset : {2, 8, 11, 14, 17, 26, 29, 31}) g5002[offset] = value & 1;
  g5002[5] = 200 + value;
  // The cast wraps a negative number into a byte: value 1 is stored as 255, value 2 as 254.
  g5002[20] = static_cast<uint8_t>(-value);
  model.Group(0x5200)[10] = 50 + value;
  model.Group(0x4300)[22] = 2;
  model.Group(0x4700)[14] = static_cast<uint8_t>(-3 - value);
  model.Group(0x4D02)[2] = static_cast<uint8_t>(100 + value);
  model.Group(0x4D04)[8] = 30 + value;
  auto& g4800 = model.Group(0x4800);
  // Six entries of four bytes fill offsets 0 to 23. Byte 0 of an entry stays 0, and the third byte
  // runs 20, 25, up to 45, so entry 4 holds 40 at offset 18.
  for (int e = 0; e < 6; ++e) {
    g4800[4 * e + 1] = static_cast<uint8_t>(e);
    g4800[4 * e + 2] = static_cast<uint8_t>(20 + 5 * e);
    g4800[4 * e + 3] = static_cast<uint8_t>(-value);
  }
}

// Returned by value, so a catalogue made inside a call's argument list lives until that call has
// finished.
ItemCatalogue Catalogue(UtilityMode mode) {
  ItemCatalogue catalogue;
  catalogue.BuildItemTables(mode, 4, 1);
  return catalogue;
}

// The sizes follow from the layout: 17 header bytes, 32 per group and a tail of 512. User has 17 +
// 7 * 32 + 512 = 753, Service 17 + 6 * 32 + 512 = 721. The order in the groups column is the order
// of the blocks in the file.
TEST(ConfigImageTest, LaysOutTheGroupsOfEachKind) {
  const ParameterModel model = Patterned(1);
  struct Case {
    ConfigFileKind kind;
    std::size_t size;
    char type;
    std::vector<uint16_t> groups;
  } cases[] = {
      {ConfigFileKind::User, 753, 'C', {0x5002, 0x5000, 0x4700, 0x5200, 0x4300, 0x4800, 0x4D04}},
      {ConfigFileKind::Service, 721, 'S', {0x4D02, 0x5001, 0x5000, 0x4700, 0x5002, 0x4D04}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> image = BuildConfigImage(c.kind, model);
    // Fatal on a mismatch, because the checks below index the image by the expected size.
    ASSERT_EQ(image.size(), c.size);
    EXPECT_EQ(image[0], c.type);
    EXPECT_EQ(std::memcmp(&image[1], kSignature, 12), 0);
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 13, image.begin() + 17),
              std::vector<uint8_t>(4, 0));
    for (std::size_t g = 0; g < c.groups.size(); ++g) {
      const auto& block = model.Group(c.groups[g]);
      EXPECT_EQ(std::memcmp(&image[17 + 32 * g], block.data(), 32), 0) << g;
      // Compares addresses, not contents: the lookup has to return a place inside the image
      // itself.
      EXPECT_EQ(ConfigImageGroup(c.kind, image.data(), c.groups[g]), &image[17 + 32 * g]);
    }
    const std::size_t tail = 17 + 32 * c.groups.size();
    EXPECT_EQ(c.size - tail, 512u);
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + static_cast<std::ptrdiff_t>(tail), image.end()),
              std::vector<uint8_t>(512, 0));
    EXPECT_TRUE(IsConfigImage(c.kind, image.data(), image.size()));
  }
  // Group 0x4800 belongs to the User layout only, so looking it up in a Service image gives null.
  // The temporary image lives to the end of this statement.
  EXPECT_EQ(ConfigImageGroup(ConfigFileKind::Service,
                             BuildConfigImage(ConfigFileKind::Service, model).data(), 0x4800),
            nullptr);
}

TEST(ConfigImageTest, ChecksSizeTypeAndSignatureOnly) {
  const ParameterModel model;
  const std::vector<uint8_t> user = BuildConfigImage(ConfigFileKind::User, model);
  const std::vector<uint8_t> service = BuildConfigImage(ConfigFileKind::Service, model);
  // The rows mostly spoil one property at a time. The type byte S on a 753-byte file isolates the
  // type check, and the lower-case o at byte 5 shows that the signature is compared with case.
  // Byte 700 lies in the User tail, which covers 241 to 752, and has no say in acceptance.
  struct Case {
    const char* what;
    ConfigFileKind kind;
    std::vector<uint8_t> bytes;
    bool accepted;
  } cases[] = {
      {"752 bytes", ConfigFileKind::User, {user.begin(), user.end() - 1}, false},
      {"754 bytes", ConfigFileKind::User, [&] { auto b = user; b.push_back(0); return b; }(), false},
      {"a service file in user mode", ConfigFileKind::User, service, false},
      {"a user file in service mode", ConfigFileKind::Service, user, false},
      {"type byte S on a user-sized file", ConfigFileKind::User,
       [&] { auto b = user; b[0] = 'S'; return b; }(), false},
      {"byte 12 not 0", ConfigFileKind::User, [&] { auto b = user; b[12] = 'X'; return b; }(),
       false},
      {"a wrong signature", ConfigFileKind::Service,
       [&] { auto b = service; b[5] = 'o'; return b; }(), false},
      {"bytes 13 to 16 and the tail not zero", ConfigFileKind::User,
       [&] { auto b = user; b[13] = b[16] = b[700] = 9; return b; }(), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsConfigImage(c.kind, c.bytes.data(), c.bytes.size()), c.accepted) << c.what;
}

TEST(ConfigApplyTest, ServiceRoundTripKeepsTheBlocksAndCollectsTheMasks) {
  ParameterModel model;
  PutAcceptedValues(model, 1);
  const std::vector<uint8_t> image = BuildConfigImage(ConfigFileKind::Service, model);
  // Taken before the import, which gets the same model as its target.
  const ParameterModel before = model;
  const uint64_t mask =
      ApplyConfigImage(ConfigFileKind::Service, image.data(), Catalogue(ServiceMode), model);
  // Equal blocks would also result if nothing had been applied, so the exact mask below is what
  // shows that the items were taken.
  EXPECT_EQ(model.groups, before.groups);
  EXPECT_EQ(mask, uint64_t{0x20800000} | 0x1000400 | 0x80 | 0x80000);
}

TEST(ConfigApplyTest, UserImportMergesTheEditableItemsOnly) {
  ParameterModel file;
  PutAcceptedValues(file, 2);
  file.Group(0x5200)[2] = 4;       // Ribbon Type: read-only, never taken
  file.Group(0x5002)[23] = 1;      // USB ID: not in the file's items
  const std::vector<uint8_t> image = BuildConfigImage(ConfigFileKind::User, file);
  // Seed 9 makes the target differ from the file at the offsets checked below, so a kept byte and
  // an imported one can be told apart.
  ParameterModel model = Patterned(9);
  const ParameterModel before = model;
  const uint64_t mask =
      ApplyConfigImage(ConfigFileKind::User, image.data(), Catalogue(UserMode), model);
  // The pattern held 1 * 3 + 9 = 12 here and the file holds 2 & 1 = 0, so a 0 can only come from
  // the import.
  EXPECT_EQ(model.Group(0x5000)[1], 0);
  EXPECT_EQ(model.Group(0x5000)[6], 12);
  EXPECT_EQ(model.Group(0x5002)[5], 202);
  EXPECT_EQ(model.Group(0x5200)[10], 52);
  EXPECT_EQ(model.Group(0x4D04)[8], 32);
  // This group is taken whole: even its last eight bytes, which no entry uses, now carry the
  // file's zeros.
  EXPECT_TRUE(std::equal(file.Group(0x4800).begin(), file.Group(0x4800).begin() + 32,
                         model.Group(0x4800).begin()));
  EXPECT_EQ(model.Group(0x5200)[2], before.Group(0x5200)[2]);
  EXPECT_EQ(model.Group(0x5002)[23], before.Group(0x5002)[23]);
  // Bytes no item names keep the printer's values.
  EXPECT_EQ(model.Group(0x5000)[20], before.Group(0x5000)[20]);
  EXPECT_EQ(model.Group(0x4300)[30], before.Group(0x4300)[30]);
  // Groups the file does not carry for this mode stay.
  EXPECT_EQ(model.Group(0x4D02), before.Group(0x4D02));
  // Tests single bits, so further bits in the mask do not matter here.
  EXPECT_NE(mask & 0x100, 0u);
  EXPECT_NE(mask & 0x2, 0u);
  EXPECT_NE(mask & 0x20, 0u);
  EXPECT_NE(mask & 0x40, 0u);
}

TEST(ConfigApplyTest, ValuesOutsideTheirRangeAreNotApplied) {
  ParameterModel file;
  PutAcceptedValues(file, 1);
  file.Group(0x5000)[6] = 121;  // Sleep Mode
  file.Group(0x5002)[2] = 3;    // Language has codes 0 to 2
  const std::vector<uint8_t> image = BuildConfigImage(ConfigFileKind::User, file);
  // Both pointers refer to the image built above, so later changes to the file model do not reach
  // them.
  const uint8_t* g5000 = ConfigImageGroup(ConfigFileKind::User, image.data(), 0x5000);
  const uint8_t* g5002 = ConfigImageGroup(ConfigFileKind::User, image.data(), 0x5002);
  ParameterModel model = Patterned(3);
  const ParameterModel before = model;
  EXPECT_EQ(ApplyImportedValue(model, 353, g5000), ImportedValue::Refused);
  EXPECT_EQ(ApplyImportedValue(model, 376, g5002), ImportedValue::Refused);
  EXPECT_EQ(ApplyImportedValue(model, 211, g5002), ImportedValue::NoValue);
  // Checked before the accepted item below changes the model: neither a refusal nor a missing
  // value may leave a partial write.
  EXPECT_EQ(model.groups, before.groups);
  EXPECT_EQ(ApplyImportedValue(model, 187, g5000), ImportedValue::Applied);
  // Item 187 covers two bytes. The pattern had 9 and 12 at offsets 2 and 3, and the file brings 0
  // and 5 + 1 = 6.
  EXPECT_EQ(model.Group(0x5000)[2], g5000[2]);
  EXPECT_EQ(model.Group(0x5000)[3], 6);
  // A card-type entry with a speed the editor does not offer keeps the whole group out.
  file.Group(0x4800)[4 * 4 + 2] = 33;
  // The image is a copy, so the changed entry needs a new one. Offset 4 * 4 + 2 = 18 held the
  // accepted 40 until 33 replaced it.
  const std::vector<uint8_t> bad = BuildConfigImage(ConfigFileKind::User, file);
  const uint64_t mask =
      ApplyConfigImage(ConfigFileKind::User, bad.data(), Catalogue(UserMode), model);
  EXPECT_EQ(model.Group(0x4800), before.Group(0x4800));
  EXPECT_EQ(mask & 0x100, 0u);
}

TEST(ConfigFileIoTest, WritesAndReadsWholeFiles) {
  winplat::testing::ScopedMachine machine;
  const std::vector<uint8_t> image = BuildConfigImage(ConfigFileKind::User, Patterned(5));
  EXPECT_EQ(WriteConfigFile(TEXT("C:\\printer.ccfg"), image), ConfigFileWrite::Written);
  ConfigFileRead read = ReadConfigFile(TEXT("C:\\printer.ccfg"));
  EXPECT_TRUE(read.opened);
  EXPECT_TRUE(read.readOk);
  EXPECT_EQ(read.bytes, image);
  // A file longer than the read limit reads as its first 2048 bytes: never a file of a kind.
  std::vector<uint8_t> longer = image;
  // The first 753 bytes remain a valid User image, so only the length can lead to the refusal.
  longer.resize(4000, 0);
  EXPECT_EQ(WriteConfigFile(TEXT("C:\\printer.ccfg"), longer), ConfigFileWrite::Written);
  read = ReadConfigFile(TEXT("C:\\printer.ccfg"));
  // The limit lies above both file sizes, so a proper file is read whole while a longer one still
  // shows a wrong size.
  EXPECT_EQ(read.bytes.size(), kConfigReadLimit);
  EXPECT_FALSE(IsConfigImage(ConfigFileKind::User, read.bytes.data(), read.bytes.size()));
  EXPECT_FALSE(ReadConfigFile(TEXT("C:\\missing.ccfg")).opened);
  EXPECT_EQ(WriteConfigFile(TEXT("C:\\no such folder\\x.ccfg"), image),
            ConfigFileWrite::NotCreated);
}

TEST(ConfigFileIoTest, ImportKeepsTheImageOfAcceptedFilesOnly) {
  winplat::testing::ScopedMachine machine;
  ParameterModel model = Patterned(7);
  ASSERT_EQ(ExportConfigFile(ConfigFileKind::Service, TEXT("C:\\a.scfg"), model),
            ConfigFileWrite::Written);
  // Three marker bytes that no config file could produce show whether a refused import touched the
  // caller's image.
  std::vector<uint8_t> image{1, 2, 3};
  // In User mode a service file is refused and the earlier image stays.
  EXPECT_EQ(ImportConfigFile(ConfigFileKind::User, TEXT("C:\\a.scfg"), image),
            ConfigFileImport::Refused);
  EXPECT_EQ(image, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(ImportConfigFile(ConfigFileKind::Service, TEXT("C:\\a.scfg"), image),
            ConfigFileImport::Accepted);
  // Acceptance replaces the caller's bytes entirely, so none of the three markers remain.
  EXPECT_EQ(image, BuildConfigImage(ConfigFileKind::Service, model));
  EXPECT_EQ(ImportConfigFile(ConfigFileKind::Service, TEXT("C:\\none.scfg"), image),
            ConfigFileImport::NotRead);
  EXPECT_EQ(ImportConfigFile(ConfigFileKind::Service, TEXT(""), image), ConfigFileImport::NotRead);
}

}  // namespace
