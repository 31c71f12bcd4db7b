#include "item_value_show.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>

namespace {

void Put(ParameterModel& model, uint16_t group, int offset, std::initializer_list<int> bytes) {
  for (int byte : bytes) model.Group(group)[offset++] = static_cast<uint8_t>(byte);
}

void PutU32(std::array<uint8_t, 72>& record, int offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

class ItemShowTest : public ::testing::Test {
 protected:
  void SetUp() override { texts.Build(); }
  ItemShowContext Context(bool valid = true) { return {model, texts, valid}; }

  ItemTextTable texts;
  ParameterModel model;
};

struct ShowCase {
  const char* what;
  std::function<void(ParameterModel&)> setup;
  int64_t textId;
  const char16_t* status;
  const char16_t* units;
};

void ExpectShows(const ItemTextTable& texts, std::initializer_list<ShowCase> cases) {
  for (const ShowCase& c : cases) {
    ParameterModel model;
    c.setup(model);
    ItemDisplayEntry entry{u"name", u"old", u"old", u"R"};
    EXPECT_EQ(ShowItemValue({model, texts, true}, c.textId, entry), 1) << c.what;
    EXPECT_EQ(entry.status, c.status) << c.what;
    EXPECT_EQ(entry.units, c.units) << c.what;
    EXPECT_EQ(entry.name, u"name") << c.what;
  }
}

TEST_F(ItemShowTest, OptionItemsShowTheTextOfTheirCode) {
  ExpectShows(texts, {
      {"Buzzer on", [](auto& m) { Put(m, 0x5000, 1, {1}); }, 185, u"ON", u""},
      {"Buzzer other code falls back", [](auto& m) { Put(m, 0x5000, 1, {7}); }, 185, u"OFF", u""},
      {"LCD Light other code is empty", [](auto& m) { Put(m, 0x5002, 8, {5}); }, 380, u"", u""},
      {"Language", [](auto& m) { Put(m, 0x5002, 2, {2}); }, 376, u"English", u""},
      {"Color Brightness", [](auto& m) { Put(m, 0x5002, 14, {3}); }, 383, u"User", u""},
      {"Print Mode", [](auto& m) { Put(m, 0x5002, 31, {1}); }, 412, u"Quality", u""},
      {"Card Feed Mode", [](auto& m) { Put(m, 0x4300, 22, {2}); }, 240, u"Right(Auto)", u""},
      {"Error Card Exit", [](auto& m) { Put(m, 0x4300, 18, {3}); }, 238, u"Card Box", u""},
      {"Film Type", [](auto& m) { Put(m, 0x5200, 6, {1}); }, 213, u"Laser Coating Film", u""},
      {"IP Type static", [](auto& m) { Put(m, 0x4500, 3, {0x80}); }, 320, u"Static", u""},
      {"IP Type other code", [](auto& m) { Put(m, 0x4500, 3, {3}); }, 320, u"Dynamic", u""},
      {"reader other code", [](auto& m) { Put(m, 0x4D04, 5, {7}); }, 435, u"Disconnect", u""},
      {"reader connected", [](auto& m) { Put(m, 0x4D04, 2, {1}); }, 429, u"Connect", u""},
      {"Out Card Nipped", [](auto& m) { Put(m, 0x4D05, 6, {1}); }, 539, u"ON", u""},
      {"Duplex Print", [](auto& m) { m.PerformanceRecord[0] = 1; }, 417, u"Yes", u""},
      {"Bmp Resolution", [](auto& m) { m.PerformanceRecord[2] = 0; }, 419, u"600x600", u"DPI"},
      {"High Speed", [](auto& m) { m.PerformanceRecord[4] = 0; }, 421, u"No", u""},
      {"Ribbon Type", [](auto& m) { Put(m, 0x5200, 2, {28}); }, 211, u"YMCKSI", u""},
      {"Ribbon Type unknown", [](auto& m) { Put(m, 0x5200, 2, {16}); }, 211, u"Unknow", u""},
      {"Ribbon Type code 30", [](auto& m) { Put(m, 0x5200, 2, {30}); }, 211, u"", u""},
      {"Ribbon Type negative", [](auto& m) { Put(m, 0x5200, 2, {0xFF}); }, 211, u"", u""},
  });
}

TEST_F(ItemShowTest, ConnectionItemsShowConnectOrDisconnect) {
  ExpectShows(texts, {
      {"3 In 1 reader", [](auto& m) { m.InfoBlock4F00[0] = 1; }, 356, u"Connect", u""},
      {"External Box 2", [](auto& m) { m.InfoBlock4F00[3] = 2; }, 362, u"Disconnect", u""},
      {"contactless", [](auto& m) { m.InfoBlock4F00[2] = 1; }, 360, u"Connect", u""},
      {"left of both", [](auto& m) { m.LaminatorConfig = 3; }, 535, u"Connect", u""},
      {"right of both", [](auto& m) { m.LaminatorConfig = 3; }, 537, u"Connect", u""},
      {"left of right", [](auto& m) { m.LaminatorConfig = 2; }, 535, u"Disconnect", u""},
      {"right of right", [](auto& m) { m.LaminatorConfig = 2; }, 537, u"Connect", u""},
      {"right of left", [](auto& m) { m.LaminatorConfig = 1; }, 537, u"Disconnect", u""},
  });
}

TEST_F(ItemShowTest, WholeNumbersShowTheirFieldWithItsSign) {
  ExpectShows(texts, {
      {"Delay Power Down signed", [](auto& m) { Put(m, 0x5000, 3, {0xF6}); }, 187, u"-10",
       u"min"},
      {"Sleep Mode shows byte 6 only", [](auto& m) { Put(m, 0x5000, 6, {120, 5}); }, 353, u"120",
       u"min"},
      {"LCD Contrast unsigned", [](auto& m) { Put(m, 0x5002, 5, {200}); }, 378, u"200", u""},
      {"Card Rotate Pos.", [](auto& m) { Put(m, 0x5002, 20, {0xF6}); }, 389, u"-10", u""},
      {"First Transfer Wait", [](auto& m) { Put(m, 0x4D04, 8, {60, 0}); }, 427, u"60", u"min"},
      {"Decurl Time(Back)", [](auto& m) { Put(m, 0x4300, 10, {5, 0}); }, 234, u"5", u"sec"},
      {"Film near end", [](auto& m) { Put(m, 0x5200, 14, {0x2C, 0x01}); }, 217, u"300", u"%"},
      {"Printer ID", [](auto& m) { Put(m, 0x4500, 1, {15}); }, 318, u"15", u""},
      {"Timeouts 32-bit", [](auto& m) { Put(m, 0x4501, 15, {0xF0, 0, 0, 0}); }, 330, u"240",
       u"sec"},
      {"Average Resistance", [](auto& m) { Put(m, 0x4D01, 10, {0x1C, 0x0C}); }, 294, u"3100",
       u"\u03A9"},
      {"Card Count 24-bit", [](auto& m) { Put(m, 0x4D01, 5, {0xFF, 0xFF, 0xFF, 0x7F}); }, 256,
       u"16777215", u"pic"},
      {"Film VTC Print Pos", [](auto& m) { Put(m, 0x4D02, 18, {0xF6, 0xFF}); }, 304, u"-10",
       u"dot"},
      {"Density Adj(YMC)", [](auto& m) { Put(m, 0x4700, 18, {0xC0}); }, 341, u"-64", u""},
      {"S Balance Setting", [](auto& m) { Put(m, 0x4701, 11, {64}); }, 477, u"64", u""},
      {"Black2 Shift HRZ(Back)", [](auto& m) { Put(m, 0x5003, 26, {0x81}); }, 479, u"-127",
       u"dot"},
      {"S Shift VTC(Back)", [](auto& m) { Put(m, 0x5004, 31, {0xF6}); }, 496, u"-10", u"dot"},
      {"H Shift VTC(Front)", [](auto& m) { Put(m, 0x5004, 7, {3}); }, 498, u"3", u"dot"},
  });
}

TEST_F(ItemShowTest, MirroredNumbersShowTheirFirstLocation) {
  ExpectShows(texts, {
      {"Black Balance", [](auto& m) { Put(m, 0x4700, 14, {0xC0}); Put(m, 0x4701, 5, {1}); }, 339,
       u"-64", u""},
      {"Density Adj(K) is the same value",
       [](auto& m) { Put(m, 0x4700, 14, {0xC0}); Put(m, 0x4701, 5, {1}); }, 371, u"-64", u""},
      {"Magenta Balance", [](auto& m) { Put(m, 0x4700, 6, {12}); }, 335, u"12", u""},
      {"Yellow Shift HRZ(Front)", [](auto& m) { Put(m, 0x5000, 10, {0x81}); Put(m, 0x5003, 2, {9}); },
       270, u"-127", u"dot"},
      {"Black Shift HRZ(Back)", [](auto& m) { Put(m, 0x5000, 17, {7}); }, 349, u"7", u"dot"},
      {"Black Shift VTC(Back)", [](auto& m) { Put(m, 0x5001, 9, {0xFF}); }, 292, u"-1", u"dot"},
  });
}

TEST_F(ItemShowTest, MillimetreOffsetsShowHundredths) {
  ExpectShows(texts, {
      {"Card HRZ upper bound", [](auto& m) { Put(m, 0x4D02, 2, {0xF9, 0x01}); }, 296, u"5.05",
       u"mm"},
      {"Film HRZ negative", [](auto& m) { Put(m, 0x4D02, 6, {0xE3, 0xFF}); }, 298, u"-0.29",
       u"mm"},
      {"Film HRZ Pos Set", [](auto& m) { Put(m, 0x4D02, 10, {29, 0}); }, 300, u"0.29", u"mm"},
  });
}

TEST_F(ItemShowTest, AddressesShowInReverseByteOrder) {
  ExpectShows(texts, {
      {"IP Address", [](auto& m) { Put(m, 0x4500, 5, {1, 0, 0, 10}); }, 322, u"10. 0. 0. 1", u""},
      {"Default Gateway", [](auto& m) { Put(m, 0x4500, 10, {254, 1, 168, 192}); }, 324,
       u"192. 168. 1. 254", u""},
      {"Subnet Mask", [](auto& m) { Put(m, 0x4500, 15, {0, 255, 255, 255}); }, 326,
       u"255. 255. 255. 0", u""},
      {"MAC Address upper-cased",
       [](auto& m) { Put(m, 0x4501, 1, {0x5E, 0x4D, 0x3C, 0x2B, 0x1A, 0x00}); }, 328,
       u"00-1A-2B-3C-4D-5E", u""},
  });
}

TEST_F(ItemShowTest, InformationItemsShowTheirRecords) {
  ExpectShows(texts, {
      {"Print Count", [](auto& m) { Put(m, 0x4900, 1, {0x40, 0x42, 0x0F}); }, 105, u"1000000",
       u"pic"},
      {"Total Count", [](auto& m) { Put(m, 0x4900, 5, {7, 0, 0}); }, 106, u"7", u"pic"},
      {"Ribbon Remainder", [](auto& m) { m.InfoBlock4F00[17] = 55; }, 131, u"55", u"%"},
      {"Film Remainder", [](auto& m) { m.InfoBlock4F00[19] = 200; }, 132, u"200", u"%"},
      {"Main Version", [](auto& m) { m.MainVersionText = "V820;1.02.03;2026"; }, 107,
       u"1.02.03", u""},
      {"Main Version one separator", [](auto& m) { m.MainVersionText = "V820;1.02"; }, 107, u"",
       u""},
      {"Sub Version hex", [](auto& m) { Put(m, 0x4900, 12, {1, 0x0A, 0xFF, 0}); }, 108,
       u"01.0a.ff.00", u""},
      {"FPGA Version reversed decimal", [](auto& m) { Put(m, 0x4900, 17, {3, 2, 1}); }, 110,
       u"01.02.03", u""},
      {"Main Boot", [](auto& m) { Put(m, 0x4902, 4, {1, 2, 3, 4}); }, 370, u"01.02.03.04", u""},
      {"Sub Boot2", [](auto& m) { Put(m, 0x4902, 12, {0xA, 0, 0, 1}); }, 374, u"0a.00.00.01", u""},
      {"Sub Boot1", [](auto& m) { Put(m, 0x4902, 20, {9, 9, 9, 9}); }, 410, u"09.09.09.09", u""},
      {"Printer S/N fills its field",
       [](auto& m) { std::memcpy(m.PrinterSerialRecord.data(), "0123456789ABCDEF", 16); }, 109,
       u"0123456789ABCDEF", u""},
      {"Model ID not read", [](auto&) {}, 423, u"**.***.****", u""},
      {"Model ID", [](auto& m) { m.ModelIdText = "01.234.5678"; }, 423, u"01.234.5678", u""},
      {"Print Head S/N ends at zero",
       [](auto& m) { std::memcpy(m.HeadSerialRecord.data(), "HS123\0XYZ", 9); }, 268, u"HS123",
       u""},
      {"Print Head S/N of 17 characters",
       [](auto& m) { std::memcpy(m.HeadSerialRecord.data(), "ABCDEFGHIJKLMNOPQ", 17); }, 268,
       u"ABCDEFGHIJKLMNOPQ", u""},
  });
}

TEST_F(ItemShowTest, IdWithoutConversionLeavesTheEntry) {
  ItemDisplayEntry entry{u"n", u"s", u"u", u"R"};
  EXPECT_EQ(ShowItemValue(Context(), 253, entry), 1);
  EXPECT_EQ(entry.status, u"s");
  EXPECT_EQ(entry.units, u"u");
}

const ItemRow kPrinterSetupRows[] = {
    {185, 186, OptionList, 0x2},
    {187, 188, EditBox, 0x2},
    {353, 354, EditBox, 0x2},
    {427, 428, EditBox, 0x20000000},
};

TEST_F(ItemShowTest, RowsGetNameAttributeValueAndUnits) {
  Put(model, 0x5000, 1, {1});
  Put(model, 0x5000, 3, {30});
  ItemDisplayCache cache(9);
  ASSERT_EQ(ShowItemRows(Context(), kPrinterSetupRows, 4, cache), 1);
  ASSERT_EQ(cache.size(), 4u) << "a cache of another size is made again";
  EXPECT_EQ(cache[0].name, u"Buzzer");
  EXPECT_EQ(cache[0].status, u"ON");
  EXPECT_EQ(cache[0].attribute, u"R&W");
  EXPECT_EQ(cache[1].name, u"Delay Power Down");
  EXPECT_EQ(cache[1].status, u"30");
  EXPECT_EQ(cache[1].units, u"min");

  const ItemRow readOnly[] = {{106, 118, ReadOnly, 0x8}};
  ItemDisplayCache one;
  ASSERT_EQ(ShowItemRows(Context(), readOnly, 1, one), 1);
  EXPECT_EQ(one[0].attribute, u"R");
}

TEST_F(ItemShowTest, InvalidParametersShowEmptyValuesButKeepUnits) {
  Put(model, 0x5000, 3, {30});
  ItemDisplayCache cache;
  ASSERT_EQ(ShowItemRows(Context(true), kPrinterSetupRows, 4, cache), 1);
  ASSERT_EQ(ShowItemRows(Context(false), kPrinterSetupRows, 4, cache), 1);
  for (const ItemDisplayEntry& entry : cache) EXPECT_EQ(entry.status, u"");
  EXPECT_EQ(cache[1].units, u"min");
  EXPECT_EQ(cache[3].units, u"min");
  EXPECT_EQ(cache[3].name, u"First Transfer Wait");
}

const ItemRow kCardTypeRows[] = {
    {247, 248, ReadOnly, 0x100},
    {249, 250, OptionList, 0x100},
    {251, 252, EditBox, 0x100},
};

TEST_F(ItemShowTest, CardTypeConfigRepeatsTheRowsPerEntry) {
  Put(model, 0x4800, 0, {0, 0, 0, 0});        // PVC, offset 0 shows 202
  Put(model, 0x4800, 16, {0, 4, 60, 0xCE});   // Card 2, speed 60, offset -50 shows 152
  Put(model, 0x4800, 20, {0, 9, 0xFB, 20});   // a code with no name shows its number
  ItemDisplayCache cache;
  ASSERT_EQ(ShowCardTypeConfig(Context(), kCardTypeRows, 3, cache), 1);
  ASSERT_EQ(cache.size(), 18u);
  EXPECT_EQ(cache[0].name, u"Card Type");
  EXPECT_EQ(cache[0].status, u"PVC");
  EXPECT_EQ(cache[2].status, u"202");
  EXPECT_EQ(cache[2].units, u"\u2103");
  EXPECT_EQ(cache[12].status, u"Card 2");
  EXPECT_EQ(cache[13].status, u"60");
  EXPECT_EQ(cache[13].units, u"mm/sec");
  EXPECT_EQ(cache[14].status, u"152");
  EXPECT_EQ(cache[15].status, u"9");
  EXPECT_EQ(cache[16].status, u"-5");
  EXPECT_EQ(cache[17].status, u"222");
  // Entries 0 to 2 and read-only rows are "R"; the editable rows of entries 3 to 5 "R&W".
  for (int e = 0; e < 6; ++e) {
    EXPECT_EQ(cache[3 * e].attribute, u"R") << e;
    EXPECT_EQ(cache[3 * e + 1].attribute, e >= 3 ? u"R&W" : u"R") << e;
    EXPECT_EQ(cache[3 * e + 2].attribute, e >= 3 ? u"R&W" : u"R") << e;
  }
}

const ItemRow kCleanRecordRows[] = {{444, 445, ReadOnly, 0x40000000}};

TEST_F(ItemShowTest, CleanRecordListsUpToTenRecordsAndMarksTheLatest) {
  struct Case {
    uint32_t cleanCounts;
    int result;
    std::size_t records;
    int current;
  };
  const Case cases[] = {{13, 1, 10, 2}, {10, 1, 10, 9}, {4, 1, 4, 3}, {1, 1, 1, 0}, {0, 0, 0, -1}};
  for (uint32_t i = 0; i < 10; ++i) PutU32(model.CleanRecord, 32 + 4 * i, 100 + i);
  ItemDisplayCache cache;
  for (const Case& c : cases) {
    PutU32(model.CleanRecord, 16, c.cleanCounts);
    cache.clear();
    // A cache listed with another record count is made again.
    ASSERT_EQ(FillCleanRecordEntries(Context(), kCleanRecordRows, 1, 0, cache), c.result);
    ASSERT_EQ(cache.size(), c.records) << c.cleanCounts;
    for (std::size_t i = 0; i < c.records; ++i) {
      std::u16string name = u"No." + std::u16string(1, u'0' + i) + u"'s Print Counts";
      if (static_cast<int>(i) == c.current) name = u"(current)" + name;
      EXPECT_EQ(cache[i].name, name) << c.cleanCounts;
      EXPECT_EQ(cache[i].status, u"10" + std::u16string(1, u'0' + i));
      EXPECT_EQ(cache[i].attribute, u"R");
    }
  }
  PutU32(model.CleanRecord, 16, 4);
  ASSERT_EQ(FillCleanRecordEntries(Context(), kCleanRecordRows, 1, 0, cache), 1);
  PutU32(model.CleanRecord, 16, 13);
  ASSERT_EQ(FillCleanRecordEntries(Context(), kCleanRecordRows, 1, 0, cache), 1);
  EXPECT_EQ(cache.size(), 10u);
  EXPECT_EQ(cache[9].status, u"109");

  ItemDisplayCache none;
  EXPECT_EQ(FillCleanRecordEntries(Context(false), kCleanRecordRows, 1, 0, none), 0);
  EXPECT_TRUE(none.empty());
}

TEST_F(ItemShowTest, CleanPeriodFillsTheShownRowsFromTheFront) {
  PutU32(model.CleanRecord, 16, 13);
  PutU32(model.CleanRecord, 20, 500);
  const ItemRow rows[] = {{447, 448, ReadOnly, 0x40000000}, {449, 450, ReadOnly, 0x40000000}};
  ItemDisplayCache cache(5);
  ASSERT_EQ(FillCleanPeriodEntries(Context(), rows, 2, 0, cache), 1);
  ASSERT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache[0].name, u"Clean Counts");
  EXPECT_EQ(cache[0].status, u"13");
  EXPECT_EQ(cache[1].name, u"Maximum Print Counts");
  EXPECT_EQ(cache[1].status, u"500");

  const ItemRow partly[] = {{447, 448, ReadOnly, 0x80}, {449, 450, ReadOnly, 0x40000000}};
  ASSERT_EQ(FillCleanPeriodEntries(Context(), partly, 2, 0x80, cache), 1);
  EXPECT_EQ(cache[0].name, u"Maximum Print Counts");
  EXPECT_EQ(cache[0].status, u"500");
  EXPECT_EQ(cache[1].name, u"") << "the unused entry stands for no row";

  ASSERT_EQ(FillCleanPeriodEntries(Context(false), rows, 2, 0, cache), 1);
  EXPECT_EQ(cache[0].status, u"");
  EXPECT_EQ(cache[1].attribute, u"R");
}

}  // namespace
