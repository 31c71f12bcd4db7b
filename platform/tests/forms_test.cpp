/*
 * Tests the print spooler's form calls and the paper queries of DeviceCapabilitiesW against a
 * printer that each fixture registers before the test body runs. The form tests go through one
 * open printer handle: helpers pack arguments into FORM_INFO_1W and read the list back as plain
 * structs, so a test changes the list, then compares what comes back. Forms are also planted
 * directly through the testing helpers where a test needs flags other than FORM_USER. Error codes
 * are read straight after the failing call, because a later call may replace the thread's last
 * error.
 */
#include <windows.h>
#include <winspool.h>

#include "winplat_testing/machine.h"
#include "winplat_testing/spooler.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// Owns its name and copies the numbers, so it stays valid after the byte buffer that EnumFormsW
// filled is gone.
struct Form {
  DWORD flags;
  std::u16string name;
  LONG width;
  LONG length;
  RECTL area;
};

class Forms : public ::testing::Test {
 protected:
  // The printer must exist before it can be opened. If the open fails, the fatal assertion skips
  // the test body, but TearDown still runs.
  void SetUp() override {
    winplat::testing::AddPrinter({.name = u"V820"});
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), &printer_, nullptr));
  }
  void TearDown() override { ClosePrinter(printer_); }

  // Uses the usual two calls: one with no buffer to learn the size, one to fetch. With no forms
  // the first call already succeeds, needed stays 0 and the second call gets an empty buffer.
  std::vector<Form> List() {
    DWORD needed = 0;
    DWORD count = 0;
    if (!EnumFormsW(printer_, 1, nullptr, 0, &needed, &count)) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    }
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(EnumFormsW(printer_, 1, buffer.data(), needed, &needed, &count));
    std::vector<Form> forms;
    // The structs lie at the front of the buffer and pName is a pointer, so each name is copied
    // into a string before the buffer is destroyed.
    const auto* infos = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
      forms.push_back({infos[i].Flags, infos[i].pName, infos[i].Size.cx, infos[i].Size.cy,
                       infos[i].ImageableArea});
    return forms;
  }

  // Returns the raw result instead of asserting, so tests can use it for refusals too. Sizes are
  // in thousandths of a millimetre: 54000 is 54 mm.
  BOOL Add(const WCHAR* name, LONG width, LONG length, RECTL area) {
    FORM_INFO_1W info = {.Flags = FORM_USER,
                         .pName = const_cast<LPWSTR>(name),
                         .Size = {.cx = width, .cy = length},
                         .ImageableArea = area};
    return AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
  }

  // The printable area is derived from the size and fills the whole sheet, so with a positive size
  // a refusal comes from the name or the form, not from the area.
  BOOL Set(const WCHAR* name, LONG width, LONG length) {
    FORM_INFO_1W info = {.Flags = FORM_USER,
                         .pName = const_cast<LPWSTR>(name),
                         .Size = {.cx = width, .cy = length},
                         .ImageableArea = {0, 0, width, length}};
    return SetFormW(printer_, const_cast<LPWSTR>(name), 1, reinterpret_cast<LPBYTE>(&info));
  }

  std::vector<std::u16string> Names() {
    std::vector<std::u16string> names;
    for (const Form& f : List()) names.push_back(f.name);
    return names;
  }

  // Constructed before SetUp and destroyed after TearDown, so it outlives the open printer handle.
  winplat::testing::ScopedMachine machine_;
  HANDLE printer_ = nullptr;
};

