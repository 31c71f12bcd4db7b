#include "status_message.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusNumber, ConvertsAsThirtyTwoBitWcstoulInBaseZero) {
  struct Case {
    std::u16string_view field;
    DWORD value;
  } cases[] = {
      {u"16", 16},
      {u"0x10", 16},
      {u"0X1f", 31},
      {u"010", 8},
      {u"08", 0},  // octal stops at 8
      {u"0", 0},
      {u"", 0},
      {u"abc", 0},
      {u"0x", 0},
      {u"  \t42", 42},
      {u"+7", 7},
      {u"12ab", 12},
      {u"4294967295", 0xFFFFFFFF},
      {u"4294967296", 0xFFFFFFFF},
      {u"99999999999999999999999", 0xFFFFFFFF},
      {u"0x100000000", 0xFFFFFFFF},
      {u"-1", 0xFFFFFFFF},
      {u"-16", 0xFFFFFFF0},
      {u"-4294967296", 0xFFFFFFFF},
      {u"0x45000000", 0x45000000},
      {u"- 1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field.begin(), c.field.end()));
    EXPECT_EQ(StatusNumber(c.field), c.value);
  }
}

TEST(StatusPipeName, ComesFromTheProgramFileName) {
  struct Case {
    std::u16string path;
    std::u16string name;
  } cases[] = {
      {u"C:\\Windows\\System32\\TLV820SM.exe", u"\\\\.\\pipe\\TLV820namedpipe"},
      {u"C:\\Windows\\System32\\tlv820sm.exe", u"\\\\.\\pipe\\TLV820namedpipe"},
      {u"TLV820SM.exe", u"\\\\.\\pipe\\TLV820namedpipe"},
      {u"C:\\a\\SM.exe", u"\\\\.\\pipe\\namedpipe"},
      {u"C:\\a\\M.exe", u"\\\\.\\pipe\\namedpipe"},
      {u"C:\\a\\", u"\\\\.\\pipe\\namedpipe"},
      {u"C:\\a\\" + std::u16string(60, u'x') + u"SM.exe",
       u"\\\\.\\pipe\\" + std::u16string(49, u'X') + u"namedpipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    EXPECT_EQ(StatusPipeNameForProgram(c.path), c.name);
  }
}

}  // namespace
