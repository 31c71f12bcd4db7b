/*
 * Checks how the texts of an item list, shown or typed, become bytes of a ParameterModel again.
 * The number and address parsers are tried on their own first, then single items through a
 * fixture, then whole row lists. The fixture keeps one model, one set of lines and one list of
 * messages, and the calls in a test share them, so later expectations can depend on earlier takes.
 * A refused text returns 0 and adds a message; a text that is merely ignored returns 1 and adds
 * none. Some tests first produce the text with ShowItemValue, to prove that showing and taking
 * back agree.
 */
#include "item_value_take.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "item_catalogue.h"
#include "item_value_show.h"
#include <wide_string.h>

namespace {

// Returns a copy, so a result taken before a call stays a snapshot of the old bytes. The range
// offset to offset + count must lie inside the group's block.
std::vector<uint8_t> Bytes(const ParameterModel& model, uint16_t group, int offset, int count) {
  const ParameterGroupBlock& block = model.Group(group);
  return {block.begin() + offset, block.begin() + offset + count};
}

class ItemTakeTest : public ::testing::Test {
 protected:
  void SetUp() override { texts.Build(); }

  // Takes back one item from a one-line list holding `text`.
  int Take(int64_t textId, const WideString& text, int64_t attribute = EditBox) {
    // Replaces the whole list, so the row index 0 passed below is the text under test.
    lines = {text};
    return TakeItemValue(Context(), textId, 0, attribute);
  }
  ItemTakeContext Context() {
    // The callback appends to messages, which nothing clears between calls unless the test does so
    // itself.
    return {model, texts, lines, [this](const WideString& m) { messages.push_back(m); }};
  }

  ItemTextTable texts;
  ParameterModel model;
  std::vector<WideString> lines;
  std::vector<WideString> messages;
};

// The prefix picks the base: a leading 0 means octal and 0x hexadecimal, so "010" is 8. Reading
// stops at the first character that does not fit, which makes "08" 0, since 8 is no octal digit,
// and "12abc" 12. Values beyond 32 bits are clamped to the nearest limit instead of wrapping.
TEST(TypedNumberTest, ReadsAsTheRuntimeWould) {
  struct Case {
    const WCHAR* text;
    int32_t value;
  } cases[] = {
      {TEXT("0"), 0},
      {TEXT("5"), 5},
      {TEXT("010"), 8},
      {TEXT("08"), 0},
      {TEXT("0x10"), 16},
      {TEXT("0X1f"), 31},
      {TEXT("12abc"), 12},
      {TEXT(""), 0},
      {TEXT("abc"), 0},
      {TEXT("  -7"), -7},
      {TEXT("+9"), 9},
      {TEXT("-0x10"), -16},
      {TEXT("0x"), 0},
      {TEXT("2147483647"), INT32_MAX},
      {TEXT("2147483648"), INT32_MAX},
      {TEXT("-2147483648"), INT32_MIN},
      {TEXT("-99999999999"), INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<WCHAR>::length(c.text)));
    EXPECT_EQ(ReadTypedInteger(c.text), c.value);
  }
  EXPECT_DOUBLE_EQ(ReadTypedDecimal(TEXT("5.05")), 5.05);
  // The exponent belongs to the number and the unit after it is ignored.
  EXPECT_DOUBLE_EQ(ReadTypedDecimal(TEXT("-1e-2mm")), -0.01);
  EXPECT_DOUBLE_EQ(ReadTypedDecimal(TEXT("x")), 0.0);
}

