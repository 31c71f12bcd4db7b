// How a Windows command line is read (program name, WinMain's arguments, argv) and made from
// arguments.
#include "process/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace winplat::process {
namespace {

// Tables of command lines go through the parsing functions and are compared with the parts
// expected; no process is started. The first test cuts a line into the program and the untouched
// rest, and the second splits it into single arguments and joins them again.
TEST(CommandLine, ProgramAndWinMainArgumentsAsTheStartupCodeReadsThem) {
  struct Case {
    std::u16string line, program, arguments;
  } cases[] = {
      {u"\"C:\\a b\\x.exe\" V820", u"C:\\a b\\x.exe", u"V820"},
      {u"\"C:\\a b\\x.exe\"V820", u"C:\\a b\\x.exe", u"V820"},
      {u"x.exe \t  a  \"b c\"  ", u"x.exe", u"a  \"b c\"  "},
      {u"x.exe", u"x.exe", u""},
      {u"\"C:\\open", u"C:\\open", u""},
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgramToken(c.line), c.program);
    EXPECT_EQ(ArgumentsAfterProgram(c.line), c.arguments);
  }
}

TEST(CommandLine, ArgumentsSplitAndJoinWithWindowsQuoting) {
  struct Case {
    std::u16string line;
    std::vector<std::u16string> arguments;
  } cases[] = {
      {u"p a b", {u"p", u"a", u"b"}},
      {u"\"C:\\x y\\p.exe\" \"a b\" c", {u"C:\\x y\\p.exe", u"a b", u"c"}},
      {u"p a\\\\b \"c\\\\\" \\\"d", {u"p", u"a\\\\b", u"c\\", u"\"d"}},
      {u"p \"a\"\"b\" \"\"", {u"p", u"a\"b", u""}},
      {u"p a\"b c\"d", {u"p", u"ab cd"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitArguments(c.line), c.arguments);
    // Joining need not restore the original line, only its meaning: a"b c"d is split to ab cd,
    // joined as "ab cd" and split to the same again.
    EXPECT_EQ(SplitArguments(JoinArguments(c.arguments)), c.arguments);
  }
  EXPECT_EQ(JoinArguments({u"C:\\a b\\p.exe", u"x", u"y z", u"q\"", u"e\\"}),
            u"\"C:\\a b\\p.exe\" x \"y z\" \"q\\\"\" e\\");
}

}  // namespace
}  // namespace winplat::process
