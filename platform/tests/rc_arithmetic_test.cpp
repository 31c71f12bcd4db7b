// rc's expressions beyond signed 64 bits and files it cannot read: errors with the file and
// line, exit 1, like its other errors; results within 64 bits stay accepted.
#include "rc_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using rc_test::Compile;
using rc_test::Result;

TEST(RcArithmetic, OverflowDivisionByZeroAndUnreadableFilesAreErrorsWithTheirPlace) {
  const struct {
    const char* what;
    const char* script;
    const char* message;
  } cases[] = {
      {"the most negative value by -1",
       "1 VERSIONINFO\nFILEVERSION (0-2147483648)*2147483648*2/-1,0,0,0\nBEGIN\nEND\n",
       "bad.rc:2: arithmetic overflow"},
      {"a product", "1 DAT\nBEGIN\n  65536*65536*65536*65536\nEND\n",
       "bad.rc:3: arithmetic overflow"},
      {"a sum", "1 DAT BEGIN 65536*65536*65536*16384 + 65536*65536*65536*16384 END\n",
       "bad.rc:1: arithmetic overflow"},
      {"a difference", "1 DAT BEGIN 0 - 65536*65536*65536*16384 - 65536*65536*65536*16384 - 1 END\n",
       "bad.rc:1: arithmetic overflow"},
      {"a negation", "1 DAT BEGIN -((0 - 65536*65536*65536*16384) * 2) END\n",
       "bad.rc:1: arithmetic overflow"},
      {"a division by a zero expression", "\n1 DAT BEGIN 7 / (3 - 3) END\n",
       "bad.rc:2: division by zero"},
      {"a number beyond 64 bits", "1 DAT BEGIN 99999999999999999999 END\n",
       "bad.rc:1: number too large: 99999999999999999999"},
      {"a folder for a file", "\n\n1 RCDATA \".\"\n", "bad.rc:3: cannot open file '.': it is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Result result = Compile(c.script);
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
}

TEST(RcArithmetic, ResultsWithinSixtyFourBitsAreAccepted) {
  // Steps up to the most negative value, and back to a word.
  const Result result = Compile(
      "1 DAT BEGIN (0-2147483648)*2147483648*2 / 65536 / 65536 / 65536 / -1 END\n"
      "2 DAT BEGIN 65536*65536*65536*32767 / (65536*65536*65536) END\n");
  EXPECT_EQ(result.status, 0) << result.output;
}

}  // namespace
