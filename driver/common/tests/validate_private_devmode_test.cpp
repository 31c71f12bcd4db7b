/*
 * Checks how a stored settings record is repaired: values outside their range are replaced and
 * everything else is left alone. Each parameterised case starts from the default record, stores
 * some values, and copies the result as the expectation, to which it applies just the replacements
 * it foresees. The validated record must then equal that copy byte for byte, so an unforeseen
 * change in another field also fails. A separate test covers the null record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "devmode_call.h"

namespace {

// One stored value and what validation makes of it; the rest of the record must not change.
struct ValidationCase {
  // Becomes the last part of the test's name, so it must be unique and consist of letters and
  // digits, as GoogleTest requires.
  const char* name;
  // Plain function pointers suffice because the lambdas in the table capture nothing.
  void (*store)(PrivateDevmode&);
  void (*expect)(PrivateDevmode&);  // applied to the record as stored
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const ValidationCase& c, std::ostream* os) {
  *os << c.name;
}

class ValidatePrivateDevmodeTest : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(ValidatePrivateDevmodeTest, ReplacesOnlyValuesOutOfRange) {
  const ValidationCase& c = GetParam();
  auto dm = std::make_unique<PrivateDevmode>();
  SetPrivateDevmodeDefaults(nullptr, dm.get());
  c.store(*dm);
  // Copied after store, so expect has to name just the fields that validation changes. Copying
  // earlier would make each stored value that is kept look like a difference.
  auto expected = std::make_unique<PrivateDevmode>(*dm);
  c.expect(*expected);

  // Replacing values still counts as success: the result is S_OK whether or not anything was out
  // of range.
  ASSERT_EQ(ValidatePrivateDevmode(dm.get()), S_OK);
  EXPECT_EQ(std::memcmp(dm.get(), expected.get(), sizeof(PrivateDevmode)), 0);
}

// Serves as store for the untouched defaults and as expect wherever validation must change
// nothing.
void Keep(PrivateDevmode&) {}

INSTANTIATE_TEST_SUITE_P(
    Fields, ValidatePrivateDevmodeTest,
    ::testing::Values(
        ValidationCase{"DefaultsAreValid", Keep, Keep},
        ValidationCase{"RecordFields",
                       [](PrivateDevmode& d) {
                         // Together with the limits case below, this pins the upper bounds:
                         // PaperSize 3 is kept while 4 becomes 0, and Rotate 4 is kept while 5
                         // becomes 0.
                         d.PaperSize = 4;
                         d.Duplex = -1;
                         d.UseBack = 4;
                         // Zero is itself out of range for this field, and its replacement is 2,
                         // unlike the zero fallbacks around it.
                         d.ColorMode = 0;
                         d.Rotate = 5;
                         d.Unit = 3;
                         d.Changed = 2;
                       },
                       [](PrivateDevmode& d) {
                         d.PaperSize = 0;
                         d.Duplex = 0;
                         d.UseBack = 0;
                         d.ColorMode = 2;
                         d.Rotate = 0;
                         d.Unit = 0;
                         d.Changed = 0;
                       }},
        ValidationCase{"RecordFieldsAtTheirLimits",
                       [](PrivateDevmode& d) {
                         d.PaperSize = 3;
                         d.Duplex = 3;
                         d.UseBack = 3;
                         d.ColorMode = 1;
                         d.Rotate = 4;
                         d.Unit = 2;
                         d.Changed = 1;
                       },
                       Keep},
        ValidationCase{"ColourAdjustmentOnBothFaces",
                       [](PrivateDevmode& d) {
                         // The accepted range is -100 to 100. Here 150, -101 and 101 fall back to
                         // 0, while the 100 and -100 stored beside them are kept and so are absent
                         // from the expectation.
                         d.FrontSide.Brightness = 150;
                         d.FrontSide.Contrast = -101;
                         d.FrontSide.Saturation = 100;
                         d.BackSide.Brightness = -100;
                         d.BackSide.Saturation = 101;
                         d.BackSide.HalftoneMode = 5;
                       },
                       [](PrivateDevmode& d) {
                         d.FrontSide.Brightness = 0;
                         d.FrontSide.Contrast = 0;
                         d.BackSide.Saturation = 0;
                         d.BackSide.HalftoneMode = 0;
                       }},
        ValidationCase{"SwitchesTakeTheirOwnFallbacks",
                       [](PrivateDevmode& d) {
                         d.FrontSide.AuxFlag = 2;
                         // The fallback for this index is 10, not 0 and not the nearest limit.
                         d.FrontSide.AuxIndex = 23;
                         d.FrontSide.BlackSettingsOn = 2;
                         d.FrontSide.BlackMethodKOnlyAlt = -1;
                         d.FrontSide.BlackMethodKOnly = 2;
                         d.FrontSide.BlackMethodCmyK = 2;
                         d.FrontSide.NoBlackAreaOn[2] = 2;
                         d.FrontSide.NonTransferOn = 2;
                         d.FrontSide.UvPatternOn = 2;
                         d.FrontSide.UvPatternGrayOn = -1;
                         d.FrontSide.UvPatternMonoOn = 3;
                       },
                       [](PrivateDevmode& d) {
                         d.FrontSide.AuxFlag = 0;
                         d.FrontSide.AuxIndex = 10;
                         // This switch and BlackMethodCmyK fall back to on, whereas the other
                         // switches in this case fall back to off.
                         d.FrontSide.BlackSettingsOn = 1;
                         d.FrontSide.BlackMethodKOnlyAlt = 0;
                         d.FrontSide.BlackMethodKOnly = 0;
                         d.FrontSide.BlackMethodCmyK = 1;
                         d.FrontSide.NoBlackAreaOn[2] = 0;
                         d.FrontSide.NonTransferOn = 0;
                         d.FrontSide.UvPatternOn = 0;
                         d.FrontSide.UvPatternGrayOn = 0;
                         d.FrontSide.UvPatternMonoOn = 0;
                       }},
        // The card is 2112 x 1324 dots at 600 dpi.
        ValidationCase{
            "AreasStayOnTheCard",
            [](PrivateDevmode& d) {
              // Positions must be below the card size, while sizes may equal it: X 2112 becomes 0,
              // but Width 2113 becomes 2112.
              d.FrontSide.BlackArea = {.X = 2112, .Y = 1324, .Width = 2113, .Height = 1325};
              // An empty size is kept for this area, so just X is repaired; Y 1323 is the last
              // valid row.
              d.FrontSide.NoBlackAreas[1] = {.X = -1, .Y = 1323, .Width = 0, .Height = 0};
              d.BackSide.TransferArea = {.X = 2111, .Y = -1, .Width = 0, .Height = 0};
              d.BackSide.NonTransferAreas[4] = {.X = 5, .Y = 5, .Width = 2112, .Height = 1325};
            },
            [](PrivateDevmode& d) {
              d.FrontSide.BlackArea = {.X = 0, .Y = 0, .Width = 2112, .Height = 1324};
              d.FrontSide.NoBlackAreas[1].X = 0;
              // For the transfer area an empty size is replaced by the whole card, unlike the
              // empty NoBlackAreas entry above. X 2111 is the last valid column and stays.
              d.BackSide.TransferArea = {.X = 2111, .Y = 0, .Width = 2112, .Height = 1324};
              d.BackSide.NonTransferAreas[4].Height = 1324;
            }},
        ValidationCase{"UvPatternPositions",
                       [](PrivateDevmode& d) {
                         // One coordinate of each pair is out of range and the other is at its
                         // last valid value, which shows that X and Y are repaired independently:
                         // (2112, 1323) becomes (0, 1323).
                         d.FrontSide.UvPatternGrayX = 2112;
                         d.FrontSide.UvPatternGrayY = 1323;
                         d.FrontSide.UvPatternMonoX = 2111;
                         d.FrontSide.UvPatternMonoY = -1;
                       },
                       [](PrivateDevmode& d) {
                         d.FrontSide.UvPatternGrayX = 0;
                         d.FrontSide.UvPatternMonoY = 0;
                       }},
        // Below 600 dpi the card is 0 dots wide.
        ValidationCase{"BelowTemplateResolutionEveryXAndWidthIsZero",
                       [](PrivateDevmode& d) {
                         d.Resolution = 300;
                         d.FrontSide.BlackArea = {.X = 5, .Y = 5, .Width = 100, .Height = 100};
                       },
                       [](PrivateDevmode& d) {
                         // Both faces are affected although the case stores an area on the front
                         // alone, because the default widths no longer fit either. Y 5 and Height
                         // 100 of the front's BlackArea are kept, so the vertical limit does not
                         // collapse with the width.
                         for (SideSettings* side : {&d.FrontSide, &d.BackSide}) {
                           side->BlackArea.X = 0;
                           side->BlackArea.Width = 0;
                           for (Rect16& area : side->NoBlackAreas) area.Width = 0;
                           side->TransferArea.Width = 0;
                           for (Rect16& area : side->NonTransferAreas) area.Width = 0;
                         }
                       }},
        ValidationCase{"TextsAreTerminatedInTheirLastElement",
                       [](PrivateDevmode& d) {
                         // Every element is filled, leaving no terminator anywhere in these texts.
                         for (int i = 0; i < 20; ++i) d.Password[i] = TEXT('p');
                         for (int i = 0; i < kSettingsPathChars; ++i) {
                           d.BackSide.AuxPath[i] = TEXT('a');
                           d.BackSide.UvPatternGrayPath[i] = TEXT('g');
                           d.BackSide.UvPatternMonoPath[i] = TEXT('m');
                         }
                       },
                       [](PrivateDevmode& d) {
                         // Just the last element is overwritten; the 19 characters before it must
                         // survive, so an overlong text is cut rather than cleared.
                         d.Password[19] = 0;
                         d.BackSide.AuxPath[259] = 0;
                         d.BackSide.UvPatternGrayPath[259] = 0;
                         d.BackSide.UvPatternMonoPath[259] = 0;
                       }},
        ValidationCase{"CustomCardFallsBackAsAPair",
                       [](PrivateDevmode& d) {
                         d.CustomCardWidth = 601;
                         d.CustomCardLength = 900;
                       },
                       [](PrivateDevmode& d) {
                         // Width and length are replaced together: 601 by 900 becomes 540 by 856,
                         // not a mix of stored and default values.
                         d.CustomCardWidth = 540;
                         d.CustomCardLength = 856;
                       }},
        ValidationCase{"UncheckedFieldsStay",
                       [](PrivateDevmode& d) {
                         // These values must come through unchanged. Adding a range check for one
                         // of these fields makes this case fail.
                         d.FrontSide.Monochrome = 9;
                         d.FrontSide.Sharpness = 99;
                         d.FrontSide.NonTransferAreaOn[0] = 5;
                         d.FrontSide.Layers[kLayerF].HalftoneMethod = 77;
                         d.Ribbon = 99;
                         d.RibbonMode = 9;
                         d.LaminatorConfig = 7;
                       },
                       Keep}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ValidatePrivateDevmode, RefusesANullRecord) {
  // The cast is needed because the literal is unsigned while HRESULT is signed.
  EXPECT_EQ(ValidatePrivateDevmode(nullptr), static_cast<HRESULT>(0x8000000A));
}

}  // namespace
