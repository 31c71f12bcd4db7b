// The pictures' folder of a command: made before the work, and cleared of the pictures an
// earlier run of the same command left, by their names only.
#include "picture_folder.h"

#include <gtest/gtest.h>
#include <winplat_testing/machine.h>

#include <fstream>
#include <set>
#include <string>

#include "ribbon_names.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> Files(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

TEST(PictureFolder, IsMadeOrNamedAsTheFileInItsPlace) {
  const winplat::testing::ScopedMachine machine;
  const fs::path file = machine.Root() / "file";
  std::ofstream(file) << "text";
  std::string error;
  EXPECT_TRUE(v820::MakePictureFolder(machine.Root() / "new/cards", error)) << error;
  EXPECT_TRUE(fs::is_directory(machine.Root() / "new/cards"));
  EXPECT_TRUE(v820::MakePictureFolder(machine.Root() / "new/cards", error)) << error;
  EXPECT_FALSE(v820::MakePictureFolder(file, error));
  EXPECT_EQ(error, file.string() + " is a file: the pictures need a folder there");
  EXPECT_FALSE(v820::MakePictureFolder(file / "cards", error));
  EXPECT_EQ(error.rfind("cannot make the pictures' folder " + (file / "cards").string(), 0), 0u)
      << error;
}

TEST(PictureFolder, EachCommandTakesTheNamesItWritesOnly) {
  const struct {
    const char* name;
    bool card, utility, status;
  } cases[] = {
      {"card1-front-Yellow-as-received.png", true, false, false},
      {"card12-back-Black2-as-received.png", true, false, false},
      {"card1-back-preview.png", true, false, false},
      {"card0-front-preview.png", false, false, false},
      {"card01-front-preview.png", false, false, false},
      {"card1-side-preview.png", false, false, false},
      {"card1-front-preview.png.bak", false, false, false},
      {"card1-front-Yellow.png", false, false, false},
      {"Card1-front-preview.png", false, false, false},
      {"utility-1-printer-info.png", false, true, false},
      {"utility-10-option.png", false, true, false},
      {"utility-1-.png", false, false, false},
      {"utility-printer-info.png", false, false, false},
      {"status-1-ready.png", false, false, true},
      {"status-4-cancel-job.png", false, false, true},
      {"status-2-other.png", false, false, false},
      {"photo.png", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(v820::IsCardPicture(c.name), c.card) << c.name;
    EXPECT_EQ(v820::IsUtilityPicture(c.name), c.utility) << c.name;
    EXPECT_EQ(v820::IsStatusPicture(c.name), c.status) << c.name;
  }
}

TEST(PictureFolder, ATitleGivesLowerCaseWordsJoinedByDashes) {
  const struct {
    const char16_t* title;
    const char* name;
  } cases[] = {
      {u"Card && Ribbon", "card-ribbon"},
      {u"Ribbon / Film Setup", "ribbon-film-setup"},
      {u"Graphics(Back)", "graphics-back"},
      {u"Caf\u00e9 1", "caf-1"},
      {u"&&", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(v820::TitleName(c.title, "none"), c.name) << c.name;
  EXPECT_TRUE(v820::IsUtilityPicture("utility-7-" +
                                     v820::TitleName(u"Ribbon / Film Setup", "item") + ".png"));
}

TEST(PictureFolder, AnEarlierRunsPicturesGoByTheirNames) {
  const winplat::testing::ScopedMachine machine;
  const fs::path folder = machine.Root() / "cards";
  fs::create_directories(folder / "card2-front-preview.png");  // a folder under that name
  for (const char* name : {"card1-front-preview.png", "card1-back-Black2-as-received.png",
                           "card1-back-preview.png", "photo.png", "utility-1-option.png"})
    std::ofstream(folder / name) << "x";
  std::string error;
  ASSERT_TRUE(v820::ClearEarlierPictures(folder, v820::IsCardPicture, error)) << error;
  EXPECT_EQ(Files(folder), (std::set<std::string>{"card2-front-preview.png", "photo.png",
                                                  "utility-1-option.png"}));
  EXPECT_FALSE(v820::ClearEarlierPictures(machine.Root() / "none", v820::IsCardPicture, error));
}

// The image to print is refused when the print would clear or write it, under any path.
TEST(PictureFolder, AnImageThatIsOneOfThePicturesIsRefused) {
  const winplat::testing::ScopedMachine machine;
  const fs::path folder = machine.Root() / "cards";
  const fs::path elsewhere = machine.Root() / "images";
  fs::create_directories(folder);
  fs::create_directories(elsewhere);
  for (const fs::path& file : {folder / "card1-front-preview.png", folder / "photo.png",
                               elsewhere / "card1-back-preview.png"})
    std::ofstream(file) << "x";
  fs::create_symlink(folder / "card1-front-preview.png", elsewhere / "link.png");
  fs::create_hard_link(folder / "card1-front-preview.png", elsewhere / "copy.png");
  const struct {
    fs::path image;
    bool refused;
  } cases[] = {
      {folder / "card1-front-preview.png", true},
      {folder / "." / "card1-front-preview.png", true},
      {elsewhere / "link.png", true},
      {elsewhere / "copy.png", true},
      {folder / "photo.png", false},
      {elsewhere / "card1-back-preview.png", false},
      {folder / "card1-back-preview.png", false},  // missing: the image's reading tells
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(!v820::CheckImageIsNoPicture(c.image, folder, v820::IsCardPicture, error), c.refused)
        << c.image;
    if (c.refused) {
      EXPECT_EQ(error, c.image.string() + " is a picture that the print clears and writes in " +
                           folder.string() +
                           ": copy the image out of that folder, or give another --out");
    }
  }
}

TEST(RibbonNames, ARibbonIsTakenByItsNumberOrName) {
  const struct {
    const char* text;
    std::optional<int> code;
  } cases[] = {
      {"0", 0},       {"28", 28},     {"1", 1},       {"YMCKK", 1}, {"ymckk", 1},
      {"K-Only", 10}, {"k-only", 10}, {"YMCKSI", 28}, {"29", {}},   {"-1", {}},
      {"01", 1},      {"", {}},       {"YMCKKK", {}}, {"1a", {}},   {"100", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(v820::RibbonCodeOf(c.text), c.code) << c.text;
  EXPECT_TRUE(v820::DriverPrintsWith(1));
  EXPECT_FALSE(v820::DriverPrintsWith(4));   // YMCKO
  EXPECT_FALSE(v820::DriverPrintsWith(27));  // White
}

}  // namespace