TEST_F(Forms, AnEmptyListNeedsNoBuffer) {
  // Starting at 7 shows that the call itself writes the zeros.
  DWORD needed = 7;
  DWORD count = 7;
  EXPECT_TRUE(EnumFormsW(printer_, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(count, 0u);
}

TEST_F(Forms, ListsFormsInTheOrderTheyWereAddedWithTheirFlags) {
  winplat::testing::AddForm({.name = u"Letter",
                             .width = 215900,
                             .length = 279400,
                             .right = 215900,
                             .bottom = 279400,
                             .flags = FORM_BUILTIN});
  winplat::testing::AddForm({.name = u"CR80",
                             .width = 54000,
                             .length = 85600,
                             .right = 54000,
                             .bottom = 85600,
                             .flags = FORM_PRINTER});
  // The leading blank, the double blank and the equals sign must come back unchanged. The area
  // differs from the size on all four sides, so a mixed-up field would show.
  ASSERT_TRUE(Add(TEXT(" Card  (wide) = 1"), 60000, 90000, {100, 200, 59000, 89000}));

  const std::vector<Form> forms = List();
  ASSERT_EQ(forms.size(), 3u);
  EXPECT_EQ(forms[0].name, u"Letter");
  EXPECT_EQ(forms[0].flags, static_cast<DWORD>(FORM_BUILTIN));
  EXPECT_EQ(forms[1].name, u"CR80");
  EXPECT_EQ(forms[1].flags, static_cast<DWORD>(FORM_PRINTER));
  EXPECT_EQ(forms[1].width, 54000);
  EXPECT_EQ(forms[1].length, 85600);
  EXPECT_EQ(forms[2].name, u" Card  (wide) = 1");
  EXPECT_EQ(forms[2].flags, static_cast<DWORD>(FORM_USER));
  EXPECT_EQ(forms[2].area.left, 100);
  EXPECT_EQ(forms[2].area.top, 200);
  EXPECT_EQ(forms[2].area.right, 59000);
  EXPECT_EQ(forms[2].area.bottom, 89000);

  // A buffer one byte short delivers nothing.
  DWORD needed = 0;
  DWORD count = 0;
  EnumFormsW(printer_, 1, nullptr, 0, &needed, &count);
  // With three forms listed needed is above zero, so subtracting one cannot wrap around.
  std::vector<BYTE> buffer(needed - 1);
  EXPECT_FALSE(EnumFormsW(printer_, 1, buffer.data(), needed - 1, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(count, 0u);
}

TEST_F(Forms, AddRefusesTakenNamesAndFormsThatAreNotWhole) {
  ASSERT_TRUE(Add(TEXT("Card"), 54000, 85600, {0, 0, 54000, 85600}));
  struct Case {
    const WCHAR* name;
    LONG width;
    LONG length;
    RECTL area;
    DWORD error;
  };
  // Each row breaks one rule. "CARD" clashes with "Card" because names compare without regard to
  // case; 54001 passes the width by one; a left edge of 500 lies beyond a right edge of 400; a top
  // of -1 lies above the sheet.
  const Case cases[] = {
      {TEXT("CARD"), 54000, 85600, {0, 0, 54000, 85600}, ERROR_FILE_EXISTS},
      {TEXT(""), 54000, 85600, {0, 0, 54000, 85600}, ERROR_INVALID_FORM_NAME},
      {nullptr, 54000, 85600, {0, 0, 54000, 85600}, ERROR_INVALID_FORM_NAME},
      {TEXT("Two\nlines"), 54000, 85600, {0, 0, 54000, 85600}, ERROR_INVALID_FORM_NAME},
      {TEXT("No width"), 0, 85600, {0, 0, 0, 85600}, ERROR_INVALID_FORM_SIZE},
      {TEXT("Area too wide"), 54000, 85600, {0, 0, 54001, 85600}, ERROR_INVALID_FORM_SIZE},
      {TEXT("Area turned"), 54000, 85600, {500, 0, 400, 85600}, ERROR_INVALID_FORM_SIZE},
      {TEXT("Area above"), 54000, 85600, {0, -1, 54000, 85600}, ERROR_INVALID_FORM_SIZE},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_FALSE(Add(c.name, c.width, c.length, c.area)) << "case " << i;
    EXPECT_EQ(GetLastError(), c.error) << "case " << i;
  }
  // A refused call must leave nothing behind, so only the first form remains.
  EXPECT_EQ(Names(), std::vector<std::u16string>{u"Card"});
}

TEST_F(Forms, SetAndDeleteKeepBuiltInForms) {
  winplat::testing::AddForm({.name = u"A4",
                             .width = 210000,
                             .length = 297000,
                             .right = 210000,
                             .bottom = 297000,
                             .flags = FORM_BUILTIN});
  ASSERT_TRUE(Add(TEXT("Card"), 54000, 85600, {0, 0, 54000, 85600}));
  ASSERT_TRUE(Add(TEXT("Wide"), 60000, 85600, {0, 0, 60000, 85600}));

  // Built-in forms exist but are protected, which gives ERROR_INVALID_PARAMETER; an unknown name
  // gives ERROR_INVALID_FORM_NAME instead.
  EXPECT_FALSE(Set(TEXT("A4"), 100000, 100000));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(DeleteFormW(printer_, const_cast<LPWSTR>(TEXT("A4"))));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(Set(TEXT("Missing"), 54000, 85600));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
  EXPECT_FALSE(DeleteFormW(printer_, const_cast<LPWSTR>(TEXT("Missing"))));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));

  // A changed form keeps its name and place.
  ASSERT_TRUE(Set(TEXT("card"), 55000, 86000));
  // The lookup for "card" ignores case, and the spelling passed in does not replace the stored
  // "Card". Index 1 lies between A4 and Wide.
  std::vector<Form> forms = List();
  ASSERT_EQ(forms.size(), 3u);
  EXPECT_EQ(forms[1].name, u"Card");
  EXPECT_EQ(forms[1].width, 55000);
  EXPECT_EQ(forms[1].length, 86000);

  // Deleting one moves the forms after it up by one place.
  ASSERT_TRUE(DeleteFormW(printer_, const_cast<LPWSTR>(TEXT("Card"))));
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"A4", u"Wide"}));
}

