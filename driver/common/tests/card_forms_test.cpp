/*
 * Checks form lookup, paper selection and card size limits against a simulated spooler. Each test
 * gets its own machine with one open printer and adds the forms it needs; the order of adding
 * fixes their indexes, which start at 1. Index 256 stands for a size that belongs to no listed
 * form. Form sizes are in thousandths of a millimetre and public devmode sizes in tenths, so a
 * form width of 54000 is expected back as 540.
 */
#include "card_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "unique_printer.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/spooler.h"
#include <wide_string.h>

namespace {

namespace wt = winplat::testing;

// At 26 characters this name fits a FormRecord uncut, so the tests can compare it whole.
const WideString kFallback = TEXT("CR80-Extra(56.0 x 89.4 mm)");
// 35 characters: a FormRecord keeps 31 of them.
const WideString kLongName = TEXT("Card with a rather long name 123456");

// The imageable area is the whole sheet starting at 0, which is why the tests expect Right and
// Bottom to equal the width and length.
void AddCardForm(const WideString& name, int32_t width, int32_t length, uint32_t flags) {
  wt::AddForm({.name = name,
               .width = width,
               .length = length,
               .left = 0,
               .top = 0,
               .right = width,
               .bottom = length,
               .flags = flags});
}

// A printer "V820" and the forms Letter (1), CR80 (2), the fallback card (3) and a user form
// with a long name (4), unless a test asks for fewer.
class CardForms : public ::testing::Test {
 protected:
  void SetUp() override {
    wt::AddPrinter({.name = TEXT("V820")});
    // Printer_ is used by nearly all checks, so a failed open ends the test here instead of
    // letting it run on without a handle.
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), printer_.Put(), nullptr));
  }

  // The order of these calls sets the indexes. Without the fallback card the long-named form moves
  // up from 4 to 3.
  static void AddForms(bool withFallback = true) {
    AddCardForm(TEXT("Letter"), 215900, 279400, FORM_BUILTIN);
    AddCardForm(TEXT("CR80"), 54000, 85600, FORM_PRINTER);
    if (withFallback) AddCardForm(kFallback, 56000, 89400, FORM_PRINTER);
    AddCardForm(kLongName, 55000, 86000, FORM_USER);
  }

  // The size 123 x 456 matches none of the forms, so a test can tell a record that was left alone
  // from one that was rewritten. The form name is cut to 31 characters and a terminator.
  static DEVMODEW PublicOn(SHORT paperSize, const WCHAR* formName) {
    DEVMODEW dm = {};
    dm.dmPaperSize = paperSize;
    dm.dmPaperWidth = 123;
    dm.dmPaperLength = 456;
    lstrcpynW(dm.dmFormName, formName, CCHFORMNAME);
    return dm;
  }

  // Declared before printer_, so it is destroyed after it: the handle closes while the simulated
  // spooler still exists.
  wt::ScopedMachine machine_;
  UniquePrinterHandle printer_;
};

// Values no lookup would produce; a later byte comparison shows whether the record was written to.
constexpr FormRecord kUntouchedForm = {.FormFlags = 77, .FormName = {TEXT('x')}, .Width = -7};

