/*
 * Checks the conversions between UTF-8 and UTF-16: well-formed text must survive the round trip,
 * and ill-formed input must turn into U+FFFD instead of being dropped or failing.
 */
#include "core/text.h"

#include <gtest/gtest.h>

namespace winplat {
namespace {

TEST(Utf, RoundTripsEveryPlane) {
  const std::u16string text = u"A\u00e9\u76f4\u7ebf\U0001F600z";
  EXPECT_EQ(ToUtf16(ToUtf8(text)), text);
  EXPECT_EQ(ToUtf8(text), "A\xC3\xA9\xE7\x9B\xB4\xE7\xBA\xBF\xF0\x9F\x98\x80z");
}

TEST(Utf, IllFormedInputBecomesReplacementCharacters) {
  // The number of replacements matters too. In these cases each bad byte gives its own U+FFFD: the
  // cut-off E7 9B gives two, the surrogate ED A0 80 three.
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"lone continuation", "a\x80" "b", u"a\uFFFDb"},
      {"truncated at end", "a\xE7\x9B", u"a\uFFFD\uFFFD"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf16(c.utf8), c.utf16) << c.name;
  EXPECT_EQ(ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace winplat
