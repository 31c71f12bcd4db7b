/*
 * Checks that text functions follow Windows' rules where these differ from the host's C library,
 * above all in 16-bit wide characters. Formatting runs through a table of cases, each with its own
 * call; the rest compares results of bounded copies, code page conversions, string comparison and
 * number parsing directly. Much of it concerns boundaries: whether a count includes the
 * terminator, and what a buffer holds after a call that did not fit.
 */
#include <windows.h>
#include <strsafe.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// `run` is a function and not a format with arguments, because each row passes different argument
// types through a variable argument list.
struct FormatCase {
  const char* name;
  std::u16string expected;
  int (*run)(WCHAR* out);
};

// In the "%#.4x" row the precision pads to four digits and the prefix comes on top: 0xab gives
// 0x00ab, while 0 gives 0000 without a prefix.
const FormatCase kFormatCases[] = {
    {"%s is wide in a wide format", u"[printer V820]",
     [](WCHAR* o) { return wsprintfW(o, TEXT("[%s]"), TEXT("printer V820")); }},
    {"%S and %hs are narrow", u"ab/cd", [](WCHAR* o) { return wsprintfW(o, TEXT("%S/%hs"), "ab", "cd"); }},
    {"%ls is wide", u"x\u76f4y", [](WCHAR* o) { return wsprintfW(o, TEXT("x%lsy"), TEXT("\u76f4")); }},
    {"narrow text is UTF-8", u"\u00e9", [](WCHAR* o) { return wsprintfW(o, TEXT("%S"), "\xC3\xA9"); }},
    {"%08x pads with zeros", u"0000abcd", [](WCHAR* o) { return wsprintfW(o, TEXT("%08x"), 0xabcdu); }},
    {"%#x prefixes only a value not 0", u"0x00ab 0000",
     [](WCHAR* o) { return wsprintfW(o, TEXT("%#.4x %#.4x"), 0xabu, 0u); }},
    {"%ld takes a 32-bit LONG", u"-5 7",
     [](WCHAR* o) { return wsprintfW(o, TEXT("%ld %lu"), LONG{-5}, DWORD{7}); }},
    {"%I64d takes 64 bits", u"-1099511627776",
     [](WCHAR* o) { return wsprintfW(o, TEXT("%I64d"), INT64{-1099511627776}); }},
    {"%c is a wide character", u"<\u00e9>", [](WCHAR* o) { return wsprintfW(o, TEXT("<%c>"), WCHAR{0xe9}); }},
    {"width and left alignment", u"ab   |  7",
     [](WCHAR* o) { return wsprintfW(o, TEXT("%-5s|%3d"), TEXT("ab"), 7); }},
    {"precision cuts a string", u"abc", [](WCHAR* o) { return wsprintfW(o, TEXT("%.3s"), TEXT("abcdef")); }},
    {"a null string prints (null)", u"(null)",
     [](WCHAR* o) { return wsprintfW(o, TEXT("%s"), static_cast<const WCHAR*>(nullptr)); }},
    {"%% and an unknown conversion", u"100% %q", [](WCHAR* o) { return wsprintfW(o, TEXT("100%% %q")); }},
    {"%n is never written through", u"%n", [](WCHAR* o) { return wsprintfW(o, TEXT("%n")); }},
};

TEST(WideFormat, FollowsWindowsMeaningOfConversions) {
  for (const FormatCase& c : kFormatCases) {
    WCHAR out[1100] = {};
    int n = c.run(out);
    EXPECT_EQ(std::u16string(out), c.expected) << c.name;
    // The result counts UTF-16 units without the terminator, which is also what size() gives.
    EXPECT_EQ(n, static_cast<int>(c.expected.size())) << c.name;
  }
}

TEST(WideFormat, NarrowFormatTakesWideArgumentsWithUpperCaseS) {
  char out[64];
  // The result counts bytes: the accented letter takes two in UTF-8, so "ab-" plus 2 plus "-z"
  // makes 7.
  EXPECT_EQ(wsprintfA(out, "%s-%S-%c", "ab", TEXT("\u00e9"), 'z'), 7);
  EXPECT_STREQ(out, "ab-\xC3\xA9-z");
}

TEST(WideFormat, WsprintfStopsAt1024Characters) {
  std::u16string longText(2000, u'x');
  std::u16string out(1100, u'?');
  // The limit of 1024 includes the terminator, so 1023 characters are kept. The target is larger
  // and prefilled with '?', so the NUL at index 1023 was written by the call.
  EXPECT_EQ(wsprintfW(out.data(), TEXT("%s"), longText.c_str()), 1023);
  EXPECT_EQ(out[1023], u'\0');
}