TEST_F(Forms, CallsWithAClosedHandleFail) {
  // A second handle is closed here, so printer_ stays open for TearDown.
  HANDLE closed = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), &closed, nullptr));
  ClosePrinter(closed);
  DWORD needed = 0;
  DWORD count = 0;
  // The list is empty, so an open handle would make this call succeed; the failure can only come
  // from the handle. Likewise "Card" was never added, yet the delete below reports the handle and
  // not the name.
  EXPECT_FALSE(EnumFormsW(closed, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(DeleteFormW(closed, const_cast<LPWSTR>(TEXT("Card"))));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

class DeviceCapabilitiesCalls : public ::testing::Test {
 protected:
  void SetUp() override { winplat::testing::AddPrinter({.name = u"V820"}); }
  winplat::testing::ScopedMachine machine_;
};

TEST_F(DeviceCapabilitiesCalls, PaperNamesFillSlotsOf64Characters) {
  const std::u16string full(64, u'F');
  const std::u16string longer(70, u'L');
  winplat::testing::SetPrinterPaperNames(u"V820", {u"CR80", full, longer});

  // Without an output buffer the call only counts the names. The lower-case printer name still
  // finds V820.
  EXPECT_EQ(DeviceCapabilitiesW(TEXT("v820"), nullptr, DC_PAPERNAMES, nullptr, nullptr), 3);
  // Three slots take 192 characters; the extra one at index 192 is a guard that must still hold
  // '#' afterwards.
  std::vector<WCHAR> names(3 * 64 + 1, u'#');
  ASSERT_EQ(DeviceCapabilitiesW(TEXT("V820"), nullptr, DC_PAPERNAMES, names.data(), nullptr), 3);
  EXPECT_EQ(std::u16string(names.data()), u"CR80");
  // The last character of the first slot was '#', so the short name's slot is padded to its end.
  EXPECT_EQ(names[63], u'\0');
  // A name of 64 characters fills its slot without a terminator; a longer one is cut.
  EXPECT_EQ(std::u16string(names.data() + 64, 64), full);
  EXPECT_EQ(std::u16string(names.data() + 128, 64), longer.substr(0, 64));
  EXPECT_EQ(names[192], u'#');
}

TEST_F(DeviceCapabilitiesCalls, ExtentsAreDeclaredOrMinusOne) {
  // Before anything is declared an extent is -1, while the paper name count is 0.
  EXPECT_EQ(DeviceCapabilitiesW(TEXT("V820"), nullptr, DC_MAXEXTENT, nullptr, nullptr), -1);
  EXPECT_EQ(DeviceCapabilitiesW(TEXT("V820"), nullptr, DC_PAPERNAMES, nullptr, nullptr), 0);
  // Each value packs the width in the low word and the length in the high word: 0x01F4 is 500 and
  // 0x0320 is 800.
  winplat::testing::SetPrinterPaperExtents(u"V820", 0x032001F4, 0x03B60258);
  EXPECT_EQ(DeviceCapabilitiesW(TEXT("V820"), nullptr, DC_MINEXTENT, nullptr, nullptr), 0x032001F4);
  EXPECT_EQ(DeviceCapabilitiesW(TEXT("V820"), nullptr, DC_MAXEXTENT, nullptr, nullptr), 0x03B60258);
  // An undeclared extent also gives -1, so the last error is what tells an unknown printer apart.
  EXPECT_EQ(DeviceCapabilitiesW(TEXT("Other"), nullptr, DC_MAXEXTENT, nullptr, nullptr), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

}  // namespace
