// The dialog comparison on templates written here: what counts as the same, what is named.
#include "dialog_compare.h"

#include <gtest/gtest.h>

namespace rescompare {
namespace {

// One control, its class an atom (0x80 up) or a name, in a DLGTEMPLATEEX with a font.
struct Template {
  // The tab stop is bit 0x00010000: the dropped tab stop case passes 0x50000000, which differs
  // from this default in that bit alone.
  uint32_t style = 0x50010000;
  uint16_t atom = 0x80;
  std::u16string className;  // used instead of the atom when not empty
  std::u16string text = u"OK";
};

// Writes the fields in the fixed order of the format, with padding to 4 bytes before the control
// and at the end. Style bit 0x40 (DS_SETFONT) in the header announces the font fields after the
// caption, so the two must stay together.
std::vector<uint8_t> Write(const Template& t) {
  std::vector<uint8_t> out;
  // Low byte first, and u32 sends its low word first: 0x80C80048 becomes 48 00 C8 80.
  auto u16 = [&](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  auto text = [&](const std::u16string& s) {
    for (char16_t c : s) u16(c);
    u16(0);
  };
  u16(1), u16(0xFFFF), u32(0), u32(0), u32(0x80C80048), u16(1);
  u16(0), u16(0), u16(100), u16(50);
  u16(0), u16(0), text(u"Caption");
  u16(8), u16(400), out.push_back(0), out.push_back(1), text(u"MS Shell Dlg");
  while (out.size() % 4) out.push_back(0);
  u32(0), u32(0), u32(t.style), u16(7), u16(7), u16(50), u16(14), u32(1);
  // A leading 0xFFFF says that an atom follows; otherwise the class is a zero-terminated string.
  if (t.className.empty()) {
    u16(0xFFFF), u16(t.atom);
  } else {
    text(t.className);
  }
  text(t.text);
  u16(0);
  while (out.size() % 4) out.push_back(0);
  return out;
}

struct Case {
  const char* what;
  Template a, b;
  std::vector<std::string> differences;
  // Expected when both templates mean the same class but write it differently. It is independent
  // of the differences: the dropped tab stop case expects both.
  bool classSpelling;
};

TEST(DialogCompare, AtomsAndNamesOfPredefinedClassesAreTheSameAndOtherFieldsAreNamed) {
  const Case cases[] = {
      {"identical", {}, {}, {}, false},
      {"atom and name", {}, {.className = u"Button"}, {}, true},
      {"name in another case", {.atom = 0x82}, {.className = u"STATIC"}, {}, true},
      {"another predefined class",
       {},
       {.className = u"Edit"},
       {"control 0 (id 1): class #128 and #129"},
       false},
      {"a class that is no atom",
       {.className = u"SysListView32"},
       {.className = u"Button"},
       {"control 0 (id 1): class \"SYSLISTVIEW32\" and #128"},
       false},
      {"a class name in another case",
       {.className = u"SysListView32"},
       {.className = u"SYSLISTVIEW32"},
       {},
       true},
      {"a dropped tab stop",
       {},
       {.style = 0x50000000, .className = u"Button"},
       {"control 0 (id 1): style 0x50010000 and 0x50000000"},
       true},
      {"another text",
       {},
       {.text = u"Cancel"},
       {"control 0 (id 1): text \"OK\" and \"Cancel\""},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = CompareDialogs(Write(c.a), Write(c.b));
    // Must be an ASSERT, because the next lines dereference the result.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->differences, c.differences);
    EXPECT_EQ(result->classSpelling, c.classSpelling);
  }
}

TEST(DialogCompare, WhatIsNoWholeTemplateIsLeftToTheBytes) {
  std::vector<uint8_t> whole = Write({});
  // The last 8 bytes are "OK" with its terminator (6) and the extra data count (2), so the control
  // ends after its class.
  std::vector<uint8_t> cut(whole.begin(), whole.end() - 8);
  std::vector<uint8_t> longer = whole;
  longer.insert(longer.end(), 4, 0);
  std::vector<uint8_t> old = whole;
  old[2] = 0;  // no 0xFFFF signature: a DLGTEMPLATE
  EXPECT_FALSE(CompareDialogs(whole, cut).has_value());
  EXPECT_FALSE(CompareDialogs(longer, whole).has_value());
  EXPECT_FALSE(CompareDialogs(old, whole).has_value());
}

}  // namespace
}  // namespace rescompare
