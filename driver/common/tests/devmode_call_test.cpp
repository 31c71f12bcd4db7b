/*
 * Drives the driver's device-mode call through its four modes and compares public and private
 * records before and after. A call first settles the private output, by defaults, conversion or
 * merge, and with both public records present it also merges the public input into the public
 * output. Resolution, custom card size and locked orientation are then brought into step between
 * the private and public parts. The tests fill outputs with a byte pattern or start from known
 * records, so that a byte wrongly written or wrongly left alone shows. The last test checks the
 * public defaults against forms registered with a simulated spooler.
 */
#include "devmode_call.h"

#include <winspool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "unique_printer.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/spooler.h"
#include <wide_string.h>

namespace {

// Gives each test a complete, valid record of its own, so that the few fields it changes are the
// only difference from the defaults.
std::unique_ptr<PrivateDevmode> Defaults() {
  auto dm = std::make_unique<PrivateDevmode>();
  SetPrivateDevmodeDefaults(nullptr, dm.get());
  return dm;
}

// The comparison covers every byte of the record, padding included, so it also catches changes in
// fields that a test does not name.
bool Same(const PrivateDevmode& a, const PrivateDevmode& b) {
  return std::memcmp(&a, &b, sizeof(a)) == 0;
}

bool Same(const DEVMODEW& a, const DEVMODEW& b) {
  return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// Public records whose fields all differ, so that every copied field shows.
DEVMODEW PublicIn() {
  DEVMODEW dm = {};
  dm.dmCopies = 3;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  lstrcpynW(dm.dmFormName, TEXT("CR80"), CCHFORMNAME);
  // The name ends after CR80, so a copy that stops at the terminator would miss this character.
  dm.dmFormName[CCHFORMNAME - 1] = TEXT('z');  // the whole field is copied
  dm.dmPaperSize = 2;
  dm.dmPaperWidth = 540;
  dm.dmPaperLength = 856;
  dm.dmICMMethod = DMICMMETHOD_NONE;
  dm.dmDuplex = DMDUP_VERTICAL;
  dm.dmColor = DMCOLOR_COLOR;
  dm.dmCollate = 1;
  dm.dmYResolution = 1200;
  return dm;
}

DEVMODEW PublicOut() {
  DEVMODEW dm = {};
  // Two claims are set beforehand so that the tests can see them end: a merge drops the one for
  // collation, and a changed form size drops the one for the length.
  dm.dmFields = DM_COLLATE | DM_PAPERLENGTH;
  dm.dmCopies = 1;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  lstrcpynW(dm.dmFormName, TEXT("Other"), CCHFORMNAME);
  dm.dmPaperSize = 5;
  dm.dmPaperWidth = 540;
  dm.dmPaperLength = 856;
  dm.dmICMMethod = DMICMMETHOD_DRIVER;
  dm.dmDuplex = DMDUP_SIMPLEX;
  dm.dmColor = DMCOLOR_COLOR;
  dm.dmCollate = 1;
  dm.dmYResolution = 600;
  return dm;
}

TEST(DevModeCall, RefusesAMissingRecordAndUnknownModes) {
  OEMDMPARAM param = {};
  DEVMODEW in = PublicIn();
  DEVMODEW out = PublicOut();
  param.pPublicDMIn = &in;
  param.pPublicDMOut = &out;
  // The four known modes are 1 to 4, so 0 and 5 are the nearest values outside them.
  for (DWORD mode : {0u, 5u, 0xFFFFFFFFu}) {
    // Clearing the last error makes sure that the code read afterwards comes from this call.
    SetLastError(0);
    EXPECT_EQ(HandleOemDevMode(mode, &param), E_FAIL) << mode;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_TRUE(Same(out, PublicOut()));
  SetLastError(0);
  // A valid mode does not help when the parameter block itself is missing.
  EXPECT_EQ(HandleOemDevMode(OEMDM_SIZE, nullptr), E_FAIL);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(DevModeCall, SizeAndDefaults) {
  OEMDMPARAM param = {};
  // Asking for the size needs no records at all; the answer comes back in the buffer size.
  ASSERT_EQ(HandleOemDevMode(OEMDM_SIZE, &param), S_OK);
  EXPECT_EQ(param.cbBufSize, 22088u);

  auto out = std::make_unique<PrivateDevmode>();
  // The pattern proves that the defaults fill the whole record: a byte they skipped would still be
  // 0xAB in the comparison below.
  std::memset(out.get(), 0xAB, sizeof(*out));
  DEVMODEW publicIn = PublicIn();
  DEVMODEW publicOut = PublicOut();
  param = {.pPublicDMIn = &publicIn, .pPublicDMOut = &publicOut, .pOEMDMOut = out.get()};
  ASSERT_EQ(HandleOemDevMode(OEMDM_DEFAULT, &param), S_OK);
  EXPECT_EQ(param.cbBufSize, 22088u);
  // The input gets the public defaults, which then reach the output.
  EXPECT_EQ(publicIn.dmFields, 0x0281BD03u);
  EXPECT_EQ(WideString(publicIn.dmFormName), TEXT("CR80-Extra(56.0 x 89.4 mm)"));
  EXPECT_EQ(WideString(publicOut.dmFormName), TEXT("CR80-Extra(56.0 x 89.4 mm)"));
  // The public default is color, but the merge into the output turns a claimed color into
  // monochrome.
  EXPECT_EQ(publicOut.dmColor, DMCOLOR_MONOCHROME);
  // The private part takes the output's resolution; the rest are the defaults.
  auto expected = Defaults();
  expected->Resolution = publicOut.dmYResolution;
  EXPECT_TRUE(Same(*out, *expected));

  // Without a public input the call ends with the private defaults.
  std::memset(out.get(), 0xAB, sizeof(*out));
  publicOut = PublicOut();
  param = {.pPublicDMOut = &publicOut, .pOEMDMOut = out.get()};
  ASSERT_EQ(HandleOemDevMode(OEMDM_DEFAULT, &param), S_OK);
  EXPECT_TRUE(Same(*out, *Defaults()));
  // With no public input there is no public merge, so even the collation claim of the output
  // survives.
  EXPECT_TRUE(Same(publicOut, PublicOut()));
}

TEST(DevModeCall, ConvertCopiesOnlyARecordOfOurSignature) {
  auto in = Defaults();
  in->Ribbon = 5;
  in->Version = 1;
  auto out = Defaults();
  std::memset(out.get(), 0x5A, sizeof(*out));
  // The signatures of input and output are compared with each other. Here the output's is foreign,
  // so nothing of the input is taken, neither Ribbon 5 nor Version 1, and the output becomes the
  // plain defaults.
  out->Signature = 0x12345678;
  OEMDMPARAM param = {.pOEMDMIn = in.get(), .pOEMDMOut = out.get()};
  ASSERT_EQ(HandleOemDevMode(OEMDM_CONVERT, &param), S_OK);
  EXPECT_TRUE(Same(*out, *Defaults()));

  // Of a short record only its own bytes are taken, then the header is the current one.
  std::memset(out.get(), 0x5A, sizeof(*out));
  // Equal signatures let the copy go ahead.
  out->Signature = in->Signature;
  // With a Size of 100 the copy ends before byte 100. The first 12 bytes are header and get
  // current values, so 88 bytes, from 12 to 99, must match the input. Byte 100 keeps the pattern,
  // and so does Ribbon, which lies further on and reads 0x5A5A.
  in->Size = 100;
  in->PaperSize = 3;
  ASSERT_EQ(HandleOemDevMode(OEMDM_CONVERT, &param), S_OK);
  EXPECT_EQ(out->Size, 22088u);
  EXPECT_EQ(out->Signature, 0x504E4350u);
  // The input still says version 1, so this value shows that the header is written after the copy.
  EXPECT_EQ(out->Version, 21150u);
  EXPECT_EQ(std::memcmp(reinterpret_cast<BYTE*>(out.get()) + 12,
                        reinterpret_cast<BYTE*>(in.get()) + 12, 88),
            0);
  EXPECT_EQ(out->PaperSize, 3);
  EXPECT_EQ(reinterpret_cast<BYTE*>(out.get())[100], 0x5A);
  EXPECT_EQ(out->Ribbon, 0x5A5A);

  // A missing input or a missing output gives 0.
  EXPECT_EQ(ConvertPrivateDevmode(nullptr, nullptr, out.get()), 0);
  EXPECT_EQ(ConvertPrivateDevmode(nullptr, in.get(), nullptr), 0);
}

TEST(DevModeCall, MergeValidatesTheInputInPlace) {
  auto in = Defaults();
  // A brightness of 150 is out of range and goes back to 0. The input itself is corrected as well
  // as the output, so a caller must expect its own input record to change during a merge.
  in->FrontSide.Brightness = 150;
  in->OrientationLocked = 1;
  in->LockedOrientation = DMORIENT_PORTRAIT;
  auto out = Defaults();
  DEVMODEW publicOut = PublicOut();
  OEMDMPARAM param = {.pPublicDMOut = &publicOut, .pOEMDMIn = in.get(), .pOEMDMOut = out.get()};
  ASSERT_EQ(HandleOemDevMode(OEMDM_MERGE, &param), S_OK);
  EXPECT_EQ(in->FrontSide.Brightness, 0);
  EXPECT_EQ(out->FrontSide.Brightness, 0);
  EXPECT_EQ(out->OrientationLocked, 1u);
  // No public input was passed, so this change from landscape comes from the lock in the private
  // record and not from the public merge.
  EXPECT_EQ(publicOut.dmOrientation, DMORIENT_PORTRAIT);
}

// The public merge, which every mode ends with when it has both public records.
struct PublicMergeCase {
  const char* name;
  DWORD inFields;
  // Runs after the field bits are set, so a row can change the values or the bits themselves.
  void (*changeIn)(DEVMODEW&);
  void (*expectOut)(DEVMODEW&);  // applied to PublicOut()
};
void PrintTo(const PublicMergeCase& c, std::ostream* os) {
  *os << c.name;
}

class PublicMergeTest : public ::testing::TestWithParam<PublicMergeCase> {};

TEST_P(PublicMergeTest, CopiesWhatTheInputsFieldsName) {
  const PublicMergeCase& c = GetParam();
  // One expectation serves three modes, because without private records only the public merge can
  // change the output. The default mode is left out of the loop since it first overwrites the
  // public input with defaults, which would undo the row's setup.
  for (DWORD mode : {OEMDM_SIZE, OEMDM_CONVERT, OEMDM_MERGE}) {
    DEVMODEW in = PublicIn();
    in.dmFields = c.inFields;
    c.changeIn(in);
    DEVMODEW out = PublicOut();
    OEMDMPARAM param = {.pPublicDMIn = &in, .pPublicDMOut = &out};
    ASSERT_EQ(HandleOemDevMode(mode, &param), S_OK);

    DEVMODEW expected = PublicOut();
    // Every merge ends collation.
    expected.dmFields &= ~DM_COLLATE;
    expected.dmCollate = DMCOLLATE_FALSE;
    c.expectOut(expected);
    EXPECT_EQ(out.dmFields, expected.dmFields) << "mode " << mode;
    EXPECT_TRUE(Same(out, expected)) << "mode " << mode;
  }
}

// Both base records measure 540 x 856, so the size rules act only in rows that change a side. A
// value without its bit stays behind: with no bits set the output keeps 1 copy although the input
// says 3. Where a bit is set, the output gets both the value and the claim.
INSTANTIATE_TEST_SUITE_P(
    FieldBits, PublicMergeTest,
    ::testing::Values(
        PublicMergeCase{"NoBitsEndCollationAndKeepAnEqualSize", 0, [](DEVMODEW&) {},
                        [](DEVMODEW&) {}},
        PublicMergeCase{"Copies", DM_COPIES, [](DEVMODEW&) {},
                        [](DEVMODEW& o) {
                          o.dmFields |= DM_COPIES;
                          o.dmCopies = 3;
                        }},
        PublicMergeCase{"Orientation", DM_ORIENTATION, [](DEVMODEW&) {},
                        [](DEVMODEW& o) {
                          o.dmFields |= DM_ORIENTATION;
                          o.dmOrientation = DMORIENT_PORTRAIT;
                        }},
        PublicMergeCase{"FormNameAllCharacters", DM_FORMNAME, [](DEVMODEW&) {},
                        [](DEVMODEW& o) {
                          o.dmFields |= DM_FORMNAME;
                          std::memcpy(o.dmFormName, PublicIn().dmFormName, sizeof(o.dmFormName));
                        }},
        PublicMergeCase{"PaperSize", DM_PAPERSIZE, [](DEVMODEW&) {},
                        [](DEVMODEW& o) {
                          o.dmFields |= DM_PAPERSIZE;
                          o.dmPaperSize = 2;
                        }},
        PublicMergeCase{"IcmMethod", DM_ICMMETHOD, [](DEVMODEW&) {},
                        [](DEVMODEW& o) {
                          o.dmFields |= DM_ICMMETHOD;
                          o.dmICMMethod = DMICMMETHOD_NONE;
                        }},
        PublicMergeCase{"Duplex", DM_DUPLEX, [](DEVMODEW&) {},
                        [](DEVMODEW& o) {
                          o.dmFields |= DM_DUPLEX;
                          o.dmDuplex = DMDUP_VERTICAL;
                        }},
        PublicMergeCase{"ColorIsAlwaysMonochrome", DM_COLOR, [](DEVMODEW&) {},
                        [](DEVMODEW& o) {
                          o.dmFields |= DM_COLOR;
                          // Both records say color, so monochrome can only come from the merge
                          // itself. The row without bits shows that an unclaimed color is left as
                          // it is.
                          o.dmColor = DMCOLOR_MONOCHROME;
                        }},
        PublicMergeCase{"ClaimedWidth", DM_PAPERWIDTH, [](DEVMODEW&) {},
                        [](DEVMODEW& o) { o.dmFields |= DM_PAPERWIDTH; }},
        // A size that differs makes the input claim the custom size, not its form name.
        PublicMergeCase{"ChangedCustomSize", DM_FORMNAME,
                        [](DEVMODEW& i) {
                          i.dmPaperSize = DMPAPER_USER;
                          // A width of 550 against 540 is what triggers the rule. The input's
                          // claim of its form name is replaced by claims of paper size, width and
                          // length, so the output keeps its own form name.
                          i.dmPaperWidth = 550;
                        },
                        [](DEVMODEW& o) {
                          o.dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
                          o.dmPaperSize = DMPAPER_USER;
                          o.dmPaperWidth = 550;
                        }},
        // A differing size of a form makes the input claim the form; the differing length
        // follows unclaimed, and the output's claim of it ends.
        PublicMergeCase{"ChangedFormSize", DM_PAPERWIDTH | DM_PAPERLENGTH,
                        [](DEVMODEW& i) { i.dmPaperLength = 860; },
                        [](DEVMODEW& o) {
                          // Before the merge the output claims collation and length, and the input
                          // claims width and length. Afterwards only form name and paper size are
                          // claimed: 860 is stored as the length, but the form now stands for the
                          // size.
                          o.dmFields &= ~DM_PAPERLENGTH;
                          o.dmFields |= DM_FORMNAME | DM_PAPERSIZE;
                          std::memcpy(o.dmFormName, PublicIn().dmFormName, sizeof(o.dmFormName));
                          o.dmPaperSize = 2;
                          o.dmPaperLength = 860;
                        }}),
    [](const auto& row) { return std::string(row.param.name); });

// With a private output as well, the call keeps the private part and the public output's
// custom size in step.
struct CustomSizeCase {
  const char* name;
  // Paper sizes 0 and 256 mean a custom card, and another index, such as 2, means a form.
  SHORT paperSize;
  SHORT width;
  SHORT length;
  const WCHAR* formName;
  DWORD privateWidth;
  DWORD privateLength;
  // The values with After in their names are expected once the call returns; those before them are
  // the starting state of the public output and the private record.
  SHORT widthAfter;
  SHORT lengthAfter;
  DWORD privateWidthAfter;
  DWORD privateLengthAfter;
  const WCHAR* formNameAfter;
};
void PrintTo(const CustomSizeCase& c, std::ostream* os) {
  *os << c.name;
}

class CustomSizeTest : public ::testing::TestWithParam<CustomSizeCase> {};

TEST_P(CustomSizeTest, KeepsTheCustomCardWithinItsLimits) {
  const CustomSizeCase& c = GetParam();
  DEVMODEW out = PublicOut();
  out.dmPaperSize = c.paperSize;
  out.dmPaperWidth = c.width;
  out.dmPaperLength = c.length;
  std::memset(out.dmFormName, 0, sizeof(out.dmFormName));
  lstrcpynW(out.dmFormName, c.formName, CCHFORMNAME);
  // The input is an exact copy without claims, so the public merge finds no size difference and
  // the row tests the custom size step alone.
  DEVMODEW in = out;
  in.dmFields = 0;
  auto dm = Defaults();
  dm->CustomCardWidth = c.privateWidth;
  dm->CustomCardLength = c.privateLength;
  // One private record serves as input and output, so the conversion leaves its custom pair as the
  // row set it until the size step runs.
  OEMDMPARAM param = {
      .pPublicDMIn = &in, .pPublicDMOut = &out, .pOEMDMIn = dm.get(), .pOEMDMOut = dm.get()};
  ASSERT_EQ(HandleOemDevMode(OEMDM_CONVERT, &param), S_OK);

  EXPECT_EQ(out.dmPaperWidth, c.widthAfter);
  EXPECT_EQ(out.dmPaperLength, c.lengthAfter);
  EXPECT_EQ(dm->CustomCardWidth, c.privateWidthAfter);
  EXPECT_EQ(dm->CustomCardLength, c.privateLengthAfter);
  EXPECT_EQ(WideString(out.dmFormName), c.formNameAfter);
  // The resolution follows the public output in every row, the form paper included.
  EXPECT_EQ(dm->Resolution, out.dmYResolution);
}

// A valid public pair is stored in the private record: 550 x 860 replaces 540 x 856. If either
// public side is out of limits, the private pair goes the other way, so 700 x 900 becomes 560 x
// 890. If the private pair is invalid too, such as 0 x 0, both parts get 540 x 856. Form paper
// skips all of this, and 700 x 900 stays. Shorter names turn into User Defined, while the twelve
// characters of CR80-Classic stay.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CustomSizeTest,
    ::testing::Values(
        CustomSizeCase{"ValidSizeIsStored", 256, 550, 860, TEXT("User Defined"), 540, 856, 550, 860,
                       550, 860, TEXT("User Defined")},
        CustomSizeCase{"IndexZeroIsCustom", 0, 600, 950, TEXT(""), 540, 856, 600, 950, 600, 950,
                       TEXT("User Defined")},
        CustomSizeCase{"WideSizeTakesThePrivatePair", 256, 700, 900, TEXT("My card"), 560, 890, 560,
                       890, 560, 890, TEXT("User Defined")},
        CustomSizeCase{"InvalidPrivatePairFallsBack", 256, 700, 900, TEXT("User Defined"), 0, 0,
                       540, 856, 540, 856, TEXT("User Defined")},
        CustomSizeCase{"NegativeLengthIsOutOfRange", 256, 550, -900, TEXT("User Defined"), 560, 890,
                       560, 890, 560, 890, TEXT("User Defined")},
        CustomSizeCase{"AnyTwelveCharacterNameStays", 256, 700, 900, TEXT("CR80-Classic"), 560, 890,
                       560, 890, 560, 890, TEXT("CR80-Classic")},
        CustomSizeCase{"FormPaperLeavesThePairAlone", 2, 700, 900, TEXT("CR80"), 560, 890, 700, 900,
                       560, 890, TEXT("CR80")}),
    [](const auto& row) { return std::string(row.param.name); });

// A merged record is valid at the resolution the merge gave it: an area that fits a card at
// 1200 dpi does not fit one at 600.
TEST(DevModeCall, MergeValidatesAtTheMergedResolution) {
  auto in = Defaults();
  in->Resolution = 1200;
  // 4000 dots fit the long side at 1200 dpi, which is 4224, but not the 2112 at 600 dpi.
  in->FrontSide.BlackArea.Width = 4000;
  auto out = Defaults();
  DEVMODEW publicIn = PublicIn();
  // Without claims the 1200 dpi of the public input does not reach the output, which keeps its
  // 600. That value goes into the private output, and the area is then cut to 2112. Validating
  // before the resolution is taken over would let 4000 through.
  publicIn.dmFields = 0;
  DEVMODEW publicOut = PublicOut();
  OEMDMPARAM param = {.pPublicDMIn = &publicIn,
                      .pPublicDMOut = &publicOut,
                      .pOEMDMIn = in.get(),
                      .pOEMDMOut = out.get()};
  ASSERT_EQ(HandleOemDevMode(OEMDM_MERGE, &param), S_OK);
  EXPECT_EQ(out->Resolution, 600);
  EXPECT_EQ(out->FrontSide.BlackArea.Width, 2112);
}

// The record's own Size cannot make the call read past the block the caller holds.
TEST(DevModeCall, ConvertReadsNoMoreThanTheCallersBlock) {
  auto out = Defaults();
  std::memset(out.get(), 0x5A, sizeof(*out));
  auto in = Defaults();
  // The signatures must match, or the call would fall back to defaults and copy nothing.
  out->Signature = in->Signature;
  constexpr size_t kBlock = 64;
  // The input's block ends after 64 bytes: a guarded copy of them, its Size claiming all.
  std::vector<BYTE> block(kBlock);
  std::memcpy(block.data(), in.get(), kBlock);
  DEVMODEW publicIn = PublicIn();
  publicIn.dmFields = 0;
  // This is the one place that tells the real length of the private block. The record's own Size
  // and the buffer size below both name the full record, so a copy that trusted either would run
  // past the 64 bytes.
  publicIn.dmDriverExtra = kBlock;
  DEVMODEW publicOut = PublicOut();
  OEMDMPARAM param = {.pPublicDMIn = &publicIn,
                      .pPublicDMOut = &publicOut,
                      .pOEMDMIn = block.data(),
                      .pOEMDMOut = out.get(),
                      .cbBufSize = kPrivateDevmodeSize};
  ASSERT_EQ(HandleOemDevMode(OEMDM_CONVERT, &param), S_OK);
  // After the 12 header bytes, 52 bytes come from the block. Byte 64 of the output must still hold
  // the pattern.
  EXPECT_EQ(std::memcmp(reinterpret_cast<BYTE*>(out.get()) + 12, block.data() + 12, kBlock - 12),
            0);
  EXPECT_EQ(reinterpret_cast<BYTE*>(out.get())[kBlock], 0x5A);
  EXPECT_EQ(out->Size, kPrivateDevmodeSize);
}

TEST(DevModeCall, LockedOrientationWins) {
  auto dm = Defaults();
  dm->OrientationLocked = 1;
  dm->LockedOrientation = DMORIENT_PORTRAIT;
  DEVMODEW in = PublicIn();
  // The input claims landscape and the output starts with it, so the public merge alone would end
  // in landscape. Portrait at the end shows that the lock is applied after that merge.
  in.dmFields = DM_ORIENTATION;
  in.dmOrientation = DMORIENT_LANDSCAPE;
  DEVMODEW out = PublicOut();
  OEMDMPARAM param = {
      .pPublicDMIn = &in, .pPublicDMOut = &out, .pOEMDMIn = dm.get(), .pOEMDMOut = dm.get()};
  ASSERT_EQ(HandleOemDevMode(OEMDM_CONVERT, &param), S_OK);
  EXPECT_EQ(out.dmOrientation, DMORIENT_PORTRAIT);
}

TEST(PublicDefaults, TakeTheFallbackFormFromTheSpooler) {
  winplat::testing::ScopedMachine machine;
  winplat::testing::AddPrinter({.name = TEXT("V820")});
  // Form sizes are given in thousandths of a millimetre and the public record uses tenths, so
  // 56000 x 89400 must arrive as 560 x 894.
  winplat::testing::AddForm(
      {.name = TEXT("CR80"), .width = 54000, .length = 85600, .right = 54000, .bottom = 85600});
  winplat::testing::AddForm({.name = TEXT("CR80-Extra(56.0 x 89.4 mm)"),
                             .width = 56000,
                             .length = 89400,
                             .right = 56000,
                             .bottom = 89400});
  // Declared after the machine, the handle is destroyed before the simulated spooler it belongs
  // to.
  UniquePrinterHandle printer;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), printer.Put(), nullptr));