// Three dots are required, but a part may be empty and then counts as 0: "..3." gives 0, 0, 3, 0.
// Blanks before a part are skipped, and a fifth part is ignored. A part below 0 or above 255
// refuses the whole text.
TEST(AddressParseTest, DottedAddresses) {
  struct Case {
    const WCHAR* text;
    bool accepted;
    std::vector<int> bytes;
  } cases[] = {
      {TEXT("192.168.0.1"), true, {192, 168, 0, 1}},
      {TEXT("10. 0. 0. 1"), true, {10, 0, 0, 1}},
      {TEXT("1.2.3.4.5"), true, {1, 2, 3, 4}},
      {TEXT("..3."), true, {0, 0, 3, 0}},
      {TEXT("192.168.0.300"), false, {}},
      {TEXT("192.168.1"), false, {}},
      {TEXT("-1.2.3.4"), false, {}},
      {TEXT("1.2.3.-4"), false, {}},
  };
  for (const Case& c : cases) {
    // The 7s are a marker: a refused text must leave all four outputs as they were, with no part
    // already written.
    uint8_t b[4] = {7, 7, 7, 7};
    EXPECT_EQ(ParseDottedAddress(c.text, b[0], b[1], b[2], b[3]), c.accepted ? 1 : 0);
    std::vector<int> got(b, b + 4);
    EXPECT_EQ(got, c.accepted ? c.bytes : std::vector<int>(4, 7));
  }
}

