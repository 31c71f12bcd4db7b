#include "item_texts.h"

#include <gtest/gtest.h>

#include <set>
#include <wide_string.h>

namespace {

class ItemTextTableTest : public ::testing::Test {
 protected:
  void SetUp() override { table.Build(); }
  ItemTextTable table;
};

TEST_F(ItemTextTableTest, HoldsEveryTextOnceAndNoUnusedId) {
  EXPECT_EQ(table.size(), 370u);
  table.Build();
  EXPECT_EQ(table.size(), 370u) << "a second build starts from an empty table";

  std::set<int> unused = {189, 264, 364, 471};
  for (int id = 139; id <= 184; ++id) unused.insert(id);
  for (int id = 192; id <= 201; ++id) unused.insert(id);
  for (int id = 204; id <= 209; ++id) unused.insert(id);
  for (int id = 219; id <= 228; ++id) unused.insert(id);
  for (int id = 104; id <= 540; ++id)
    EXPECT_EQ(table.Find(id) == nullptr, unused.count(id) == 1) << id;
  EXPECT_EQ(table.Find(103), nullptr);
  EXPECT_EQ(table.Find(541), nullptr);
  EXPECT_EQ(table.Text(139), TEXT(""));
}

TEST_F(ItemTextTableTest, TextsStandAsWritten) {
  struct Case {
    int32_t id;
    const WCHAR* text;
  };
  const Case cases[] = {
      {104, TEXT("Printer Info")},
      {130, TEXT("Option%d")},
      {230, TEXT("Card Type")},
      {247, TEXT("Card Type")},
      {356, TEXT("3 In 1 Card Reader")},
      {429, TEXT("3 In 1 Card Reader")},
      {444, TEXT("No.%d's Print Counts")},
      {352, TEXT("SPI Error Code\u3002")},
      {267,
       TEXT("The connection is interrupted. Check the cable and printer, then try again later. ")},
      {252, TEXT("Set the heater's temperature of card type \"%s\"(152 ~ 212).")},
      {342, TEXT("Adjust printer's YMC color's density(\u00B164).")},
      {271,
       TEXT("Adjust the offset of the front side's yellow color's transfer print position. The ")
           TEXT("direction of adjustment is parallel to the card's moving direction.(-127 ~ 127)")},
      {521,
       TEXT("Adjust the offset of the back side's black 2 color's transfer print position. The ")
           TEXT("direction of adjustment is perpendicular to the card's moving direction.(-10 ~ "
                "10)")},
      {532,
       TEXT("Adjust the offset of the front side's S Layer's transfer print position. The ") TEXT(
           "direction of adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
      {503, TEXT("Set Black 2 color's balance setting(\u00B164).")},
      {508, TEXT("Set S Layer's balance setting(\u00B164).")},
      {430, TEXT("The connection status of 3 In 1 Card Reader.")},
      {538, TEXT("The connection status of Laminator(right).")},
      {0x00570003, TEXT("The printer's interface is busy.")},
      {0x00450002, TEXT("No support printer present.")},
      {static_cast<int32_t>(0x4500A001u), TEXT("RFID module failure")},
  };
  for (const Case& c : cases) {
    const WideString* text = table.Find(c.id);
    ASSERT_NE(text, nullptr) << c.id;
    EXPECT_EQ(*text, c.text) << c.id;
  }
  EXPECT_EQ(table.Text(388).front(), TEXT('"'));
}

}  // namespace