  DEVMODEW dm = PublicIn();
  // With the whole name filled, the check of the last character proves that the new name does not
  // leave old text in the tail of the field.
  std::fill(std::begin(dm.dmFormName), std::end(dm.dmFormName), TEXT('q'));
  EXPECT_EQ(SetPublicDevmodeDefaults(printer.Get(), &dm), 0);
  EXPECT_EQ(dm.dmFields, 0x0281BD03u);
  EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(dm.dmColor, DMCOLOR_COLOR);
  EXPECT_EQ(dm.dmPrintQuality, 600);
  EXPECT_EQ(dm.dmYResolution, 600);
  EXPECT_EQ(dm.dmCollate, DMCOLLATE_FALSE);
  EXPECT_EQ(dm.dmScale, 100);
  EXPECT_EQ(dm.dmCopies, 1);
  EXPECT_EQ(dm.dmDuplex, DMDUP_SIMPLEX);
  EXPECT_EQ(dm.dmDitherType, 1u);
  EXPECT_EQ(dm.dmMediaType, 0u);
  EXPECT_EQ(dm.dmICMMethod, static_cast<DWORD>(DMICMMETHOD_DRIVER));
  // CR80 is registered too, so the choice of the larger form comes from the defaults and not from
  // a lack of others.
  EXPECT_EQ(WideString(dm.dmFormName), TEXT("CR80-Extra(56.0 x 89.4 mm)"));
  EXPECT_EQ(dm.dmFormName[CCHFORMNAME - 1], TEXT('\0'));
  EXPECT_EQ(dm.dmPaperSize, 2);
  EXPECT_EQ(dm.dmPaperWidth, 560);
  EXPECT_EQ(dm.dmPaperLength, 894);

  // Without a printer the paper index stays and the size is 0.
  dm = PublicIn();
  // No form can be looked up without a printer handle. The index 2 is the caller's own value,
  // while the caller's 540 x 856 is replaced by 0 x 0, so the size is not usable as it stands.
  SetPublicDevmodeDefaults(nullptr, &dm);
  EXPECT_EQ(dm.dmPaperSize, 2);
  EXPECT_EQ(dm.dmPaperWidth, 0);
  EXPECT_EQ(dm.dmPaperLength, 0);
}

}  // namespace
