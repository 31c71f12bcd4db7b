/*
 * Checks the texts an item offers for choosing, from the lookup by item ID to the list control
 * that shows them. OptionTextsOf gives the list, or an empty result for an item without one, and
 * TakeItemValue turns a chosen text back into the byte stored in the parameter model. The tests
 * cover both directions, so a list whose texts or order no longer match the stored codes fails
 * here. The last test follows a list into the control through SetItemOptionTexts.
 */
#include "option_texts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editable_list_ctrl.h"
#include "item_value_take.h"
#include "winplat_testing/machine.h"
#include <wide_string.h>

namespace {

using Texts = std::vector<WideString>;

TEST(OptionTextsTest, ListsInTheirFixedOrder) {
  // The untouched model holds a card count of 0, so item 256 lists "0" twice: the fixed "0" and
  // the count held now.
  ParameterModel model;
  struct Case {
    int64_t id;
    Texts texts;
  } cases[] = {
      {185, {TEXT("OFF"), TEXT("ON")}},
      {238, {TEXT("Left"), TEXT("Right"), TEXT("Right Hrz")}},
      {240,
       {TEXT("Card cassette"), TEXT("Right(Auto)"), TEXT("Right(Manual)"), TEXT("Left(Auto)")}},
      {244, {TEXT("Auto"), TEXT("Back Up"), TEXT("Front Up")}},
      {320, {TEXT("Dynamic"), TEXT("Static")}},
      {435, {TEXT("Disconnect"), TEXT("Connect")}},
      {249, {TEXT("20"), TEXT("25"), TEXT("30"), TEXT("35"), TEXT("40"), TEXT("45"), TEXT("50")}},
      {256, {TEXT("0"), TEXT("0")}},
  };
  for (const Case& c : cases) {
    const auto texts = OptionTextsOf(c.id, model);
    // Stops here on an item without a list, because the next line dereferences the result.
    ASSERT_TRUE(texts) << c.id;
    EXPECT_EQ(*texts, c.texts) << c.id;
  }
  const auto ids = OptionTextsOf(318, model);
  ASSERT_TRUE(ids);
  ASSERT_EQ(ids->size(), 16u);
  EXPECT_EQ(ids->front(), TEXT("0"));
  EXPECT_EQ(ids->back(), TEXT("15"));
  EXPECT_FALSE(OptionTextsOf(353, model));
  EXPECT_FALSE(OptionTextsOf(211, model));
}

TEST(OptionTextsTest, CardCountOffersTheCountHeldNow) {
  ParameterModel model;
  // The count lies low byte first in bytes 5 to 7: 0x40, 0xE2, 0x01 make 0x01E240, which is
  // 123456.
  model.Group(0x4D01)[5] = 0x40;
  model.Group(0x4D01)[6] = 0xE2;
  model.Group(0x4D01)[7] = 0x01;
  EXPECT_EQ(*OptionTextsOf(256, model), (Texts{TEXT("0"), TEXT("123456")}));
}

// Every offered text takes back to a code the item shows with that same text.
TEST(OptionTextsTest, EveryOfferedTextTakesBack) {
  ItemTextTable names;
  names.Build();
  ParameterModel model;
  struct Case {
    int64_t id;
    uint16_t group;
    int offset;
    // The codes expected for the texts in list order. Position and code can differ: the second
    // text of item 240, "Right(Auto)", is stored as 2 and the third as 1.
    std::vector<int> codes;
  } cases[] = {
      {240, 0x4300, 22, {0, 2, 1, 3}},
      {244, 0x4300, 26, {0, 2, 1}},
      {320, 0x4500, 3, {0, 0x80}},
      {318, 0x4500, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {429, 0x4D04, 2, {0, 1}},
  };
  for (const Case& c : cases) {
    const Texts texts = *OptionTextsOf(c.id, model);
    ASSERT_EQ(texts.size(), c.codes.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      std::vector<WideString> lines{texts[i]};
      // No row expects 0x77, so a take that stores nothing fails the comparison below.
      model.Group(c.group)[c.offset] = 0x77;
      EXPECT_EQ(TakeItemValue({model, names, lines, nullptr}, c.id, 0), 1);
      EXPECT_EQ(model.Group(c.group)[c.offset], c.codes[i]) << c.id << " " << i;
    }
  }
}

TEST(OptionTextsTest, HandsTheListToTheControlAsComboBoxOptions) {
  winplat::testing::ScopedMachine machine;
  ParameterModel model;
  CEditAbleListCtrl list;
  EXPECT_EQ(SetItemOptionTexts(list, 387, model), 1);
  EXPECT_EQ(list.GetEditorKind(), CEditAbleListCtrl::ComboBoxEditor);
  ASSERT_EQ(list.GetOptionCount(), 2u);
  EXPECT_EQ(list.GetOptionText(1), TEXT("Yes"));
  // An item without a list leaves the kind and options as they were.
  list.SetEditOptions(CEditAbleListCtrl::EditBoxEditor, nullptr, 0);
  // The result is 1 here as well, so it does not tell whether a list was set. The two options
  // checked below are those of item 387.
  EXPECT_EQ(SetItemOptionTexts(list, 353, model), 1);
  EXPECT_EQ(list.GetEditorKind(), CEditAbleListCtrl::EditBoxEditor);
  EXPECT_EQ(list.GetOptionCount(), 2u);
}

}  // namespace