TEST(StrSafe, TruncatesAndReportsInsufficientBuffer) {
  WCHAR out[6];
  EXPECT_EQ(StringCchCopyW(out, 6, TEXT("12345")), S_OK);
  EXPECT_EQ(std::u16string(out), u"12345");
  // Six characters need seven places. The call reports this but still leaves the first five and a
  // terminator in the buffer.
  EXPECT_EQ(StringCchCopyW(out, 6, TEXT("123456")), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(out), u"12345");
  EXPECT_EQ(StringCchCopyW(out, 0, TEXT("1")), STRSAFE_E_INVALID_PARAMETER);

  EXPECT_EQ(StringCchCopyW(out, 6, TEXT("ab")), S_OK);
  // Two characters are already there, so only "cde" fits beside the terminator; the part that fits
  // is kept.
  EXPECT_EQ(StringCchCatW(out, 6, TEXT("cdef")), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(out), u"abcde");

  EXPECT_EQ(StringCchPrintfW(out, 6, TEXT("%s%d"), TEXT("pg"), 1234), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(out), u"pg123");
  EXPECT_EQ(StringCchCopyNW(out, 6, TEXT("abcdef"), 2), S_OK);
  EXPECT_EQ(std::u16string(out), u"ab");

  size_t length = 99;
  EXPECT_EQ(StringCchLengthW(TEXT("abc"), 4, &length), S_OK);
  EXPECT_EQ(length, 3u);
  // The maximum counts the terminator: with 3 the NUL after "abc" lies outside the range looked
  // at, so the string counts as unterminated.
  EXPECT_EQ(StringCchLengthW(TEXT("abc"), 3, &length), STRSAFE_E_INVALID_PARAMETER);
}

TEST(CodePages, ConvertLikeWindows) {
  WCHAR wide[16];
  // -1 counts the terminator; a zero-sized buffer asks for the length.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xE7\x9B\xB4x", -1, nullptr, 0), 3);
  // The three bytes E7 9B B4 form one character, so the result is two characters and the
  // terminator. It also shows that CP_ACP means UTF-8 here.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xE7\x9B\xB4x", -1, wide, 16), 3);
  EXPECT_EQ(std::u16string(wide), u"\u76f4x");
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcdef", -1, wide, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, wide, 16), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  // With an explicit length of 2 no terminator is converted or counted. Byte 80 is the euro sign
  // in code page 1252, unlike in Latin-1.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "\x80\xE9", 2, wide, 16), 2);
  EXPECT_EQ(wide[0], u'\u20ac');
  EXPECT_EQ(wide[1], u'\u00e9');

  char narrow[16];
  BOOL usedDefault = TRUE;
  // `usedDefault` starts as TRUE, so finding it FALSE proves that the call writes it. The result
  // is 3 UTF-8 bytes and the terminator.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, TEXT("\u76f4"), -1, narrow, 16, nullptr, &usedDefault), 4);
  EXPECT_STREQ(narrow, "\xE7\x9B\xB4");
  EXPECT_FALSE(usedDefault);
  // Code page 1252 has no such character, so the given "#" takes its place and the flag is set.
  EXPECT_EQ(WideCharToMultiByte(1252, 0, TEXT("a\u76f4"), 2, narrow, 16, "#", &usedDefault), 2);
  EXPECT_EQ(std::string(narrow, 2), "a#");
  EXPECT_TRUE(usedDefault);
}

TEST(Compare, LocaleOrderAndCaseFolding) {
  // `cmp` is expected from lstrcmpW and `cmpi` from lstrcmpiW. The order is a locale's and not
  // that of the code units: "a" comes before "B", and lower case before upper case when nothing
  // else differs.
  struct Case {
    const WCHAR* a;
    const WCHAR* b;
    int cmp;
    int cmpi;
  } cases[] = {
      {TEXT("abc"), TEXT("abc"), 0, 0},
      {TEXT("a"), TEXT("B"), -1, -1},
      {TEXT("abc"), TEXT("ABC"), -1, 0},
      {TEXT("ab"), TEXT("abc"), -1, -1},
      {TEXT("\u00e9"), TEXT("\u00c9"), -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lstrcmpW(c.a, c.b), c.cmp);
    EXPECT_EQ(lstrcmpW(c.b, c.a), -c.cmp);
    EXPECT_EQ(lstrcmpiW(c.a, c.b), c.cmpi);
  }
  WCHAR buf[4];
  EXPECT_EQ(std::u16string(lstrcpynW(buf, TEXT("abcdef"), 4)), u"abc");
}

TEST(WideCrt, BoundedCopiesAndNumbers) {
  WCHAR buf[4];
  EXPECT_EQ(wcscpy_s(buf, TEXT("abc")), 0);
  // Unlike the StringCch functions, this copy keeps no part of a text that does not fit: it
  // empties the buffer.
  EXPECT_EQ(wcscpy_s(buf, TEXT("abcd")), ERANGE);
  EXPECT_EQ(buf[0], u'\0');
  // _TRUNCATE asks for the part that fits, and the distinct result tells a cut copy from a
  // complete one.
  EXPECT_EQ(wcsncpy_s(buf, 4, TEXT("abcdef"), _TRUNCATE), STRUNCATE);
  EXPECT_EQ(std::u16string(buf), u"abc");
  EXPECT_EQ(_wtoi(TEXT("-42x")), -42);
  EXPECT_EQ(_wtoi(TEXT("\u76f4")), 0);
  EXPECT_EQ(swprintf_s(buf, TEXT("%d"), 12345), -1);
  EXPECT_EQ(_wcsicmp(TEXT("Port"), TEXT("PORT")), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(wcsstr(TEXT("USB001"), TEXT("001"))),
               reinterpret_cast<const char*>(TEXT("001")));
}

}  // namespace
