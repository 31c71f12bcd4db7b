// What the machines of `v820` hold and say: the package's status texts under the keys their
// readers look up, the package's files put in place, and a simulated printer that cannot take
// its address.
#include <windows.h>

#include <gtest/gtest.h>
#include <winplat_testing/addresses.h>
#include <winplat_testing/machine.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "card_print.h"
#include "command_output.h"
#include "package.h"
#include "status_monitor_services.h"
#include "sample_card.h"
#include "status_record.h"
#include "v820sim/printer.h"

namespace {

// The key of a code as the status monitor and the utility look it up: "%x" in upper case.
std::u16string KeyOf(DWORD code) {
  char key[16];
  std::snprintf(key, sizeof(key), "%X", static_cast<unsigned>(code));
  return std::u16string(key, key + std::char_traits<char>::length(key));
}

std::u16string StatusTextFile() {
  WCHAR directory[MAX_PATH + 1] = {};
  const UINT length = GetSystemDirectoryW(directory, MAX_PATH);
  return std::u16string(directory, length) + u"\\TLV820StatusStr.ini";
}

TEST(StatusTexts, EveryCodeOfThePackageAndThePrinterHasATextOfItsOwn) {
  const winplat::testing::ScopedMachine machine;
  std::string error;
  ASSERT_TRUE(v820::InstallStatusTexts(machine.Root(), error)) << error;
  const v820sim::PrinterStatus printer;
  struct Code {
    const char* what;
    DWORD code;
  } codes[] = {
      {"the printer's main status", printer.main_status},
      {"the printer's error", printer.error_status},
      {"the printer's warning", printer.warning_status},
      {"no error", kNoError},
      {"no warning", kNoWarning},
      {"the warning that opens the window", kAlwaysShownWarning},
      {"the error the window makes of it", 0x45000201},
      {"the connection failed", kConnectionFailedError},
      {"the encoder failed", kEncoderFailureError},
      {"the job's end", kEncoderFailureMain},
      {"a module report", kModuleStatusWarning},
      {"no supported printer", 0x00450002},
      {"the busy interface", 0x00570003},
      {"no contact card", 0x45008006},
      {"no contactless card", 0x45008007},
      {"the fan", 0x45008008},
      {"the external box", 0x45008009},
      {"the FPGA", 0x4500800A},
      {"the sub CPU", 0x4500800B},
      {"the RFID module", 0x4500A001},
  };
  const std::u16string file = StatusTextFile();
  for (const Code& c : codes) {
    SCOPED_TRACE(c.what);
    WCHAR text[260] = {};
    const DWORD length =
        GetPrivateProfileStringW(u"English", KeyOf(c.code).c_str(), u"", text, 260, file.c_str());
    EXPECT_GT(length, 0u) << "no text for " << std::string(KeyOf(c.code).begin(),
                                                          KeyOf(c.code).end());
    EXPECT_LT(length, 259u) << "the text is cut";
  }
}

// A key written otherwise than "%X" of its code (leading zeros, a prefix, lower case) is
// never found.
TEST(StatusTexts, EveryKeyIsOneTheReadersLookUp) {
  const winplat::testing::ScopedMachine machine;
  std::string error;
  ASSERT_TRUE(v820::InstallStatusTexts(machine.Root(), error)) << error;
  std::ifstream in(machine.Root() / "c/Windows/System32" / v820::Utf8(kStatusTextFile));
  ASSERT_TRUE(in);
  bool english = false;
  int keys = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      english = line == "[English]";
      continue;
    }
    if (!english) continue;
    const std::string key = line.substr(0, line.find('='));
    char* end = nullptr;
    const unsigned long code = std::strtoul(key.c_str(), &end, 16);
    EXPECT_TRUE(*end == '\0' && line.find('=') != std::string::npos) << line;
    EXPECT_EQ(KeyOf(static_cast<DWORD>(code)), std::u16string(key.begin(), key.end())) << line;
    ++keys;
  }
  EXPECT_GT(keys, 0);
}

ino_t Inode(const std::filesystem::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The files a rename left beside the package's files in a folder.
size_t NewFilesIn(const std::filesystem::path& folder) {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    count += entry.path().filename().string().starts_with(".");
  return count;
}

// The package's files go in beside what lies there: a program running from a file, or a
// library mapped from it, keeps its bytes; a failure names the file on the machine.
TEST(PackageFiles, AreNeverWrittenOverWhereTheyLie) {
  namespace fs = std::filesystem;
  const winplat::testing::ScopedMachine machine;
  const fs::path folder = machine.Root() / "c/Windows/System32";
  const fs::path monitor = folder / "TLV820SM.exe";
  std::string error;
  ASSERT_TRUE(v820::InstallForPrinting(machine.Root(), error)) << error;
  const ino_t installed = Inode(monitor);
  ASSERT_TRUE(v820::InstallForPrinting(machine.Root(), error)) << error;
  EXPECT_EQ(Inode(monitor), installed) << "the same bytes were put in again";

  // Other bytes there, held open as a running program holds its file.
  std::ofstream(folder / "older") << "an older monitor";
  fs::rename(folder / "older", monitor);
  std::ifstream held(monitor, std::ios::binary);
  ASSERT_TRUE(v820::InstallForPrinting(machine.Root(), error)) << error;
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(held), {}), "an older monitor");
  const fs::path built = fs::read_symlink("/proc/self/exe").parent_path() / "TLV820SM.exe";
  EXPECT_EQ(fs::file_size(monitor), fs::file_size(built));
  EXPECT_NE(fs::status(monitor).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(NewFilesIn(folder), 0u);

  fs::remove(monitor);
  fs::create_directories(monitor / "inside");
  EXPECT_FALSE(v820::InstallForPrinting(machine.Root(), error));
  EXPECT_EQ(error.rfind("cannot install " + monitor.string() + ": ", 0), 0u) << error;
  EXPECT_EQ(NewFilesIn(folder), 0u);
}

// Another server on the printer's address: the command names the address and the way out.
TEST(CardPrint, AnAddressInUseIsNamedWithAnotherToChoose) {
  const std::string address = winplat::testing::FreeLoopbackAddress();
  v820sim::PrinterConfig config;
  config.address = address;
  v820sim::Printer first(config);
  ASSERT_TRUE(first.Start());
  const winplat::testing::ScopedMachine machine;
  const v820::CardResult result = v820::PrintCard(
      {.root = machine.Root(), .out = machine.Root() / "cards", .address = address,
       .link = v820::Link::Usb},
      SampleCard());
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("cannot serve on " + address), std::string::npos) << result.error;
  EXPECT_NE(result.error.find("--address"), std::string::npos) << result.error;
}

// The card printed, but its pictures cannot be written where they go: the program's own
// failure, not the printer's.
TEST(CardPrint, PicturesThatCannotBeWrittenAreNotBlamedOnThePrinter) {
  const winplat::testing::ScopedMachine machine;
  const std::filesystem::path file = machine.Root() / "file";
  std::ofstream(file) << "text";
  const v820::CardResult result =
      v820::PrintCard({.root = machine.Root(),
                       .out = file,
                       .address = winplat::testing::FreeLoopbackAddress(),
                       .link = v820::Link::Usb},
                      SampleCard());
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error.rfind("the card was printed, but its pictures were not saved: cannot "
                               "write " +
                                   file.string(),
                               0),
            0u)
      << result.error;
}

}  // namespace