// A name matches only if the given number of characters equals the form's entire name, case
// included. The second row passes a longer text with length 4 and so finds "CR80", while
// "CR80-Extra" with length 10 finds nothing.
TEST_F(CardForms, FindFormByNameMatchesTheWholeGivenLength) {
  AddForms();
  struct Case {
    const WCHAR* name;
    int length;
    SHORT index;
  };
  const Case cases[] = {
      {TEXT("CR80"), 4, 2},
      {TEXT("CR80-Extra(56.0 x 89.4 mm)"), 4, 2},  // only the first four characters are given
      {TEXT("CR8"), 3, 256},
      {TEXT("cr80"), 4, 256},
      {TEXT("CR80-Extra"), 10, 256},  // the start of a form's name is not the form
      {TEXT("CR80"), -1, 256},
  };
  for (const Case& c : cases) {
    FormRecord form = kUntouchedForm;
    EXPECT_EQ(FindFormByName(printer_.Get(), c.name, c.length, &form), c.index)
        << std::string(c.name, c.name + c.length);
    // A miss with a valid name and printer leaves the caller's record as it was, unlike the
    // missing arguments tested below.
    if (c.index == 256) {
      EXPECT_EQ(std::memcmp(&form, &kUntouchedForm, sizeof(form)), 0);
    }
  }

  FormRecord form = {};
  ASSERT_EQ(
      FindFormByName(printer_.Get(), kFallback.c_str(), static_cast<int>(kFallback.size()), &form),
      3);
  EXPECT_EQ(form.FormFlags, static_cast<DWORD>(FORM_PRINTER));
  EXPECT_EQ(WideString(form.FormName), kFallback);
  EXPECT_EQ(form.Width, 56000);
  EXPECT_EQ(form.Length, 89400);
  EXPECT_EQ(form.Right, 56000);
  EXPECT_EQ(form.Bottom, 89400);

  // The search uses all 35 characters even though the returned record has room for only 31, so the
  // cut must happen after the match.
  ASSERT_EQ(
      FindFormByName(printer_.Get(), kLongName.c_str(), static_cast<int>(kLongName.size()), &form),
      4);
  EXPECT_EQ(WideString(form.FormName), kLongName.substr(0, 31));
}

