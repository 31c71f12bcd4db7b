// The machine root and its folders: owned by the user, closed to others, reached through no
// link below the root.
#include "core/machine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace winplat {
namespace {

namespace fs = std::filesystem;

class MachineRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable string that is then kept as the
    // base path.
    std::string templ = (fs::temp_directory_path() / "v820-root-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(templ.data()));
    base_ = templ;
  }
  void TearDown() override {
    // The root is process-wide state, so it is reset before its folder is removed.
    SetMachineRoot({});
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  fs::path base_;
};

TEST_F(MachineRootTest, ARootOpenToOthersOrOfAnotherUserIsRefused) {
  const fs::path open = base_ / "open";
  // The umask can strip bits from a new folder, so the mode is set explicitly afterwards.
  fs::create_directory(open);
  ::chmod(open.c_str(), 0777);
  // EXPECT_EXIT runs the call in a child process, so the exit with code 2 does not end the test.
  EXPECT_EXIT(SetMachineRoot(open), ::testing::ExitedWithCode(2), "other users may write");
  // Giving a folder to another user needs root rights. Its mode is 0700, so only the owner can be
  // the reason for refusal.
  if (::geteuid() == 0) {
    const fs::path theirs = base_ / "theirs";
    fs::create_directory(theirs);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    ::chmod(theirs.c_str(), 0700);
    EXPECT_EXIT(SetMachineRoot(theirs), ::testing::ExitedWithCode(2), "belongs to another user");
  }
  // Ours and only readable by others: used, and closed.
  const fs::path mine = base_ / "mine";
  fs::create_directory(mine);
  ::chmod(mine.c_str(), 0755);
  SetMachineRoot(mine);
  struct stat st;
  ASSERT_EQ(::stat(mine.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(MachineRootTest, NoLinkBelowTheRootIsFollowed) {
  const fs::path root = base_ / "root", outside = base_ / "outside";
  fs::create_directory(root);
  ::chmod(root.c_str(), 0700);
  // The jobs folder exists behind the link, so a refusal cannot come from a missing folder.
  fs::create_directories(outside / "jobs");
  SetMachineRoot(root);
  fs::create_directory_symlink(outside, root / "spooler");
  EXPECT_EXIT(MachineDir("spooler/jobs"), ::testing::ExitedWithCode(2), "symbolic link");

  // A file below a linked folder, or a linked file, is not opened.
  fs::remove(root / "spooler");
  fs::create_directories(root / "real");
  fs::create_directory_symlink(outside, root / "real" / "linked");
  errno = 0;
  // O_CREAT would make job.ini in the outside folder if the linked parent were followed.
  EXPECT_LT(OpenNoLinks(root / "real" / "linked" / "job.ini", O_WRONLY | O_CREAT, 0600), 0);
  EXPECT_EQ(errno, ELOOP);
  EXPECT_FALSE(fs::exists(outside / "job.ini"));
  // The target does not exist, so writing through the link would create it.
  fs::create_symlink(outside / "file", root / "real" / "file");
  EXPECT_FALSE(WriteFileNoLinks(root / "real" / "file", "x"));
  EXPECT_FALSE(fs::exists(outside / "file"));
  // A plain file in the same folder works, which ties the refusals above to the links.
  EXPECT_TRUE(WriteFileNoLinks(root / "real" / "plain", "bytes"));
  std::string read;
  EXPECT_TRUE(ReadFileNoLinks(root / "real" / "plain", &read));
  EXPECT_EQ(read, "bytes");
}

}  // namespace
}  // namespace winplat
