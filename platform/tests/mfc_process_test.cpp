// MFC programs as processes: the command line they get and their end when InitInstance
// returns FALSE, also while another thread runs a modal dialog.
#include "core/text.h"
#include "files/paths.h"

#include <windows.h>

#include <winplat_testing/built_files.h>
#include <winplat_testing/machine.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr char16_t kProgram[] = u"C:\\Program Files\\V820 Test\\TLV820 UtilityTool.exe";

class MfcProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    std::optional<fs::path> host = winplat::HostPath(kProgram);
    ASSERT_TRUE(host);
    fs::create_directories(host->parent_path());
    fs::copy_file(winplat::testing::BuiltFile(MFC_PROGRAM), *host, fs::copy_options::overwrite_existing);
  }

  // Runs the program with the arguments after its quoted path; its exit code.
  DWORD Run(const std::u16string& arguments) {
    std::u16string line(1, u'"');
    line.append(kProgram).push_back(u'"');
    line.append(arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
      return 0xDEAD;
    DWORD code = 0xBAD;
    if (WaitForSingleObject(info.hProcess, 20000) == WAIT_OBJECT_0)
      GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return code;
  }

  winplat::testing::ScopedMachine machine_;
};

TEST_F(MfcProcess, CommandLineAfterTheProgramName) {
  EXPECT_EQ(Run(u""), 100u);
  EXPECT_EQ(Run(u" V820 Printer"), 112u);
  EXPECT_EQ(Run(u" \t V820 Printer  "), 114u);  // trailing blanks kept
  EXPECT_EQ(Run(u" \"V820\""), 106u);          // quotes kept
}

TEST_F(MfcProcess, InitInstanceFalseEndsTheProgramWhileADialogIsUp) {
  EXPECT_EQ(Run(u" modal"), 7u);
}

}  // namespace
