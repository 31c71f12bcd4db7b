// The utility's texts by id: every text the dialog asks for is there and whole, and a lookup
// finds only the id it was given.
#include "item_texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "item_catalogue.h"
#include <wide_string.h>

namespace {

// The ids of the main items and of their rows' names and introductions, in either mode, for
// every ribbon code a printer could report and for both kinds of port.
std::set<int64_t> CatalogueTextIds() {
  std::set<int64_t> ids;
  for (UtilityMode mode : {UserMode, ServiceMode}) {
    for (int ribbon = 0; ribbon < 64; ++ribbon) {
      for (int portKind : {1, 4}) {
        ItemCatalogue catalogue;
        catalogue.BuildItemTables(mode, ribbon, portKind);
        ids.insert(catalogue.MainItems.begin(), catalogue.MainItems.end());
        for (const auto& [item, rows] : catalogue.tables) {
          ids.insert(item);
          for (const ItemRow& row : rows) {
            ids.insert(row.NameTextId);
            ids.insert(row.IntroTextId);
          }
        }
      }
    }
  }
  return ids;
}

// What the dialog's list and tree show: printable ASCII, the plus-minus sign and the
// ideographic full stop. A source file read in another encoding gives other characters.
bool Shown(WCHAR c) {
  return (c >= TEXT(' ') && c <= TEXT('~')) || c == TEXT('\u00B1') || c == TEXT('\u3002');
}

class ItemTextTableTest : public ::testing::Test {
 protected:
  void SetUp() override { table.Build(); }
  ItemTextTable table;
};

TEST_F(ItemTextTableTest, ABuildStartsFromAnEmptyTable) {
  const std::size_t built = table.size();
  ASSERT_GT(built, 0u);
  table.Build();
  EXPECT_EQ(table.size(), built);
  table.Clear();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.Find(104), nullptr);
}

TEST_F(ItemTextTableTest, EveryTextTheCatalogueNamesIsThereAndWhole) {
  const std::set<int64_t> ids = CatalogueTextIds();
  ASSERT_FALSE(ids.empty());
  for (int64_t id : ids) {
    const WideString text = table.Text(id);
    EXPECT_FALSE(text.empty()) << id;
    for (WCHAR c : text)
      EXPECT_TRUE(Shown(c)) << id << " holds U+" << std::hex << static_cast<int>(c);
  }
}

TEST_F(ItemTextTableTest, ALookupFindsOnlyItsOwnId) {
  const WideString printerInfo = table.Text(kPrinterInfo);
  ASSERT_FALSE(printerInfo.empty());
  ASSERT_NE(table.Find(static_cast<int32_t>(kPrinterInfo)), nullptr);
  EXPECT_EQ(*table.Find(static_cast<int32_t>(kPrinterInfo)), printerInfo);
  // An id beyond 32 bits is none of the table's, whatever its low half.
  EXPECT_EQ(table.Text(kPrinterInfo + (int64_t{1} << 32)), TEXT(""));
  EXPECT_EQ(table.Text(kPrinterInfo - (int64_t{1} << 32)), TEXT(""));
  EXPECT_EQ(table.Text(-1), TEXT(""));
  EXPECT_EQ(table.Find(0), nullptr);
}

}  // namespace
