/*
 * Checks how raw parameter records become the name, value, units and attribute that a list shows.
 * A test writes bytes into a ParameterModel, passes it with the built text table and a validity
 * flag as the context, and calls either ShowItemValue for one text id or a function that fills a
 * whole cache from catalogue rows. The value tables run through ExpectShows, which gives each case
 * a model of its own; the cache tests use the fixture's model. Numbers wider than a byte are
 * stored low byte first, and the expected strings depend on that order, on the field's width and
 * on its sign.
 */
#include "item_value_show.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <wide_string.h>

namespace {

// Writes consecutive bytes of one group's record, starting at offset. Taking int lets a case write
// 0xF6 for a signed -10 without a cast; only the low eight bits are kept. The caller keeps offset
// plus the number of bytes inside the record.
void Put(ParameterModel& model, uint16_t group, int offset, std::initializer_list<int> bytes) {
  for (int byte : bytes) model.Group(group)[offset++] = static_cast<uint8_t>(byte);
}

// Stores the value low byte first: 500 is 0x1F4 and becomes F4 01 00 00. The record has 72 bytes,
// so 68 is the last offset that fits, and the clean record test uses it for its tenth record.
void PutU32(std::array<uint8_t, 72>& record, int offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Googletest makes a new fixture for each test, so the model starts fresh and the texts are built
// again before each body runs.
class ItemShowTest : public ::testing::Test {
 protected:
  void SetUp() override { texts.Build(); }
  // With valid false the fillers must not show the model's values: ShowItemRows and
  // FillCleanPeriodEntries still succeed with empty statuses, while FillCleanRecordEntries returns
  // 0.
  ItemShowContext Context(bool valid = true) { return {model, texts, valid}; }

  ItemTextTable texts;
  ParameterModel model;
};

// One value check: setup writes only the bytes the item needs, textId is the id of the item's
// name, and status and units are the exact strings expected. The what text is printed on failure,
// since a table of cases shares one source line.
struct ShowCase {
  const char* what;
  std::function<void(ParameterModel&)> setup;
  int64_t textId;
  const WCHAR* status;
  const WCHAR* units;
};

void ExpectShows(const ItemTextTable& texts, std::initializer_list<ShowCase> cases) {
  for (const ShowCase& c : cases) {
    // Made inside the loop, so bytes written by one case cannot satisfy or spoil the next.
    ParameterModel model;
    c.setup(model);
    // The \"old\" strings make a skipped write visible: a case that expects empty text, such as
    // LCD Light with code 5, fails if the entry is merely left alone. The name is filled too,
    // because ShowItemValue must not touch it.
    ItemDisplayEntry entry{TEXT("name"), TEXT("old"), TEXT("old"), TEXT("R")};
    EXPECT_EQ(ShowItemValue({model, texts, true}, c.textId, entry), 1) << c.what;
    EXPECT_EQ(entry.status, c.status) << c.what;
    EXPECT_EQ(entry.units, c.units) << c.what;
    EXPECT_EQ(entry.name, TEXT("name")) << c.what;
  }
}

// The answer to an unlisted code belongs to the item, so each fallback is pinned separately:
// Buzzer 7 gives OFF, IP Type 3 gives Dynamic, reader 7 gives Disconnect, but LCD Light 5 gives an
// empty text. Ribbon codes differ among themselves: 16 has a text to show, while 30 and 0xFF,
// which is -1 as a signed byte, show nothing.
TEST_F(ItemShowTest, OptionItemsShowTheTextOfTheirCode) {
  ExpectShows(
      texts,
      {
          {"Buzzer on", [](auto& m) { Put(m, 0x5000, 1, {1}); }, 185, TEXT("ON"), TEXT("")},
          {"Buzzer other code falls back", [](auto& m) { Put(m, 0x5000, 1, {7}); }, 185,
           TEXT("OFF"), TEXT("")},
          {"LCD Light other code is empty", [](auto& m) { Put(m, 0x5002, 8, {5}); }, 380, TEXT(""),
           TEXT("")},
          {"Language", [](auto& m) { Put(m, 0x5002, 2, {2}); }, 376, TEXT("English"), TEXT("")},
          {"Color Brightness", [](auto& m) { Put(m, 0x5002, 14, {3}); }, 383, TEXT("User"),
           TEXT("")},
          {"Print Mode", [](auto& m) { Put(m, 0x5002, 31, {1}); }, 412, TEXT("Quality"), TEXT("")},
          {"Card Feed Mode", [](auto& m) { Put(m, 0x4300, 22, {2}); }, 240, TEXT("Right(Auto)"),
           TEXT("")},
          {"Error Card Exit", [](auto& m) { Put(m, 0x4300, 18, {3}); }, 238, TEXT("Card Box"),
           TEXT("")},
          {"Film Type", [](auto& m) { Put(m, 0x5200, 6, {1}); }, 213, TEXT("Laser Coating Film"),
           TEXT("")},
          {"IP Type static", [](auto& m) { Put(m, 0x4500, 3, {0x80}); }, 320, TEXT("Static"),
           TEXT("")},
          {"IP Type other code", [](auto& m) { Put(m, 0x4500, 3, {3}); }, 320, TEXT("Dynamic"),
           TEXT("")},
          {"reader other code", [](auto& m) { Put(m, 0x4D04, 5, {7}); }, 435, TEXT("Disconnect"),
           TEXT("")},
          {"reader connected", [](auto& m) { Put(m, 0x4D04, 2, {1}); }, 429, TEXT("Connect"),
           TEXT("")},
          {"Out Card Nipped", [](auto& m) { Put(m, 0x4D05, 6, {1}); }, 539, TEXT("ON"), TEXT("")},
          {"Duplex Print", [](auto& m) { m.PerformanceRecord[0] = 1; }, 417, TEXT("Yes"), TEXT("")},
          {"Bmp Resolution", [](auto& m) { m.PerformanceRecord[2] = 0; }, 419, TEXT("600x600"),
           TEXT("DPI")},
          {"High Speed", [](auto& m) { m.PerformanceRecord[4] = 0; }, 421, TEXT("No"), TEXT("")},
          {"Ribbon Type", [](auto& m) { Put(m, 0x5200, 2, {28}); }, 211, TEXT("YMCKSI"), TEXT("")},
          {"Ribbon Type unknown", [](auto& m) { Put(m, 0x5200, 2, {16}); }, 211, TEXT("Unknow"),
           TEXT("")},
          {"Ribbon Type code 30", [](auto& m) { Put(m, 0x5200, 2, {30}); }, 211, TEXT(""),
           TEXT("")},
          {"Ribbon Type negative", [](auto& m) { Put(m, 0x5200, 2, {0xFF}); }, 211, TEXT(""),
           TEXT("")},
      });
}

// The readers hold one byte each, where 1 is connected and 2 is not. Both laminator sides come
// from the single LaminatorConfig value: 3 connects both, 2 the right side alone, and with 1 the
// right side is disconnected.
TEST_F(ItemShowTest, ConnectionItemsShowConnectOrDisconnect) {
  ExpectShows(
      texts,
      {
          {"3 In 1 reader", [](auto& m) { m.InfoBlock4F00[0] = 1; }, 356, TEXT("Connect"),
           TEXT("")},
          {"External Box 2", [](auto& m) { m.InfoBlock4F00[3] = 2; }, 362, TEXT("Disconnect"),
           TEXT("")},
          {"contactless", [](auto& m) { m.InfoBlock4F00[2] = 1; }, 360, TEXT("Connect"), TEXT("")},
          {"left of both", [](auto& m) { m.LaminatorConfig = 3; }, 535, TEXT("Connect"), TEXT("")},
          {"right of both", [](auto& m) { m.LaminatorConfig = 3; }, 537, TEXT("Connect"), TEXT("")},
          {"left of right", [](auto& m) { m.LaminatorConfig = 2; }, 535, TEXT("Disconnect"),
           TEXT("")},
          {"right of right", [](auto& m) { m.LaminatorConfig = 2; }, 537, TEXT("Connect"),
           TEXT("")},
          {"right of left", [](auto& m) { m.LaminatorConfig = 1; }, 537, TEXT("Disconnect"),
           TEXT("")},
      });
}

// Signedness is a property of each field, not of its width: the byte 0xF6 is 246 - 256 = -10 for
// Delay Power Down, while 200 in LCD Contrast stays 200. A change to a field's type shows up here
// as a value off by 256 or 65536.
TEST_F(ItemShowTest, WholeNumbersShowTheirFieldWithItsSign) {
  ExpectShows(texts, {
                         {"Delay Power Down signed", [](auto& m) { Put(m, 0x5000, 3, {0xF6}); },
                          187, TEXT("-10"), TEXT("min")},
                         {"Sleep Mode shows byte 6 only",
                          [](auto& m) {
                            // The 5 in byte 7 is a decoy: read as a 16-bit number the field would
                            // give 5 * 256 + 120 = 1400 instead of 120.
                            Put(m, 0x5000, 6, {120, 5});
                          },
                          353, TEXT("120"), TEXT("min")},
                         {"LCD Contrast unsigned", [](auto& m) { Put(m, 0x5002, 5, {200}); }, 378,
                          TEXT("200"), TEXT("")},
                         {"Card Rotate Pos.", [](auto& m) { Put(m, 0x5002, 20, {0xF6}); }, 389,
                          TEXT("-10"), TEXT("")},
                         {"First Transfer Wait",
                          [](auto& m) {
                            Put(m, 0x4D04, 8, {60, 0});
                          },
                          427, TEXT("60"), TEXT("min")},
                         {"Decurl Time(Back)",
                          [](auto& m) {
                            Put(m, 0x4300, 10, {5, 0});
                          },
                          234, TEXT("5"), TEXT("sec")},
                         {"Film near end",
                          [](auto& m) {
                            // 0x012C is 1 * 256 + 44 = 300, a value that one byte cannot hold, so
                            // both bytes must be read.
                            Put(m, 0x5200, 14, {0x2C, 0x01});
                          },
                          217, TEXT("300"), TEXT("%")},
                         {"Printer ID", [](auto& m) { Put(m, 0x4500, 1, {15}); }, 318, TEXT("15"),
                          TEXT("")},
                         {"Timeouts 32-bit",
                          [](auto& m) {
                            // 0xF0 is 240 as part of a wider number; read as a signed byte it
                            // would show -16.
                            Put(m, 0x4501, 15, {0xF0, 0, 0, 0});
                          },
                          330, TEXT("240"), TEXT("sec")},
                         {"Average Resistance",
                          [](auto& m) {
                            // 0x0C1C is 12 * 256 + 28 = 3100; swapped bytes would give 7180.
                            Put(m, 0x4D01, 10, {0x1C, 0x0C});
                          },
                          294, TEXT("3100"), TEXT("\u03A9")},
                         {"Card Count 24-bit",
                          [](auto& m) {
                            // Only three bytes count: 0xFFFFFF is 16777215. The fourth byte, 0x7F,
                            // must be ignored, or the count would be 2147483647.
                            Put(m, 0x4D01, 5, {0xFF, 0xFF, 0xFF, 0x7F});
                          },
                          256, TEXT("16777215"), TEXT("pic")},
                         {"Film VTC Print Pos",
                          [](auto& m) {
                            // 0xFFF6 is 65526 - 65536 = -10, so the sign is taken from the 16-bit
                            // value.
                            Put(m, 0x4D02, 18, {0xF6, 0xFF});
                          },
                          304, TEXT("-10"), TEXT("dot")},
                         {"Density Adj(YMC)", [](auto& m) { Put(m, 0x4700, 18, {0xC0}); }, 341,
                          TEXT("-64"), TEXT("")},
                         {"S Balance Setting", [](auto& m) { Put(m, 0x4701, 11, {64}); }, 477,
                          TEXT("64"), TEXT("")},
                         {"Black2 Shift HRZ(Back)", [](auto& m) { Put(m, 0x5003, 26, {0x81}); },
                          479, TEXT("-127"), TEXT("dot")},
                         {"S Shift VTC(Back)", [](auto& m) { Put(m, 0x5004, 31, {0xF6}); }, 496,
                          TEXT("-10"), TEXT("dot")},
                         {"H Shift VTC(Front)", [](auto& m) { Put(m, 0x5004, 7, {3}); }, 498,
                          TEXT("3"), TEXT("dot")},
                     });
}

// Some values are kept at two places in the model. The cases that fill both put different numbers
// there, so they show which one is read.
TEST_F(ItemShowTest, MirroredNumbersShowTheirFirstLocation) {
  ExpectShows(texts, {
                         {"Black Balance",
                          [](auto& m) {
                            // 0xC0 is 192 - 256 = -64 and must be shown; the 1 in group 0x4701
                            // must not.
                            Put(m, 0x4700, 14, {0xC0});
                            Put(m, 0x4701, 5, {1});
                          },
                          339, TEXT("-64"), TEXT("")},
                         {"Density Adj(K) is the same value",
                          [](auto& m) {
                            // Same bytes as the case above under another text id: 339 and 371 are
                            // two names for one stored value.
                            Put(m, 0x4700, 14, {0xC0});
                            Put(m, 0x4701, 5, {1});
                          },
                          371, TEXT("-64"), TEXT("")},
                         {"Magenta Balance", [](auto& m) { Put(m, 0x4700, 6, {12}); }, 335,
                          TEXT("12"), TEXT("")},
                         {"Yellow Shift HRZ(Front)",
                          [](auto& m) {
                            // 0x81 is 129 - 256 = -127, taken from group 0x5000; the 9 in group
                            // 0x5003 is the copy that must not show.
                            Put(m, 0x5000, 10, {0x81});
                            Put(m, 0x5003, 2, {9});
                          },
                          270, TEXT("-127"), TEXT("dot")},
                         {"Black Shift HRZ(Back)", [](auto& m) { Put(m, 0x5000, 17, {7}); }, 349,
                          TEXT("7"), TEXT("dot")},
                         {"Black Shift VTC(Back)", [](auto& m) { Put(m, 0x5001, 9, {0xFF}); }, 292,
                          TEXT("-1"), TEXT("dot")},
                     });
}

// The fields are signed 16-bit counts of hundredths of a millimetre, shown with two decimals.
TEST_F(ItemShowTest, MillimetreOffsetsShowHundredths) {
  ExpectShows(texts, {
                         {"Card HRZ upper bound",
                          [](auto& m) {
                            // 0x01F9 is 505, shown as 5.05: the remainder 5 needs its leading
                            // zero, or the text would read 5.5.
                            Put(m, 0x4D02, 2, {0xF9, 0x01});
                          },
                          296, TEXT("5.05"), TEXT("mm")},
                         {"Film HRZ negative",
                          [](auto& m) {
                            // 0xFFE3 is 65507 - 65536 = -29. Its whole part is zero, and an
                            // integer zero has no sign, so a conversion that prints the quotient
                            // and the remainder apart has to add the minus itself.
                            Put(m, 0x4D02, 6, {0xE3, 0xFF});
                          },
                          298, TEXT("-0.29"), TEXT("mm")},
                         {"Film HRZ Pos Set",
                          [](auto& m) {
                            Put(m, 0x4D02, 10, {29, 0});
                          },
                          300, TEXT("0.29"), TEXT("mm")},
                     });
}

TEST_F(ItemShowTest, AddressesShowInReverseByteOrder) {
  ExpectShows(texts, {
                         {"IP Address",
                          [](auto& m) {
                            // The last stored byte is shown first, and the separator is a dot
                            // followed by a space, which the comparison takes literally.
                            Put(m, 0x4500, 5, {1, 0, 0, 10});
                          },
                          322, TEXT("10. 0. 0. 1"), TEXT("")},
                         {"Default Gateway",
                          [](auto& m) {
                            Put(m, 0x4500, 10, {254, 1, 168, 192});
                          },
                          324, TEXT("192. 168. 1. 254"), TEXT("")},
                         {"Subnet Mask",
                          [](auto& m) {
                            Put(m, 0x4500, 15, {0, 255, 255, 255});
                          },
                          326, TEXT("255. 255. 255. 0"), TEXT("")},
                         {"MAC Address upper-cased",
                          [](auto& m) {
                            // All six bytes are reversed, each as two upper-case hex digits, so
                            // the final 0x00 becomes the leading 00.
                            Put(m, 0x4501, 1, {0x5E, 0x4D, 0x3C, 0x2B, 0x1A, 0x00});
                          },
                          328, TEXT("00-1A-2B-3C-4D-5E"), TEXT("")},
                     });
}

// Each record has its own text form. Main Version is the part between two semicolons, and with
// only one semicolon it is empty. The printer serial copies exactly 16 characters without a
// terminating zero, so its reader has to stop at the end of the field. The head serial stops at
// the first zero, which hides the XYZ after it, yet still shows 17 characters in full. A Model ID
// that was never set shows a row of asterisks.
TEST_F(ItemShowTest, InformationItemsShowTheirRecords) {
  ExpectShows(
      texts,
      {
          {"Print Count",
           [](auto& m) {
             // 0x0F4240 is 15 * 65536 + 66 * 256 + 64 = 1000000, from three bytes.
             Put(m, 0x4900, 1, {0x40, 0x42, 0x0F});
           },
           105, TEXT("1000000"), TEXT("pic")},
          {"Total Count",
           [](auto& m) {
             Put(m, 0x4900, 5, {7, 0, 0});
           },
           106, TEXT("7"), TEXT("pic")},
          {"Ribbon Remainder", [](auto& m) { m.InfoBlock4F00[17] = 55; }, 131, TEXT("55"),
           TEXT("%")},
          {"Film Remainder", [](auto& m) { m.InfoBlock4F00[19] = 200; }, 132, TEXT("200"),
           TEXT("%")},
          {"Main Version", [](auto& m) { m.MainVersionText = "V820;1.02.03;2026"; }, 107,
           TEXT("1.02.03"), TEXT("")},
          {"Main Version one separator", [](auto& m) { m.MainVersionText = "V820;1.02"; }, 107,
           TEXT(""), TEXT("")},
          {"Sub Version hex",
           [](auto& m) {
             // Stored order, two lower-case hex digits per byte: 0x0A gives 0a, unlike the MAC
             // address above.
             Put(m, 0x4900, 12, {1, 0x0A, 0xFF, 0});
           },
           108, TEXT("01.0a.ff.00"), TEXT("")},
          {"FPGA Version reversed decimal",
           [](auto& m) {
             // This version is shown from the last byte to the first, the opposite of Sub Version.
             Put(m, 0x4900, 17, {3, 2, 1});
           },
           110, TEXT("01.02.03"), TEXT("")},
          {"Main Boot",
           [](auto& m) {
             // The three boot versions share group 0x4902 at offsets 4, 12 and 20, and are shown
             // in stored order.
             Put(m, 0x4902, 4, {1, 2, 3, 4});
           },
           370, TEXT("01.02.03.04"), TEXT("")},
          {"Sub Boot2",
           [](auto& m) {
             Put(m, 0x4902, 12, {0xA, 0, 0, 1});
           },
           374, TEXT("0a.00.00.01"), TEXT("")},
          {"Sub Boot1",
           [](auto& m) {
             Put(m, 0x4902, 20, {9, 9, 9, 9});
           },
           410, TEXT("09.09.09.09"), TEXT("")},
          {"Printer S/N fills its field",
           [](auto& m) { std::memcpy(m.PrinterSerialRecord.data(), "0123456789ABCDEF", 16); }, 109,
           TEXT("0123456789ABCDEF"), TEXT("")},
          {"Model ID not read", [](auto&) {}, 423, TEXT("**.***.****"), TEXT("")},
          {"Model ID", [](auto& m) { m.ModelIdText = "01.234.5678"; }, 423, TEXT("01.234.5678"),
           TEXT("")},
          {"Print Head S/N ends at zero",
           [](auto& m) { std::memcpy(m.HeadSerialRecord.data(), "HS123\0XYZ", 9); }, 268,
           TEXT("HS123"), TEXT("")},
          {"Print Head S/N of 17 characters",
           [](auto& m) { std::memcpy(m.HeadSerialRecord.data(), "ABCDEFGHIJKLMNOPQ", 17); }, 268,
           TEXT("ABCDEFGHIJKLMNOPQ"), TEXT("")},
      });
}

// An id with no conversion still returns 1, so the result does not tell a caller whether the entry
// was written; the sentinels do.
TEST_F(ItemShowTest, IdWithoutConversionLeavesTheEntry) {
  ItemDisplayEntry entry{TEXT("n"), TEXT("s"), TEXT("u"), TEXT("R")};
  EXPECT_EQ(ShowItemValue(Context(), 253, entry), 1);
  EXPECT_EQ(entry.status, TEXT("s"));
  EXPECT_EQ(entry.units, TEXT("u"));
}

// Rows hold the name's text id, the introduction's text id, the attribute and the group mask. The
// last row belongs to another group than the first three, so one list draws on several records.
const ItemRow kPrinterSetupRows[] = {
    {185, 186, OptionList, 0x2},
    {187, 188, EditBox, 0x2},
    {353, 354, EditBox, 0x2},
    {427, 428, EditBox, 0x20000000},
};

TEST_F(ItemShowTest, RowsGetNameAttributeValueAndUnits) {
  Put(model, 0x5000, 1, {1});
  Put(model, 0x5000, 3, {30});
  // Nine entries for four rows: the size is wrong on purpose, and the call must replace it.
  ItemDisplayCache cache(9);
  ASSERT_EQ(ShowItemRows(Context(), kPrinterSetupRows, 4, cache), 1);
  ASSERT_EQ(cache.size(), 4u) << "a cache of another size is made again";
  EXPECT_EQ(cache[0].name, TEXT("Buzzer"));
  EXPECT_EQ(cache[0].status, TEXT("ON"));
  // An option list is shown as \"R&W\"; the read-only row further down gives \"R\".
  EXPECT_EQ(cache[0].attribute, TEXT("R&W"));
  EXPECT_EQ(cache[1].name, TEXT("Delay Power Down"));
  EXPECT_EQ(cache[1].status, TEXT("30"));
  EXPECT_EQ(cache[1].units, TEXT("min"));

  const ItemRow readOnly[] = {{106, 118, ReadOnly, 0x8}};
  ItemDisplayCache one;
  ASSERT_EQ(ShowItemRows(Context(), readOnly, 1, one), 1);
  EXPECT_EQ(one[0].attribute, TEXT("R"));
}

TEST_F(ItemShowTest, InvalidParametersShowEmptyValuesButKeepUnits) {
  Put(model, 0x5000, 3, {30});
  ItemDisplayCache cache;
  // Filled with valid parameters first, so that the second call meets a cache of the right size
  // holding \"30\" and must empty it rather than leave it.
  ASSERT_EQ(ShowItemRows(Context(true), kPrinterSetupRows, 4, cache), 1);
  ASSERT_EQ(ShowItemRows(Context(false), kPrinterSetupRows, 4, cache), 1);
  for (const ItemDisplayEntry& entry : cache) EXPECT_EQ(entry.status, TEXT(""));
  EXPECT_EQ(cache[1].units, TEXT("min"));
  EXPECT_EQ(cache[3].units, TEXT("min"));
  EXPECT_EQ(cache[3].name, TEXT("First Transfer Wait"));
}

// Type, speed and temperature of one card entry; ShowCardTypeConfig repeats these three rows for
// each of six entries, giving 18 cache entries.
const ItemRow kCardTypeRows[] = {
    {247, 248, ReadOnly, 0x100},
    {249, 250, OptionList, 0x100},
    {251, 252, EditBox, 0x100},
};

// Group 0x4800 holds four bytes per entry, with the type code, the speed and the temperature
// offset in bytes 1 to 3. Entry e starts at byte 4 * e and its rows at cache index 3 * e, so the
// bytes at 16 are entry 4 and appear in cache[12] to cache[14]. The temperature is 202 plus the
// signed offset: 0xCE is -50 and gives 152, and 20 gives 222.
TEST_F(ItemShowTest, CardTypeConfigRepeatsTheRowsPerEntry) {
  Put(model, 0x4800, 0, {0, 0, 0, 0});        // PVC, offset 0 shows 202
  Put(model, 0x4800, 16, {0, 4, 60, 0xCE});   // Card 2, speed 60, offset -50 shows 152
  Put(model, 0x4800, 20, {0, 9, 0xFB, 20});   // a code with no name shows its number
  ItemDisplayCache cache;
  ASSERT_EQ(ShowCardTypeConfig(Context(), kCardTypeRows, 3, cache), 1);
  ASSERT_EQ(cache.size(), 18u);
  EXPECT_EQ(cache[0].name, TEXT("Card Type"));
  EXPECT_EQ(cache[0].status, TEXT("PVC"));
  EXPECT_EQ(cache[2].status, TEXT("202"));
  EXPECT_EQ(cache[2].units, TEXT("\u2103"));
  EXPECT_EQ(cache[12].status, TEXT("Card 2"));
  EXPECT_EQ(cache[13].status, TEXT("60"));
  EXPECT_EQ(cache[13].units, TEXT("mm/sec"));
  EXPECT_EQ(cache[14].status, TEXT("152"));
  EXPECT_EQ(cache[15].status, TEXT("9"));
  // The speed is signed as well: 0xFB is 251 - 256 = -5.
  EXPECT_EQ(cache[16].status, TEXT("-5"));
  EXPECT_EQ(cache[17].status, TEXT("222"));
  // Entries 0 to 2 and read-only rows are "R"; the editable rows of entries 3 to 5 "R&W".
  for (int e = 0; e < 6; ++e) {
    EXPECT_EQ(cache[3 * e].attribute, TEXT("R")) << e;
    EXPECT_EQ(cache[3 * e + 1].attribute, e >= 3 ? TEXT("R&W") : TEXT("R")) << e;
    EXPECT_EQ(cache[3 * e + 2].attribute, e >= 3 ? TEXT("R&W") : TEXT("R")) << e;
  }
}

// A single row serves as the pattern for all the records; the number of entries comes from the
// model, not from the row count.
const ItemRow kCleanRecordRows[] = {{444, 445, ReadOnly, 0x40000000}};

// The ten records are used in turn. After n cleanings the latest is (n - 1) % 10: 13 gives 2, 10
// gives 9 and 4 gives 3. The list holds n records up to ten, and with none the call returns 0 and
// the cache stays empty.
TEST_F(ItemShowTest, CleanRecordListsUpToTenRecordsAndMarksTheLatest) {
  struct Case {
    uint32_t cleanCounts;
    int result;
    std::size_t records;
    int current;
  };
  const Case cases[] = {{13, 1, 10, 2}, {10, 1, 10, 9}, {4, 1, 4, 3}, {1, 1, 1, 0}, {0, 0, 0, -1}};
  // Record i holds 100 + i, so a status also tells which record it was read from. The tenth lies
  // at 32 + 36 = 68 and ends the 72-byte array.
  for (uint32_t i = 0; i < 10; ++i) PutU32(model.CleanRecord, 32 + 4 * i, 100 + i);
  ItemDisplayCache cache;
  for (const Case& c : cases) {
    PutU32(model.CleanRecord, 16, c.cleanCounts);
    cache.clear();
    // A cache listed with another record count is made again.
    ASSERT_EQ(FillCleanRecordEntries(Context(), kCleanRecordRows, 1, 0, cache), c.result);
    ASSERT_EQ(cache.size(), c.records) << c.cleanCounts;
    for (std::size_t i = 0; i < c.records; ++i) {
      // Numbering starts at 0, and adding i to the character zero gives a digit only while i is
      // below ten, which the record limit ensures.
      WideString name = TEXT("No.") + WideString(1, TEXT('0') + i) + TEXT("'s Print Counts");
      if (static_cast<int>(i) == c.current) name = TEXT("(current)") + name;
      EXPECT_EQ(cache[i].name, name) << c.cleanCounts;
      EXPECT_EQ(cache[i].status, TEXT("10") + WideString(1, TEXT('0') + i));
      EXPECT_EQ(cache[i].attribute, TEXT("R"));
    }
  }
  // Here the cache is not cleared between the calls: it must grow from 4 entries to 10, and the
  // tenth must hold the last record's 109.
  PutU32(model.CleanRecord, 16, 4);
  ASSERT_EQ(FillCleanRecordEntries(Context(), kCleanRecordRows, 1, 0, cache), 1);
  PutU32(model.CleanRecord, 16, 13);
  ASSERT_EQ(FillCleanRecordEntries(Context(), kCleanRecordRows, 1, 0, cache), 1);
  EXPECT_EQ(cache.size(), 10u);
  EXPECT_EQ(cache[9].status, TEXT("109"));

  // Invalid parameters make this listing fail and leave the cache empty, unlike the period listing
  // below, which keeps its rows.
  ItemDisplayCache none;
  EXPECT_EQ(FillCleanRecordEntries(Context(false), kCleanRecordRows, 1, 0, none), 0);
  EXPECT_TRUE(none.empty());
}

// The cleaning count is at offset 16, the same number the record list uses, and the maximum print
// count at offset 20. The cache is resized from 5 entries to the 2 rows.
TEST_F(ItemShowTest, CleanPeriodFillsTheShownRowsFromTheFront) {
  PutU32(model.CleanRecord, 16, 13);
  PutU32(model.CleanRecord, 20, 500);
  const ItemRow rows[] = {{447, 448, ReadOnly, 0x40000000}, {449, 450, ReadOnly, 0x40000000}};
  ItemDisplayCache cache(5);
  ASSERT_EQ(FillCleanPeriodEntries(Context(), rows, 2, 0, cache), 1);
  ASSERT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache[0].name, TEXT("Clean Counts"));
  EXPECT_EQ(cache[0].status, TEXT("13"));
  EXPECT_EQ(cache[1].name, TEXT("Maximum Print Counts"));
  EXPECT_EQ(cache[1].status, TEXT("500"));

  // The first row's mask shares bit 0x80 with the mask passed in the call, so that row is left out
  // and the second moves to the front. The cache keeps one entry per given row, with the spare one
  // blank at the end.
  const ItemRow partly[] = {{447, 448, ReadOnly, 0x80}, {449, 450, ReadOnly, 0x40000000}};
  ASSERT_EQ(FillCleanPeriodEntries(Context(), partly, 2, 0x80, cache), 1);
  EXPECT_EQ(cache[0].name, TEXT("Maximum Print Counts"));
  EXPECT_EQ(cache[0].status, TEXT("500"));
  EXPECT_EQ(cache[1].name, TEXT("")) << "the unused entry stands for no row";

  // The same cache is filled again with no row left out: entry 1, blank a moment ago, must get its
  // attribute back although no value may be shown.
  ASSERT_EQ(FillCleanPeriodEntries(Context(false), rows, 2, 0, cache), 1);
  EXPECT_EQ(cache[0].status, TEXT(""));
  EXPECT_EQ(cache[1].attribute, TEXT("R"));
}

}  // namespace
