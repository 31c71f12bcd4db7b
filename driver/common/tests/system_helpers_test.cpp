/*
 * Exercises free helper functions for paths, text conversion, system version, processor and
 * printer information on a simulated machine that the fixture sets up for each test. Table-driven
 * tests feed literal inputs and compare results, including buffers the helpers edit or fill in
 * place. The printer test goes further: it adds a simulated printer, reads it through an open
 * handle, then provokes a failure and reads the log file that the failure leaves.
 */
#include "system_helpers.h"
#include "unique_printer.h"

#include "winplat_testing/machine.h"
#include "winplat_testing/spooler.h"
#include "winplat_testing/system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <wide_string.h>

namespace {

class SystemHelpers : public ::testing::Test {
 protected:
  winplat::testing::ScopedMachine machine_;
};

TEST_F(SystemHelpers, CutPathToFolderKeepsTheLastSeparator) {
  struct Case {
    WideString path;
    WideString folder;
  } cases[] = {
      {TEXT("Z:\\drivers\\TLV820FM.dll"), TEXT("Z:\\drivers\\")},
      {TEXT("C:/dir/file"), TEXT("C:/dir/")},
      {TEXT("C:\\dir\\"), TEXT("C:\\dir\\")},
      {TEXT("file.dll"), TEXT("")},
      {TEXT(""), TEXT("")},
  };
  // The cases are not const because the helper shortens the path inside the string's own buffer.
  for (Case& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    CutPathToFolder(c.path.data());
    // Rebuilding the text from c_str() stops at the NUL that was written in place; the string
    // object itself still has its old length.
    EXPECT_EQ(WideString(c.path.c_str()), c.folder);
  }
}

TEST_F(SystemHelpers, WideToNarrowStopsAtWholeCharactersWithinTheCapacity) {
  struct Case {
    const WCHAR* wide;
    int capacity;
    std::string narrow;
  } cases[] = {
      {TEXT("C:\\Users"), 260, "C:\\Users"},
      {TEXT("abc"), 3, "ab"},
      {TEXT("a\u00e9"), 3, "a"},    // é takes two bytes
      {TEXT("\U0001F600"), 4, ""},  // one character of four bytes
      {TEXT("\U0001F600x"), 5, "\xF0\x9F\x98\x80"},
      {TEXT("abc"), 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    char buffer[300];
    // The filler shows up a write at index capacity. The largest capacity is 260, so that index
    // stays inside the 300 bytes. For capacity 3, the two-byte é after "a" would need four bytes
    // with the NUL, so only "a" is expected.
    std::fill(std::begin(buffer), std::end(buffer), '#');
    EXPECT_EQ(WideToNarrow(buffer, c.wide, c.capacity), 1);
    EXPECT_EQ(std::string(buffer), c.narrow);
    EXPECT_EQ(buffer[c.capacity], '#') << "wrote past the capacity";
  }
}

TEST_F(SystemHelpers, WindowsVersionClassFollowsTheMajorAndMinorVersion) {
  struct Case {
    DWORD major;
    DWORD minor;
    int versionClass;
  } cases[] = {
      {5, 1, 0}, {6, 0, 1}, {6, 1, 2}, {6, 3, 2}, {10, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.major * 10 + c.minor);
    winplat::testing::SetWindowsVersion(c.major, c.minor, TEXT("1"));
    EXPECT_EQ(GetWindowsVersionClass(), c.versionClass);
  }
}

TEST_F(SystemHelpers, ProcessorArchitectureOfThisMachine) {
#if defined(__x86_64__)
  EXPECT_EQ(GetProcessorArchitecture(), 1);
#else
  EXPECT_EQ(GetProcessorArchitecture(), 0);
#endif
}

TEST_F(SystemHelpers, PrinterInfoIsOneFreeableBlockOrALoggedFailure) {
  winplat::testing::AddPrinter({.name = TEXT("V820"), .port = TEXT("USB001")});
  UniquePrinterHandle printer;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), printer.Put(), nullptr));
  PRINTER_INFO_2W* info = GetPrinterInfo2(printer.Get());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(WideString(info->pPrinterName), TEXT("V820"));
  EXPECT_EQ(WideString(info->pPortName), TEXT("USB001"));
  // The names are compared before this call because they lie in the same block.
  std::free(info);
  printer.Reset();

  std::filesystem::path folder = machine_.Root() / "c/Users/Public/TELVORINE/Config";
  std::filesystem::create_directories(folder);
  EXPECT_EQ(GetPrinterInfo2(nullptr), nullptr);
  std::ifstream log(folder / "log.txt", std::ios::binary);
  std::string record(std::istreambuf_iterator<char>(log), {});
  // The explicit length of 51 keeps the final NUL in the expected record; without it the string
  // would end at 50 characters.
  EXPECT_EQ(record, std::string("Registry_GetHL fail, level:2, error code is 6\n\r\n\r\n\0", 51));
}

}  // namespace
