#include "private_devmode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr size_t kFrontSide = 24;
constexpr size_t kBackSide = 6552;
constexpr size_t kSideSize = 6528;

// A default that is not zero, at its byte position in the stored record.
struct NonZeroField {
  size_t offset;
  size_t width;
  uint64_t value;
};

uint64_t ReadLe(const BYTE* bytes, size_t width) {
  uint64_t value = 0;
  for (size_t i = width; i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

std::vector<NonZeroField> RecordDefaults() {
  std::vector<NonZeroField> fields = {
      {0, 4, 22088},           // Size
      {4, 4, 0x504E4350},      // Signature 'PNCP', first letter most significant
      {8, 4, 21150},           // Version
      {16, 2, 2},              // ColorMode
      {20, 2, 1},              // Unit
      {13151, 1, 255},         // RibbonHVal
      {13152, 4, 1},           // AutoRbCheck
      {13160, 4, 1},           // IsSmEnable
      {13168, 4, 1},           // IsMnlEjectCrd
      {13176, 8, 0x170004E7},  // PrinterRibbonMask
      {13184, 8, 0x170004E7},  // AllowedRibbonMask
      {13192, 4, 1},           // HasDuplexUnit
      {13200, 2, 2},           // LockedOrientation
      {13204, 4, 540},         // CustomCardWidth
      {13208, 4, 856},         // CustomCardLength
      {22056, 8, 0x170000E0},  // SpecialPanelRibbonMask
      {22070, 2, 600},         // Resolution
      {22080, 2, 1},           // DuplexOverride
  };
  std::vector<NonZeroField> side = {
      {4, 2, 1},         // ColorStyle
      {12, 2, 3},        // Sharpness
      {14, 2, 20},       // preset 0 Brightness
      {16, 2, 40},       // preset 0 Contrast
      {18, 2, 20},       // preset 0 Saturation
      {20, 2, 3},        // preset 0 Sharpness
      {28, 2, 3},        // preset 1 Sharpness
      {36, 2, 3},        // preset 2 Sharpness
      {40, 2, 10},       // AuxIndex
      {564, 2, 1},       // BlackSettingsOn
      {570, 2, 1},       // BlackMethodKOnly
      {606, 2, 2112},    // BlackArea width
      {608, 2, 1324},    // BlackArea height
      {610, 2, 1},       // BlackObjectText
      {612, 2, 1},       // BlackObjectFigure
      {616, 2, 1},       // BlackObjectMonoImage
      {640, 2, 2112},    // TransferArea width
      {642, 2, 1324},    // TransferArea height
      {1760, 4, 1},      // ColorAllowed
      {1764, 4, 12},     // HalftoneParameter
      {1768, 4, 1},      // SpecialPanelsOn
      {5996, 4, 0x101},  // ResolutionModes
  };
  // NoBlackAreas and NonTransferAreas are {0, 0, 1, 1}.
  for (size_t k = 0; k < 3; ++k) {
    side.push_back({578 + 8 * k + 4, 2, 1});
    side.push_back({578 + 8 * k + 6, 2, 1});
  }
  for (size_t k = 0; k < 5; ++k) {
    side.push_back({644 + 8 * k + 4, 2, 1});
    side.push_back({644 + 8 * k + 6, 2, 1});
  }
  const uint64_t layerValue[4] = {255, 255, 255, 180};  // H, I, S, F
  const uint64_t layerCoverage[4] = {1, 0, 1, 1};
  for (size_t i = 0; i < 4; ++i) {
    const size_t layer = 1772 + 1056 * i;
    side.push_back({layer, 1, layerValue[i]});
    if (layerCoverage[i] != 0) side.push_back({layer + 2, 2, layerCoverage[i]});
    side.push_back({layer + 4, 2, 1});     // CoverageColor
    side.push_back({layer + 1048, 4, 1});  // HalftoneMethod
  }
  for (size_t face : {kFrontSide, kBackSide})
    for (const NonZeroField& f : side) fields.push_back({face + f.offset, f.width, f.value});
  return fields;
}

class PrivateDevmodeDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Start from garbage so that every byte the defaults leave zero shows.
    std::memset(&dm_, 0xAB, sizeof(dm_));
    ASSERT_EQ(SetPrivateDevmodeDefaults(nullptr, &dm_), S_OK);
  }
  const BYTE* Bytes() const { return reinterpret_cast<const BYTE*>(&dm_); }

  PrivateDevmode dm_;
};

TEST_F(PrivateDevmodeDefaultsTest, StoresTheDefaultsAndZeroElsewhere) {
  std::vector<bool> listed(sizeof(dm_), false);
  for (const NonZeroField& f : RecordDefaults()) {
    EXPECT_EQ(ReadLe(Bytes() + f.offset, f.width), f.value) << "at offset " << f.offset;
    for (size_t i = 0; i < f.width; ++i) listed[f.offset + i] = true;
  }
  // Every path, padding and reserved byte and every other field is zero.
  for (size_t i = 0; i < sizeof(dm_); ++i) {
    if (listed[i]) continue;
    ASSERT_EQ(Bytes()[i], 0) << "at offset " << i;
  }
}

TEST_F(PrivateDevmodeDefaultsTest, BothFacesAreByteIdentical) {
  EXPECT_EQ(std::memcmp(Bytes() + kFrontSide, Bytes() + kBackSide, kSideSize), 0);
}

TEST_F(PrivateDevmodeDefaultsTest, AreasCoverTheLandscapeCard) {
  for (const SideSettings* side : {&dm_.FrontSide, &dm_.BackSide}) {
    for (const Rect16& area : {side->BlackArea, side->TransferArea}) {
      EXPECT_EQ(area.X, 0);
      EXPECT_EQ(area.Y, 0);
      EXPECT_EQ(area.Width, 2112);
      EXPECT_EQ(area.Height, 1324);
    }
  }
}

TEST_F(PrivateDevmodeDefaultsTest, MasksHoldOnlyKnownRibbons) {
  for (UINT64 mask : {dm_.PrinterRibbonMask, dm_.AllowedRibbonMask, dm_.SpecialPanelRibbonMask})
    EXPECT_EQ(mask >> 29, 0u);
  // The white ribbon is known but not allowed.
  EXPECT_EQ(dm_.AllowedRibbonMask & (UINT64{1} << 27), 0u);
}

TEST(PrivateDevmodeDefaults, NullRecordIsRefused) {
  EXPECT_EQ(SetPrivateDevmodeDefaults(nullptr, nullptr), static_cast<HRESULT>(0x8000000A));
}

}  // namespace