TEST_F(CardForms, FindFormByNameWithoutNameOrPrinterGivesTheStandardCard) {
  AddForms();
  // The open printer is paired with a null name, and the two unusable handles with a valid name,
  // so each pass has exactly one bad argument. All three return 256 and still fill the record with
  // the 54.0 x 85.6 mm card.
  for (HANDLE printer : {printer_.Get(), static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    const WCHAR* name = printer == printer_.Get() ? nullptr : TEXT("CR80");
    FormRecord form = kUntouchedForm;
    EXPECT_EQ(FindFormByName(printer, name, 4, &form), 256);
    EXPECT_EQ(form.FormFlags, 0u);
    EXPECT_EQ(form.FormName[0], TEXT('\0'));
    EXPECT_EQ(form.Width, 54000);
    EXPECT_EQ(form.Length, 85600);
    EXPECT_EQ(form.Left, 0);
    EXPECT_EQ(form.Top, 0);
    EXPECT_EQ(form.Right, 54000);
    EXPECT_EQ(form.Bottom, 85600);
  }
  // The record is optional on this path too.
  EXPECT_EQ(FindFormByName(nullptr, nullptr, 0, nullptr), 256);
}

// With an open printer and a real name, an empty form list is an ordinary miss: 256, and no
// standard card is written.
TEST_F(CardForms, FindFormByNameWithoutFormsGives256) {
  FormRecord form = kUntouchedForm;
  EXPECT_EQ(FindFormByName(printer_.Get(), TEXT("CR80"), 4, &form), 256);
  EXPECT_EQ(std::memcmp(&form, &kUntouchedForm, sizeof(form)), 0);
}

TEST_F(CardForms, GetFormByIndexReadsThePaperIndexesFormsName) {
  AddForms();
  // Longer than the name buffer holds: 63 of the 70 characters are expected back, followed by the
  // terminator.
  const WideString seventy(70, TEXT('n'));
  AddCardForm(seventy, 54000, 85600, FORM_USER);  // 5
  struct Case {
    SHORT index;
    int result;
    WideString name;  // empty: the buffer is untouched
  };
  // 0 and 256 both mean a custom size and yield a fixed name without consulting the list. Five
  // forms exist, so 6 is just past the end. -256 shows that the sign counts and only the positive
  // value is the custom size.
  const Case cases[] = {
      {0, 1, TEXT("User Defined")},
      {256, 1, TEXT("User Defined")},
      {2, 1, TEXT("CR80")},
      {5, 1, seventy.substr(0, 63)},
      {6, 0, TEXT("")},
      {-3, 0, TEXT("")},
      {-256, 0, TEXT("")},
  };
  for (const Case& c : cases) {
    WCHAR name[kFormNameBufferChars];
    // The filler shows whether a failed call wrote to the buffer.
    std::fill(std::begin(name), std::end(name), TEXT('#'));
    FORM_INFO_1W form = {.Flags = 99};
    EXPECT_EQ(GetFormByIndex(printer_.Get(), name, c.index, &form), c.result) << c.index;
    if (c.name.empty()) {
      EXPECT_EQ(name[0], TEXT('#')) << c.index;
    } else {
      EXPECT_EQ(WideString(name), c.name) << c.index;
    }
    // The form is filled only for a form of the list.
    const bool listed = c.result == 1 && c.index != 0 && c.index != 256;
    // Compares two conditions: the marker 99 must survive exactly when the index is not that of a
    // listed form.
    EXPECT_EQ(form.Flags == 99, !listed) << c.index;
    if (listed) {
      // The form's name points into the caller's buffer instead of to storage of its own, so the
      // form must not be used after that buffer is gone.
      EXPECT_EQ(form.pName, name);
    }
  }

  WCHAR name[kFormNameBufferChars] = {};
  FORM_INFO_1W form = {};
  ASSERT_EQ(GetFormByIndex(printer_.Get(), name, 3, &form), 1);
  EXPECT_EQ(form.Flags, static_cast<DWORD>(FORM_PRINTER));
  EXPECT_EQ(form.Size.cx, 56000);
  EXPECT_EQ(form.Size.cy, 89400);
  EXPECT_EQ(form.ImageableArea.right, 56000);

  // Without a form the name is still read, but the call fails.
  EXPECT_EQ(GetFormByIndex(printer_.Get(), name, 2, nullptr), 0);
  EXPECT_EQ(WideString(name), TEXT("CR80"));
  // A missing buffer or an invalid printer fails even though index 2 exists.
  EXPECT_EQ(GetFormByIndex(printer_.Get(), nullptr, 2, &form), 0);
  EXPECT_EQ(GetFormByIndex(INVALID_HANDLE_VALUE, name, 2, &form), 0);
}

// One row: the record's paper before the call, the papers the driver lists, and the result and
// record expected afterwards. An empty driverPapers means the printer is given no list at all.
struct EnsurePaperCase {
  const char* name;
  SHORT paperSize;
  const WCHAR* formName;
  std::vector<WideString> driverPapers;
  bool fallbackForm;
  int result;
  SHORT paperSizeAfter;
  const WCHAR* formNameAfter;
  SHORT widthAfter;
  SHORT lengthAfter;
};
// Found by GoogleTest through argument-dependent lookup, so a failure shows the row's name instead
// of its raw bytes.
void PrintTo(const EnsurePaperCase& c, std::ostream* os) {
  *os << c.name;
}

class EnsureDriverPaperTest : public CardForms,
                              public ::testing::WithParamInterface<EnsurePaperCase> {};

// The paper index is first turned into a form name, which is then sought among the driver's
// papers. If it is listed the record stays as it is; otherwise the fallback card's name, index and
// size are stored.
TEST_P(EnsureDriverPaperTest, KeepsAListedPaperElseTakesTheFallbackCard) {
  const EnsurePaperCase& c = GetParam();
  AddForms(c.fallbackForm);
  if (!c.driverPapers.empty()) wt::SetPrinterPaperNames(TEXT("V820"), c.driverPapers);
  DEVMODEW dm = PublicOn(c.paperSize, c.formName);

  EXPECT_EQ(EnsureDriverPaper(printer_.Get(), &dm), c.result);
  EXPECT_EQ(dm.dmPaperSize, c.paperSizeAfter);
  EXPECT_EQ(WideString(dm.dmFormName), c.formNameAfter);
  EXPECT_EQ(dm.dmPaperWidth, c.widthAfter);
  EXPECT_EQ(dm.dmPaperLength, c.lengthAfter);
}

// Copies kFallback, so it must stay below it: globals in one source file are constructed in order
// of definition.
const std::vector<WideString> kCardPapers = {TEXT("CR80"), kFallback};

// In UnlistedPaperMoves, index 1 is "Letter", which the driver does not list, so form 3 is taken
// and 56000 x 89400 becomes 560 x 894. If the fallback form is missing, its name is still stored
// and the call returns 1, but with index 256 and size 0 x 0. A result of 0 goes with an unchanged
// record.
INSTANTIATE_TEST_SUITE_P(
    Papers, EnsureDriverPaperTest,
    ::testing::Values(
        EnsurePaperCase{"ListedPaperStays", 2, TEXT("CR80"), kCardPapers, true, 1, 2, TEXT("CR80"),
                        123, 456},
        EnsurePaperCase{"UnlistedPaperMoves", 1, TEXT("Letter"), kCardPapers, true, 1, 3,
                        kFallback.c_str(), 560, 894},
        EnsurePaperCase{"CustomSizeMoves", 256, TEXT("User Defined"), kCardPapers, true, 1, 3,
                        kFallback.c_str(), 560, 894},
        EnsurePaperCase{"CustomSizeIndexZeroMoves", 0, TEXT("User Defined"), kCardPapers, true, 1,
                        3, kFallback.c_str(), 560, 894},
        EnsurePaperCase{"CustomSizeStaysWhenListed",
                        256,
                        TEXT("User Defined"),
                        {TEXT("CR80"), TEXT("User Defined")},
                        true,
                        1,
                        256,
                        TEXT("User Defined"),
                        123,
                        456},
        EnsurePaperCase{"WithoutTheFallbackFormTheSizeIsZero", 1, TEXT("Letter"), kCardPapers,
                        false, 1, 256, kFallback.c_str(), 0, 0},
        EnsurePaperCase{"NoDriverPapersChangesNothing",
                        1,
                        TEXT("Letter"),
                        {},
                        true,
                        0,
                        1,
                        TEXT("Letter"),
                        123,
                        456},
        EnsurePaperCase{"IndexPastTheFormsChangesNothing", 9, TEXT("Gone"), kCardPapers, true, 0, 9,
                        TEXT("Gone"), 123, 456},
        // A paper name that fills its 64 characters has no terminator: it ends with its slot.
        EnsurePaperCase{"FullLengthPaperNameIsReadWithinItsSlot",
                        4,
                        kLongName.c_str(),
                        {kLongName + WideString(64 - kLongName.size(), TEXT('z'))},
                        true,
                        1,
                        3,
                        kFallback.c_str(),
                        560,
                        894}),
    [](const auto& row) { return std::string(row.param.name); });

// Forms and papers are both in place, so only the bad argument can cause the 0. "Letter" is
// unlisted and would otherwise move to index 3, which makes the unchanged index 1 meaningful.
TEST_F(CardForms, EnsureDriverPaperNeedsAPrinterAndARecord) {
  AddForms();
  wt::SetPrinterPaperNames(TEXT("V820"), kCardPapers);
  DEVMODEW dm = PublicOn(1, TEXT("Letter"));
  EXPECT_EQ(EnsureDriverPaper(nullptr, &dm), 0);
  EXPECT_EQ(EnsureDriverPaper(INVALID_HANDLE_VALUE, &dm), 0);
  EXPECT_EQ(dm.dmPaperSize, 1);
  EXPECT_EQ(EnsureDriverPaper(printer_.Get(), nullptr), 0);
}

TEST_F(CardForms, SetPublicFormByNameStoresTheCutNameWithItsForm) {
  AddForms();
  DEVMODEW dm = PublicOn(1, TEXT("Letter"));
  // The function takes the address of a record pointer, so both that address and the pointer
  // behind it can be null; the rejected calls at the end try each.
  DEVMODEW* pdm = &dm;
  ASSERT_EQ(SetPublicFormByName(printer_.Get(), TEXT("CR80"), &pdm), 1);
  EXPECT_EQ(WideString(dm.dmFormName), TEXT("CR80"));
  EXPECT_EQ(dm.dmPaperSize, 2);
  EXPECT_EQ(dm.dmPaperWidth, 540);
  EXPECT_EQ(dm.dmPaperLength, 856);

  // The stored name is cut to 31 characters, and the form is looked up by the cut name.
  AddCardForm(kLongName.substr(0, 31), 57000, 88000, FORM_USER);  // 5
  // Form 4 has the full 35-character name and no longer matches after the cut. Index 5 and width
  // 570, from 57000, show that the shorter form was chosen.
  ASSERT_EQ(SetPublicFormByName(printer_.Get(), kLongName.c_str(), &pdm), 1);
  EXPECT_EQ(WideString(dm.dmFormName), kLongName.substr(0, 31));
  EXPECT_EQ(dm.dmFormName[31], TEXT('\0'));
  EXPECT_EQ(dm.dmPaperSize, 5);
  EXPECT_EQ(dm.dmPaperWidth, 570);

  // An unknown name is not a failure: it is stored and the call returns 1, with index 256 and a
  // zero size.
  ASSERT_EQ(SetPublicFormByName(printer_.Get(), TEXT("Unknown"), &pdm), 1);
  EXPECT_EQ(dm.dmPaperSize, 256);
  EXPECT_EQ(dm.dmPaperWidth, 0);
  EXPECT_EQ(dm.dmPaperLength, 0);

  DEVMODEW* none = nullptr;
  EXPECT_EQ(SetPublicFormByName(nullptr, TEXT("CR80"), &pdm), 0);
  EXPECT_EQ(SetPublicFormByName(printer_.Get(), nullptr, &pdm), 0);
  EXPECT_EQ(SetPublicFormByName(printer_.Get(), TEXT("CR80"), nullptr), 0);
  EXPECT_EQ(SetPublicFormByName(printer_.Get(), TEXT("CR80"), &none), 0);
  // The name from the last successful call shows that the rejected calls left the record alone.
  EXPECT_EQ(WideString(dm.dmFormName), TEXT("Unknown"));
}

TEST_F(CardForms, CardSizeMustLieWithinTheDriversExtents) {
  FormRecord card = {.Width = 54000, .Length = 85600};
  // Starting from 1 rather than 0 makes a write by the failing call visible.
  DWORD largest = 1;
  DWORD smallest = 1;
  EXPECT_EQ(GetPaperExtents(printer_.Get(), &largest, &smallest), 0);
  EXPECT_EQ(largest, 1u);
  EXPECT_EQ(IsCardSizeWithinExtents(&card, printer_.Get()), 0);

  // Each value packs the width in its low word and the length in its high word, in tenths of a
  // millimetre: 0x01F4 is 500 and 0x0320 is 800.
  wt::SetPrinterPaperExtents(TEXT("V820"), 0x032001F4, 0x03B60258);  // 500 x 800 .. 600 x 950
  ASSERT_EQ(GetPaperExtents(printer_.Get(), &largest, &smallest), 1);
  EXPECT_EQ(largest, 0x03B60258u);
  EXPECT_EQ(smallest, 0x032001F4u);

  struct Case {
    LONG width;
    LONG length;
    int within;
  };
  // The limits are inclusive, and each failing row is one thousandth of a millimetre outside one
  // of them. The comparison must keep that precision: 60001 divided down to tenths would be 600
  // and wrongly pass.
  const Case cases[] = {{54000, 85600, 1}, {50000, 80000, 1}, {60000, 95000, 1}, {49999, 85600, 0},
                        {60001, 85600, 0}, {54000, 79999, 0}, {54000, 95001, 0}};
  for (const Case& c : cases) {
    card.Width = c.width;
    card.Length = c.length;
    EXPECT_EQ(IsCardSizeWithinExtents(&card, printer_.Get()), c.within)
        << c.width << " x " << c.length;
  }
  EXPECT_EQ(IsCardSizeWithinExtents(&card, nullptr), 0);
  EXPECT_EQ(IsCardSizeWithinExtents(nullptr, printer_.Get()), 0);
}

}  // namespace
