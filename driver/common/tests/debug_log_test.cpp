/*
 * Writes log records on a simulated machine and reads the file back byte by byte. The log folder
 * has to exist before a message is logged, and its place depends on the Windows version set for
 * the machine. Records are appended, so tests that expect a single record delete the file between
 * messages.
 */
#include "debug_log.h"

#include "winplat_testing/machine.h"
#include "winplat_testing/system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class DebugLog : public ::testing::Test {
 protected:
  // The log folder as the user-interface plug-in's installation leaves it.
  fs::path MakeFolder(const char* under = "Users/Public") {
    fs::path folder = machine_.Root() / "c" / under / "TELVORINE" / "Config";
    fs::create_directories(folder);
    return folder;
  }
  // Binary mode keeps the carriage returns and the NUL bytes that the tests count.
  static std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  winplat::testing::ScopedMachine machine_;
};

TEST_F(DebugLog, RecordsFollowEachOtherWithTheirLineEndsAndNul) {
  fs::path log = MakeFolder() / "log.txt";
  EXPECT_EQ(LogMessage("level:%d, code %d", 2, 6), 1);
  EXPECT_EQ(LogMessage("%s", "second"), 1);
  // The length is given because the text holds NULs: 15 characters, 4 for the line ends and 1 NUL
  // make 20, then 6 + 4 + 1 make 11, together 31.
  EXPECT_EQ(Contents(log), std::string("level:2, code 6\r\n\r\n\0second\r\n\r\n\0", 31));

  DeleteLogFile();
  EXPECT_FALSE(fs::exists(log));
}

// The second line end gets only what is left of 1024 bytes, NUL included: 1019 + 4 + 1 and 1020 +
// 3 + 1 both make 1024. The first line end is written whole even for 2000 characters.
TEST_F(DebugLog, TheSecondLineEndIsCutToKeepTheRecordShort) {
  struct Case {
    size_t length;
    const char* ends;
  } cases[] = {
      {1019, "\r\n\r\n"},
      {1020, "\r\n\r"},
      {1021, "\r\n"},
      {2000, "\r\n"},  // formatted on the second attempt, in full
  };
  fs::path log = MakeFolder() / "log.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string text(c.length, 'x');
    EXPECT_EQ(LogMessage("%s", text.c_str()), 1);
    EXPECT_EQ(Contents(log), text + c.ends + std::string(1, '\0'));
    DeleteLogFile();
  }
}

// A text of 600 KB is cut to its first 512 KB and gets a NUL but no line end. The result is 0
// although the cut text was written.
TEST_F(DebugLog, ATextBeyondTheLastAttemptIsLoggedCut) {
  fs::path log = MakeFolder() / "log.txt";
  std::string text(600 * 1024, 'y');
  EXPECT_EQ(LogMessage("%s", text.c_str()), 0);
  EXPECT_EQ(Contents(log), text.substr(0, 512 * 1024) + std::string(1, '\0'));
  EXPECT_EQ(LogMessage(nullptr), 0);
}

// The call still reports 1, and it does not create the folder.
TEST_F(DebugLog, WithoutItsFolderNothingIsWritten) {
  EXPECT_EQ(LogMessage("nobody reads %s", "this"), 1);
  EXPECT_FALSE(fs::exists(machine_.Root() / "c/Users/Public/TELVORINE"));
}

TEST_F(DebugLog, BeforeVistaTheLogLivesInTheCommonDocuments) {
  winplat::testing::SetWindowsVersion(5, 1, TEXT("2600"));
  fs::path old = MakeFolder("Users/Public/Documents") / "log.txt";
  // Both folders exist, so the version alone decides which file is written.
  fs::path current = MakeFolder() / "log.txt";
  LogMessage("xp");
  EXPECT_EQ(Contents(old), std::string("xp\r\n\r\n\0", 7));
  EXPECT_FALSE(fs::exists(current));

  winplat::testing::SetWindowsVersion(6, 0, TEXT("6002"));
  LogMessage("vista");
  EXPECT_EQ(Contents(current), std::string("vista\r\n\r\n\0", 10));
}

TEST_F(DebugLog, ALinkInPlaceOfTheFileIsNotFollowed) {
  fs::path log = MakeFolder() / "log.txt";
  fs::path target = machine_.Root() / "elsewhere.txt";
  std::ofstream(target) << "kept";
  fs::create_symlink(target, log);
  LogMessage("redirected?");
  EXPECT_EQ(Contents(target), "kept");
  DeleteLogFile();
  EXPECT_EQ(Contents(target), "kept");
}

}  // namespace
