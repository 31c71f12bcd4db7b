/*
 * Table-driven checks of two pure conversions: a report's text field to a 32-bit number, and the
 * monitor's program path to the name of its pipe. Each row is passed straight to the function,
 * with no monitor or pipe running. The last test ties the derived name to the constant the senders
 * open.
 */
#include "status_message.h"

#include <gtest/gtest.h>

#include "status_monitor_services.h"
#include <wide_string.h>

namespace {

// A number too large for 32 bits gives 0xFFFFFFFF, and text without leading digits gives 0. The
// minus sign is applied after that limit: "-16" wraps to 0xFFFFFFF0, but "-4294967296" has already
// overflowed and stays 0xFFFFFFFF.
TEST(StatusNumber, ConvertsAsThirtyTwoBitWcstoulInBaseZero) {
  struct Case {
    WideStringView field;
    DWORD value;
  } cases[] = {
      {TEXT("16"), 16},
      {TEXT("0x10"), 16},
      {TEXT("0X1f"), 31},
      {TEXT("010"), 8},
      {TEXT("08"), 0},  // octal stops at 8
      {TEXT("0"), 0},
      {TEXT(""), 0},
      {TEXT("abc"), 0},
      {TEXT("0x"), 0},
      {TEXT("  \t42"), 42},
      {TEXT("+7"), 7},
      {TEXT("12ab"), 12},
      {TEXT("4294967295"), 0xFFFFFFFF},
      {TEXT("4294967296"), 0xFFFFFFFF},
      {TEXT("99999999999999999999999"), 0xFFFFFFFF},
      {TEXT("0x100000000"), 0xFFFFFFFF},
      {TEXT("-1"), 0xFFFFFFFF},
      {TEXT("-16"), 0xFFFFFFF0},
      {TEXT("-4294967296"), 0xFFFFFFFF},
      {TEXT("0x45000000"), 0x45000000},
      {TEXT("- 1"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field.begin(), c.field.end()));
    EXPECT_EQ(StatusNumber(c.field), c.value);
  }
}

// The last six characters, "SM.exe" in any case, are cut from the file name and the rest is
// upper-cased. A name of six characters or fewer leaves nothing before "namedpipe", and a longer
// rest is cut to 49 characters.
TEST(StatusPipeName, ComesFromTheProgramFileName) {
  struct Case {
    WideString path;
    WideString name;
  } cases[] = {
      {TEXT("C:\\Windows\\System32\\TLV820SM.exe"), TEXT("\\\\.\\pipe\\TLV820namedpipe")},
      {TEXT("C:\\Windows\\System32\\tlv820sm.exe"), TEXT("\\\\.\\pipe\\TLV820namedpipe")},
      {TEXT("TLV820SM.exe"), TEXT("\\\\.\\pipe\\TLV820namedpipe")},
      {TEXT("C:\\a\\SM.exe"), TEXT("\\\\.\\pipe\\namedpipe")},
      {TEXT("C:\\a\\M.exe"), TEXT("\\\\.\\pipe\\namedpipe")},
      {TEXT("C:\\a\\"), TEXT("\\\\.\\pipe\\namedpipe")},
      {TEXT("C:\\a\\") + WideString(60, TEXT('x')) + TEXT("SM.exe"),
       TEXT("\\\\.\\pipe\\") + WideString(49, TEXT('X')) + TEXT("namedpipe")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    EXPECT_EQ(StatusPipeNameForProgram(c.path), c.name);
  }
}

// The senders open the contract's pipe: the installed program serves that one.
TEST(StatusPipeName, TheInstalledProgramServesTheSendersPipe) {
  EXPECT_EQ(StatusPipeNameForProgram(WideString(TEXT("C:\\Windows\\System32\\")) +
                                     kStatusMonitorProgram),
            kStatusPipeName);
}

}  // namespace
