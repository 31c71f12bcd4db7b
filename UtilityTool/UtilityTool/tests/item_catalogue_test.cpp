/*
 * Builds the item catalogue for a mode, a ribbon code and a port kind, and compares the result
 * with literal text ids, attributes and group masks. BuildItemTables fills MainItems,
 * AllGroupsMask and the tables, which are keyed by main item id; BuildItemTableMaps comes after it
 * and gives MainItemRows, keyed by position in MainItems. A row added, moved or renumbered in the
 * catalogue has to be matched here.
 */
#include "item_catalogue.h"

#include <gtest/gtest.h>

#include <vector>

#include "item_texts.h"

namespace {

// Keeps order and duplicates, so one vector comparison covers count, order and stray rows;
// attributes and masks need checks of their own.
std::vector<int64_t> Names(const std::vector<ItemRow>& rows) {
  std::vector<int64_t> names;
  for (const ItemRow& row : rows) names.push_back(row.NameTextId);
  return names;
}

TEST(ItemCatalogueTest, EachModeHasItsTenMainItems) {
  ItemCatalogue catalogue;
  catalogue.BuildItemTables(UserMode, 0, 1);
  EXPECT_EQ(catalogue.MainItems,
            (std::vector<int64_t>{104, 365, 366, 138, 229, 246, 210, 367, 332, 129}));
  // Same object as above: ids left over from the user build would make this list longer than ten
  // and fail.
  catalogue.BuildItemTables(ServiceMode, 0, 1);
  EXPECT_EQ(catalogue.MainItems,
            (std::vector<int64_t>{368, 533, 534, 369, 402, 365, 129, 416, 443, 446}));
}

TEST(ItemCatalogueTest, OptionAndHeadInfoFollowTheMode) {
  ItemCatalogue catalogue;
  catalogue.BuildItemTables(UserMode, 0, 1);
  EXPECT_EQ(Names(catalogue.tables[129]), (std::vector<int64_t>{356, 358, 360, 362, 535, 537}));
  EXPECT_EQ(catalogue.tables[365][1].Attribute, ReadOnly);
  uint64_t userMask = catalogue.AllGroupsMask;
  catalogue.BuildItemTables(ServiceMode, 0, 1);
  EXPECT_EQ(Names(catalogue.tables[129]), (std::vector<int64_t>{429, 431, 433, 435, 535, 537}));
  EXPECT_EQ(Names(catalogue.tables[365]), (std::vector<int64_t>{105, 294, 268}));
  EXPECT_EQ(catalogue.tables[365][2].Attribute, EditBox);
  // Both modes' tables count, so only the service mode's Option rows add a bit.
  EXPECT_EQ(catalogue.AllGroupsMask & ~userMask, 0x800000u);
  // Bits 30, 27 and 10: comparing with the mask itself demands all three, where a nonzero test
  // would pass with one.
  EXPECT_EQ(userMask & 0x48000400u, 0x48000400u) << "service tables are built in user mode";
}

TEST(ItemCatalogueTest, PanelRowsFollowTheRibbon) {
  struct Case {
    int ribbon;
    std::vector<int64_t> balance;
    std::vector<int64_t> front;
  };
  // Row 383 ends each balance list, even with no panels. Front lists have two halves, so ribbon 10
  // gives one row in each (284, 276) and ribbon 28 adds two to each.
  const Case cases[] = {
      {0, {333, 335, 337, 339, 383}, {278, 280, 282, 284, 270, 272, 274, 276}},
      {28, {333, 335, 337, 339, 476, 477, 383},  // I before S
       {278, 280, 282, 284, 501, 502, 270, 272, 274, 276, 489, 490}},
      {10, {339, 383}, {284, 276}},
      {27, {383}, {}},  // white has no panel rows
      {6, {333, 335, 337, 339, 383}, {278, 280, 282, 284, 270, 272, 274, 276}},
      {16, {383}, {}},  // a code the table does not hold
  };
  for (const Case& c : cases) {
    ItemCatalogue catalogue;
    catalogue.BuildItemTables(UserMode, c.ribbon, 1);
    EXPECT_EQ(Names(catalogue.tables[367]), c.balance) << c.ribbon;
    EXPECT_EQ(Names(catalogue.tables[533]), c.front) << c.ribbon;
    EXPECT_EQ(catalogue.tables[534].size(), c.front.size()) << c.ribbon;
  }
  ItemCatalogue ymcksi;
  ymcksi.BuildItemTables(ServiceMode, 28, 1);
  const std::vector<ItemRow>& back = ymcksi.tables[534];
  ASSERT_EQ(back.size(), 12u);
  // Index 4 is the first row ribbon 28 adds and index 6 starts the second half. Its mask
  // 0x201000000 has bit 33 set, so GroupMask must stay wider than 32 bits.
  EXPECT_EQ(back[4].NameTextId, 495);
  EXPECT_EQ(back[4].IntroTextId, 525);
  EXPECT_EQ(back[4].GroupMask, 0x201000000u);
  EXPECT_EQ(back[6].NameTextId, 343);
  EXPECT_EQ(back[6].GroupMask, 0x1000002u);
  EXPECT_EQ(ymcksi.tables[367][5].GroupMask, 0x400000000u);
}

TEST(ItemCatalogueTest, NetworkAddressRowsAreReadOnlyOverTcpIp) {
  // Kind 4 is TCP/IP; the other kinds, -1 included, leave rows 1 to 4 editable. Row 6 is an edit
  // box in either case.
  for (int kind : {4, 1, 0, -1}) {
    ItemCatalogue catalogue;
    catalogue.BuildItemTables(UserMode, 0, kind);
    const std::vector<ItemRow>& rows = catalogue.tables[332];
    ASSERT_EQ(rows.size(), 8u);
    bool tcpIp = kind == 4;
    EXPECT_EQ(rows[1].Attribute, tcpIp ? ReadOnly : OptionList) << kind;
    for (int i = 2; i <= 4; ++i) EXPECT_EQ(rows[i].Attribute, tcpIp ? ReadOnly : EditBox) << kind;
    EXPECT_EQ(rows[6].Attribute, EditBox);
  }
}

TEST(ItemCatalogueTest, MapsHoldTheRowsByPositionAndEveryIdHasItsTexts) {
  ItemTextTable texts;
  texts.Build();
  for (UtilityMode mode : {UserMode, ServiceMode}) {
    ItemCatalogue catalogue;
    catalogue.BuildItemTables(mode, 28, 1);
    catalogue.BuildItemTableMaps();
    ASSERT_EQ(catalogue.MainItemRows.size(), 10u);
    for (int i = 0; i < 10; ++i) {
      EXPECT_NE(texts.Find(static_cast<int32_t>(catalogue.MainItems[i])), nullptr);
      for (const ItemRow& row : catalogue.MainItemRows[i]) {
        EXPECT_NE(texts.Find(static_cast<int32_t>(row.NameTextId)), nullptr) << row.NameTextId;
        EXPECT_NE(texts.Find(static_cast<int32_t>(row.IntroTextId)), nullptr) << row.IntroTextId;
        EXPECT_LE(catalogue.MainItemRows[i].size(), 20u);
      }
    }
  }
  ItemCatalogue user;
  user.BuildItemTables(UserMode, 0, 1);
  user.BuildItemTableMaps();
  // Position 7 of the user mode's main items is 367, so this is the balance table for ribbon 0
  // reached by position.
  EXPECT_EQ(Names(user.MainItemRows[7]), (std::vector<int64_t>{333, 335, 337, 339, 383}));
  EXPECT_EQ(user.MainItemRows[3].size(), 8u);
}

}  // namespace