// Parts may have one or two characters; three, as in "001", are refused. The last part is read
// from its first two characters, so "5Efoo" is 0x5E, and "G1" reads as 1. A last part of 00 is
// refused although a first part of 00 is accepted.
TEST(AddressParseTest, MacAddresses) {
  struct Case {
    const WCHAR* text;
    bool accepted;
    std::vector<int> bytes;
  } cases[] = {
      {TEXT("00-1a-2b-3c-4d-5e"), true, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
      {TEXT("0-1-2-3-4-5"), true, {0, 1, 2, 3, 4, 5}},
      {TEXT("G1-1A-2B-3C-4D-5Efoo"), true, {1, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
      {TEXT("001-1A-2B-3C-4D-5E"), false, {}},
      {TEXT("00-1A-2B-3C-4D-00"), false, {}},
      {TEXT("00-1A-2B-3C-4D"), false, {}},
  };
  for (const Case& c : cases) {
    uint8_t b[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_EQ(ParseMacAddress(c.text, b[0], b[1], b[2], b[3], b[4], b[5]), c.accepted ? 1 : 0);
    std::vector<int> got(b, b + 6);
    EXPECT_EQ(got, c.accepted ? c.bytes : std::vector<int>(6, 7));
  }
}

// One typed text and where its bytes must land. The length of stored is also the number of bytes
// compared.
struct TakeCase {
  int64_t textId;
  const WCHAR* text;
  uint16_t group;
  int offset;
  std::vector<uint8_t> stored;  // empty: refused, nothing changes
};

TEST_F(ItemTakeTest, TypedTextsStoreTheirBytesOrAreRefused) {
  // Numbers are stored low byte first and negatives in two's complement: 3472 is 0x0D90, stored as
  // 90 0D, and -10 is F6 in one byte or F6 FF in two. Decimals are stored in hundredths, so 5.05
  // becomes 505, or 0x01F9. "0.29" must be rounded, because 0.29 * 100 falls just below 29 in a
  // double and truncation would store 28. Addresses are stored last part first. Limits need not be
  // one range: item 353 takes 0 and 5 but refuses 4.
  const TakeCase cases[] = {
      {185, TEXT("OFF"), 0x5000, 1, {0}},
      {185, TEXT("ON"), 0x5000, 1, {1}},
      {240, TEXT("Right(Auto)"), 0x4300, 22, {2}},
      {320, TEXT("Static"), 0x4500, 3, {0x80}},
      {353, TEXT("0"), 0x5000, 6, {0, 0}},
      {353, TEXT("5"), 0x5000, 6, {5, 0}},
      {353, TEXT("010"), 0x5000, 6, {8, 0}},
      {353, TEXT("0x10"), 0x5000, 6, {16, 0}},
      {353, TEXT("12abc"), 0x5000, 6, {12, 0}},
      {353, TEXT("4"), 0x5000, 6, {}},
      {353, TEXT("121"), 0x5000, 6, {}},
      {187, TEXT("3"), 0x5000, 3, {}},
      {187, TEXT("120"), 0x5000, 3, {120}},
      {389, TEXT("-10"), 0x5002, 20, {0xF6}},
      {389, TEXT("11"), 0x5002, 20, {}},
      {427, TEXT("60"), 0x4D04, 8, {60, 0}},
      {294, TEXT("2727"), 0x4D01, 10, {}},
      {294, TEXT("3472"), 0x4D01, 10, {0x90, 0x0D}},
      {256, TEXT("16777217"), 0x4D01, 5, {1, 0, 0}},
      {256, TEXT("-1"), 0x4D01, 5, {}},
      {330, TEXT("240"), 0x4501, 15, {240, 0, 0, 0}},
      {304, TEXT("-10"), 0x4D02, 18, {0xF6, 0xFF}},
      {296, TEXT("5.05"), 0x4D02, 2, {0xF9, 0x01}},
      {296, TEXT("-5.05"), 0x4D02, 2, {0x07, 0xFE}},
      {296, TEXT("0.29"), 0x4D02, 2, {29, 0}},
      {296, TEXT("5.06"), 0x4D02, 2, {}},
      {298, TEXT("5.01"), 0x4D02, 6, {}},
      {298, TEXT("nan"), 0x4D02, 6, {}},
      {270, TEXT("-128"), 0x5000, 10, {}},
      {485, TEXT("-128"), 0x5003, 6, {}},
      {497, TEXT("11"), 0x5004, 6, {}},
      {322, TEXT("10. 0. 0. 1"), 0x4500, 5, {1, 0, 0, 10}},
      {328, TEXT("00-1a-2b-3c-4d-5e"), 0x4501, 1, {0x5E, 0x4D, 0x3C, 0x2B, 0x1A, 0x00}},
  };
  for (const TakeCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.textId << " "
                 << std::string(c.text, c.text + std::char_traits<WCHAR>::length(c.text)));
    model = ParameterModel();
    // No expected byte is 0x55, so a byte that was not written cannot pass for a stored one.
    model.Group(c.group).fill(0x55);
    messages.clear();
    const int width = c.stored.empty() ? 1 : static_cast<int>(c.stored.size());
    // The first 32 bytes cover every offset in the table, so a refusal that writes elsewhere in
    // them is noticed too.
    const std::vector<uint8_t> before = Bytes(model, c.group, 0, 32);
    EXPECT_EQ(Take(c.textId, c.text), c.stored.empty() ? 0 : 1);
    if (c.stored.empty()) {
      EXPECT_EQ(Bytes(model, c.group, 0, 32), before);
      ASSERT_EQ(messages.size(), 1u);
    } else {
      EXPECT_EQ(Bytes(model, c.group, c.offset, width), c.stored);
      EXPECT_TRUE(messages.empty());
    }
  }
}

TEST_F(ItemTakeTest, RefusalMessagesNameTheItem) {
  EXPECT_EQ(Take(353, TEXT("121")), 0);
  EXPECT_EQ(Take(322, TEXT("192.168.1")), 0);
  // Both refusals are collected in call order; the count is asserted first because the lines below
  // index the list.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], TEXT("Param \"Sleep Mode\" out of the range. Input again please!"));
  EXPECT_EQ(messages[1],
            TEXT("Param \"") + texts.Text(322) +
                TEXT("\" : invalid input value or wrong format. Input again please!"));
}

TEST_F(ItemTakeTest, OptionsMirrorsAndSpecialTexts) {
  // An option text that matches nothing, or matches only in another case, keeps the value.
  model.Group(0x5000)[1] = 1;
  EXPECT_EQ(Take(185, TEXT("off")), 1);
  EXPECT_EQ(model.Group(0x5000)[1], 1);
  // Bmp Resolution: the shown text changes nothing, its own take-back texts do.
  model.PerformanceRecord[2] = 0;
  EXPECT_EQ(Take(419, TEXT("300x600")), 1);
  EXPECT_EQ(model.PerformanceRecord[2], 0);
  EXPECT_EQ(Take(419, TEXT("300*600")), 1);
  EXPECT_EQ(model.PerformanceRecord[2], 1);
  // "Unknow" names codes 16 to 23: the highest is stored.
  EXPECT_EQ(Take(211, TEXT("Unknow")), 1);
  EXPECT_EQ(model.Group(0x5200)[2], 23);
  // The mirrored values land in both places; the two black balance rows are one value.
  EXPECT_EQ(Take(270, TEXT("-127")), 1);
  // -127 is 0x81 as a byte. It is the lowest value taken here, as -128 is refused in the table
  // above.
  EXPECT_EQ(model.Group(0x5000)[10], 0x81);
  EXPECT_EQ(model.Group(0x5003)[2], 0x81);
  EXPECT_EQ(Take(339, TEXT("12")), 1);
  EXPECT_EQ(model.Group(0x4700)[14], 12);
  EXPECT_EQ(model.Group(0x4701)[5], 12);
  ItemDisplayEntry entry;
  // Item 371 is the other row of the pair: it must show the 12 that was taken through item 339.
  ShowItemValue({model, texts, true}, 371, entry);
  EXPECT_EQ(entry.status, TEXT("12"));
  // A read-only MAC row is not read back.
  model.Group(0x4501).fill(0);
  EXPECT_EQ(Take(328, TEXT("nonsense"), ReadOnly), 1);
  // Covers every take so far in this test, so the unmatched option texts above must not have
  // raised a message either.
  EXPECT_TRUE(messages.empty());
  // Shown-only items change nothing.
  const ParameterModel before = model;
  EXPECT_EQ(Take(105, TEXT("123")), 1);
  EXPECT_EQ(Take(356, TEXT("Connect")), 1);
  EXPECT_EQ(model.groups, before.groups);
  EXPECT_EQ(model.InfoBlock4F00, before.InfoBlock4F00);
}

TEST_F(ItemTakeTest, EveryShownValueReadsBack) {
  // Values shown with "%.2f" and "%d" and the address forms take back to the same bytes.
  for (int count : {-505, -29, 0, 29, 101, 505}) {
    model.Group(0x4D02)[2] = static_cast<uint8_t>(count);
    // The shift keeps the sign: -505 >> 8 is -2, giving 0xFE over a low byte of 0x07.
    model.Group(0x4D02)[3] = static_cast<uint8_t>(count >> 8);
    const std::vector<uint8_t> shownFrom = Bytes(model, 0x4D02, 2, 2);
    ItemDisplayEntry entry;
    ShowItemValue({model, texts, true}, 296, entry);
    // Overwrites the value with one that is not in the list, so the bytes compared below can only
    // come from the take.
    model.Group(0x4D02)[2] = model.Group(0x4D02)[3] = 0x11;
    EXPECT_EQ(Take(296, entry.status), 1) << count;
    EXPECT_EQ(Bytes(model, 0x4D02, 2, 2), shownFrom) << count;
  }
  // Item 328 starts at byte 1 with the last part of the address. That byte must not be 0 here, or
  // the parser would refuse the shown text.
  model.Group(0x4501) = ParameterGroupBlock{0, 1, 2, 3, 0xAB, 0xCD, 0xEF};
  model.Group(0x4500)[5] = 4;
  model.Group(0x4500)[8] = 192;
  const ParameterModel shown = model;
  for (int64_t id : {322, 328}) {
    ItemDisplayEntry entry;
    ShowItemValue({model, texts, true}, id, entry);
    EXPECT_EQ(Take(id, entry.status), 1);
  }
  EXPECT_EQ(model.groups, shown.groups);
}

TEST_F(ItemTakeTest, HeadSerialLimitIsTheFieldsBytes) {
  const std::string serial = "HS-0001";
  std::copy(serial.begin(), serial.end(), model.HeadSerialRecord.begin());
  // Retyping the shown text sets no pending write.
  model.HeadSerialEdited = true;
  EXPECT_EQ(Take(268, TEXT("HS-0001")), 1);
  EXPECT_FALSE(model.HeadSerialEdited);
  // A shorter new text leaves zeros after it.
  EXPECT_EQ(Take(268, TEXT("AB")), 1);
  EXPECT_TRUE(model.HeadSerialEdited);
  EXPECT_EQ(std::string(model.HeadSerialRecord.begin(), model.HeadSerialRecord.end()),
            std::string("AB") + std::string(15, '\0'));
  EXPECT_EQ(Take(268, TEXT("12345678901234567")), 1);
  // A text of exactly 17 bytes fills the field to its end, with no terminating zero.
  EXPECT_EQ(model.HeadSerialRecord.back(), '7');
  // 18 characters, and 9 characters of two bytes each, overflow the 17-byte field.
  const auto kept = model.HeadSerialRecord;
  EXPECT_EQ(Take(268, TEXT("123456789012345678")), 0);
  EXPECT_EQ(Take(268, TEXT("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9")), 0);
  EXPECT_EQ(model.HeadSerialRecord, kept);
  EXPECT_EQ(messages.size(), 2u);
}

// Gives a braced list the element type it lacks under auto, and returns storage with the data()
// and size() the calls need.
std::vector<ItemRow> Rows(std::initializer_list<ItemRow> rows) { return rows; }

TEST_F(ItemTakeTest, RowsSkipHiddenAndReadOnlyOnes) {
  const auto rows = Rows({
      {187, 188, EditBox, 0x2},
      {999, 0, ReadOnly, 0x8},      // hidden: takes no line
      {105, 0, ReadOnly, 0x2},      // shown "R": its bad text is not read
      {353, 354, EditBox, 0x2},
  });
  lines = {TEXT("30"), TEXT("not a number"), TEXT("60")};
  // A row is hidden when its last field matches the 0x8 passed here. The three lines therefore
  // serve four rows: "30" goes to 187, the bad text to 105 and "60" to 353.
  EXPECT_EQ(TakeItemRows(Context(), rows.data(), rows.size(), 0x8, true), 1);
  EXPECT_EQ(model.Group(0x5000)[3], 30);
  EXPECT_EQ(model.Group(0x5000)[6], 60);
  // No cache, or fewer lines than rows, writes nothing.
  EXPECT_EQ(TakeItemRows(Context(), rows.data(), rows.size(), 0x8, false), 0);
  lines = {TEXT("40"), TEXT("x")};
  EXPECT_EQ(TakeItemRows(Context(), rows.data(), rows.size(), 0x8, true), 0);
  // The first refused row stops the take-back; later rows keep their bytes.
  lines = {TEXT("121"), TEXT("x"), TEXT("90")};
  EXPECT_EQ(TakeItemRows(Context(), rows.data(), rows.size(), 0x8, true), 0);
  EXPECT_EQ(model.Group(0x5000)[6], 60);
  // Only the out-of-range 121 raised a message; the calls without a cache or with too few lines
  // fail silently.
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(ItemTakeTest, CardTypeConfigTakesTheEditableEntries) {
  const auto rows = Rows({{247, 248, ReadOnly, 0x100},
                          {249, 250, EditBox, 0x100},
                          {251, 252, EditBox, 0x100}});
  // Entries 0 to 2 are shown "R": their texts, even out of range, are not read.
  lines.assign(18, TEXT("999"));
  for (int e = 3; e < 6; ++e) {
    lines[3 * e + 1] = TEXT("45");
    lines[3 * e + 2] = e == 5 ? TEXT("152") : TEXT("202");
  }
  EXPECT_EQ(TakeCardTypeConfig(Context(), rows.data(), rows.size(), true), 1);
  const ParameterGroupBlock& block = model.Group(0x4800);
  EXPECT_EQ(block[4 * 0 + 2], 0);
  EXPECT_EQ(block[4 * 3 + 2], 45);
  EXPECT_EQ(block[4 * 3 + 3], 0);
  EXPECT_EQ(static_cast<int8_t>(block[4 * 5 + 3]), -50);
  lines[3 * 4 + 2] = TEXT("223");
  EXPECT_EQ(TakeCardTypeConfig(Context(), rows.data(), rows.size(), true), 0);
  EXPECT_EQ(messages.size(), 1u);
  // One line short of the 18 needed, which is refused without a further message.
  lines.resize(17);
  EXPECT_EQ(TakeCardTypeConfig(Context(), rows.data(), rows.size(), true), 0);
  EXPECT_EQ(TakeCardTypeConfig(Context(), rows.data(), rows.size(), false), 0);
  EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
