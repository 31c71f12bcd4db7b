// Faulty scripts: rc fails with the file and line of the fault and says what is wrong.
#include "rc_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <iterator>
#include <string>
#include <vector>

namespace {

using rc_test::Compile;
using rc_test::Result;

TEST(RcErrors, BadScriptsFailWithFileAndLine) {
  const struct {
    // A script that names "bad.rc" as its picture refers to itself: the file opens, so the failure
    // must come from its contents. In the `#define X (1 +` script the open expression takes END as
    // its next operand, which is why the message speaks of an unknown name.
    const char* script;
    const char* message;
  } cases[] = {
      {"1 DIALOGEX 0, 0, 10, 10\nSTYLE WS_POPUP | WS_BOGUS\nBEGIN\nEND\n",
       "bad.rc:2: unknown name 'WS_BOGUS'"},
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 1, 0, 0, 10\nEND\n",
       "bad.rc:3: expected ',' after width"},
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  SLIDER 1, 0, 0, 10, 10\nEND\n",
       "bad.rc:3: unknown control statement 'SLIDER'"},
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"a\", 1, 0, 0, 10, 10\n",
       "bad.rc:4: DIALOGEX without END"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\nEND\n", "bad.rc:1: DIALOG resources are not supported"},
      {"1 DIALOGEX 0, 0, 10, 10\nSTYLE DS_SETFONT\nBEGIN\nEND\n",
       "bad.rc:1: DS_SETFONT without a FONT statement"},
      {"1 DIALOGEX 0, 0, 10, 40000\nBEGIN\nEND\n", "bad.rc:1: height out of range"},
      {"STRINGTABLE\nBEGIN\n  1 \"a\"\n  1 \"b\"\nEND\n",
       "bad.rc:4: string id 1 defined twice (first at line 3)"},
      {"STRINGTABLE\nBEGIN\n  1 \"open\nEND\n", "bad.rc:3: string not closed"},
      {"STRINGTABLE\nBEGIN\n  70000 \"a\"\nEND\n", "bad.rc:3: string id 70000 out of range"},
      {"\n\n2 BITMAP \"missing.bmp\"\n", "bad.rc:3: cannot open file 'missing.bmp'"},
      {"1 ICON \"bad.rc\"\n", "bad.rc:1: not an icon file"},
      {"1 BITMAP \"bad.rc\"\n", "bad.rc:1: not a bitmap file"},
      {"1 RCDATA\nBEGIN\n 1, 2\n", "bad.rc:4: data block without END"},
      {"1 DAT \"a\"\n1 DAT \"b\"\n", "bad.rc:1: cannot open file 'a'"},
      {"0 DAT BEGIN 1 END\n", "bad.rc:1: resource name 0 out of range"},
      {"1 PNG BEGIN 1 END\n1 PNG BEGIN 2 END\n", "bad.rc:2: resource defined twice: 1"},
      {"1 VERSIONINFO\nBEGIN\n  VALUE \"a\", \"x\", 1\nEND\n",
       "bad.rc:3: a VALUE holds either text or numbers"},
      {"#define X (1 +\n1 DAT BEGIN X END\n", "bad.rc:2: unknown name 'END'"},
      {"1 DAT BEGIN 1 / 0 END\n", "bad.rc:1: division by zero"},
      {"#include \"absent.h\"\n", "the preprocessor failed"},
  };
  // Each compiler run waits for its own processes: the runs go side by side.
  std::vector<std::future<Result>> results;
  // `std::launch::async` forces a thread for each script; the default policy could defer the runs
  // to `get()` and do them one by one.
  for (const auto& c : cases)
    results.push_back(std::async(std::launch::async, Compile, std::string(c.script)));
  // The futures were pushed in table order, so index i pairs a result with its own script
  // whichever run finishes first.
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].script);
    const Result result = results[i].get();
    EXPECT_EQ(result.status, 1);
    // A substring is enough, as the output may hold more text around the message.
    EXPECT_NE(result.output.find(cases[i].message), std::string::npos) << result.output;
  }
}

}  // namespace
