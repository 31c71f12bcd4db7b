// The feature list read from the core once per plug-in object, and the Duplex, Orientation and
// ColorMode choices pushed back to it when a page applies the sheet.
#include <cstddef>
#include <cstring>
#include <string>

#include "settings_access.h"
#include "status_monitor_standin.h"
#include "ui_fixture.h"
#include <wide_string.h>

namespace ui_test {
namespace {

using Pair = std::pair<std::string, std::string>;

class FeaturePushTest : public UiPluginTest {
 protected:
  void SetUp() override {
    UiPluginTest::SetUp();
    ASSERT_TRUE(compstui_->Loaded());
  }

  // Opens a document sheet on the core's features and applies it from one page.
  void ApplyFrom(Sheet& sheet, size_t pageIndex) {
    PageWindow page(sheet.compstui.pages.at(pageIndex).page);
    ASSERT_NE(page.Handle(), nullptr);
    EXPECT_EQ(page.Notify(PSN_APPLY), PSNRET_NOERROR);
  }

  v820::testing::StatusMonitorStandIn monitor_;
};

struct PushCase {
  const char* name;
  SHORT duplex;
  SHORT orientation;
  SHORT colorMode;
  OptionPairs pairs;  // empty: nothing pushed
};

const PushCase kPushCases[] = {
    {"SimplexPortraitMono",
     DMDUP_SIMPLEX,
     DMORIENT_PORTRAIT,
     1,
     {{"Duplex", "NONE"}, {"Orientation", "PORTRAIT"}, {"ColorMode", ""}}},
    // The ColorMode options are known to the plug-in by no keyword: the pair names none.
    {"DuplexLandscapeColour",
     DMDUP_VERTICAL,
     DMORIENT_LANDSCAPE,
     2,
     {{"Duplex", "VERTICAL"}, {"Orientation", "LANDSCAPE_CC90"}, {"ColorMode", ""}}},
    {"ShortEdgeDuplexIsTheSameOption",
     DMDUP_HORIZONTAL,
     DMORIENT_LANDSCAPE,
     2,
     {{"Duplex", "VERTICAL"}, {"Orientation", "LANDSCAPE_CC90"}, {"ColorMode", ""}}},
    {"UnknownDuplexIsNone",
     0,
     DMORIENT_PORTRAIT,
     0,
     {{"Duplex", "NONE"}, {"Orientation", "PORTRAIT"}, {"ColorMode", ""}}},
    {"OrientationOutOfRangeIsLandscape",
     DMDUP_SIMPLEX,
     7,
     1,
     {{"Duplex", "NONE"}, {"Orientation", "LANDSCAPE_CC90"}, {"ColorMode", ""}}},
    // A ColorMode that is neither 1 nor 2 is the option index itself: 5 is none of two.
    {"ColorModeBeyondTheOptionsPushesNothing", DMDUP_SIMPLEX, DMORIENT_PORTRAIT, 5, {}},
};

void PrintTo(const PushCase& c, std::ostream* out) {
  *out << c.name;
}

class PushChoicesTest : public FeaturePushTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushChoicesTest, PushesWhatTheSettingsChoose) {
  const PushCase& c = GetParam();
  ASSERT_EQ(Publish(), S_OK);
  Sheet sheet(printer_.Get());
  sheet.publicDm.dmDuplex = c.duplex;
  sheet.publicDm.dmOrientation = c.orientation;
  sheet.privateDm->ColorMode = c.colorMode;
  ASSERT_EQ(Open(sheet), S_OK);
  ASSERT_NO_FATAL_FAILURE(ApplyFrom(sheet, 0));
  if (c.pairs.empty()) {
    EXPECT_TRUE(core_->pushes.empty());
  } else {
    ASSERT_EQ(core_->pushes.size(), 1u);
    EXPECT_EQ(core_->pushes[0], c.pairs);
  }
  // The apply went on either way.
  EXPECT_EQ(sheet.compstui.results.size(), 1u);
  Call(sheet, SheetKind::Document, PROPSHEETUI_REASON_DESTROY);
}

INSTANTIATE_TEST_SUITE_P(Settings, PushChoicesTest, ::testing::ValuesIn(kPushCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(FeaturePushTest, TheCardRibbonPagePushesEveryTimeTheOthersOnlyBeforeIt) {
  ASSERT_EQ(Publish(), S_OK);
  Sheet sheet(printer_.Get());
  ASSERT_EQ(Open(sheet), S_OK);
  // Page index of each apply, and the pushes counted after it.
  const std::pair<size_t, size_t> applies[] = {{1, 1}, {3, 2}, {0, 3}, {0, 4},
                                               {1, 4}, {2, 4}, {3, 4}};
  for (const auto& [pageIndex, pushes] : applies) {
    SCOPED_TRACE(pageIndex);
    ASSERT_NO_FATAL_FAILURE(ApplyFrom(sheet, pageIndex));
    EXPECT_EQ(core_->pushes.size(), pushes);
  }
  EXPECT_EQ(sheet.compstui.results.size(), std::size(applies));
  Call(sheet, SheetKind::Document, PROPSHEETUI_REASON_DESTROY);
}

TEST_F(FeaturePushTest, APaperThePushChangedIsRestored) {
  ASSERT_EQ(Publish(), S_OK);
  Sheet sheet(printer_.Get());
  ASSERT_EQ(Open(sheet), S_OK);
  const DEVMODEW before = sheet.publicDm;
  // The core moves its record to another paper, and to colour, as it applies the options.
  core_->onSetOptions = [&sheet] {
    sheet.publicDm.dmPaperSize = 9;
    lstrcpyW(sheet.publicDm.dmFormName, TEXT("A4"));
    sheet.publicDm.dmPaperWidth = 2100;
    sheet.publicDm.dmPaperLength = 2970;
    sheet.publicDm.dmColor = 2;
  };
  ASSERT_NO_FATAL_FAILURE(ApplyFrom(sheet, 0));
  ASSERT_EQ(core_->pushes.size(), 1u);
  EXPECT_EQ(sheet.publicDm.dmPaperSize, before.dmPaperSize);
  EXPECT_EQ(std::memcmp(sheet.publicDm.dmFormName, before.dmFormName, sizeof(before.dmFormName)),
            0);
  EXPECT_EQ(sheet.publicDm.dmPaperWidth, before.dmPaperWidth);
  EXPECT_EQ(sheet.publicDm.dmPaperLength, before.dmPaperLength);
  EXPECT_EQ(sheet.publicDm.dmColor, 2);

  // A push that keeps the paper leaves the form as the core set it.
  core_->onSetOptions = [&sheet] { lstrcpyW(sheet.publicDm.dmFormName, TEXT("Renamed")); };
  ASSERT_NO_FATAL_FAILURE(ApplyFrom(sheet, 0));
  EXPECT_EQ(WideString(sheet.publicDm.dmFormName), TEXT("Renamed"));
  Call(sheet, SheetKind::Document, PROPSHEETUI_REASON_DESTROY);
}

// A record that ends before the paper fields has none of its own to restore: what lies past
// its end is left as it is.
TEST_F(FeaturePushTest, ARecordWithoutThePaperFieldsIsNotWrittenPastItsEnd) {
  ASSERT_EQ(Publish(), S_OK);
  Sheet sheet(printer_.Get());
  ASSERT_EQ(Open(sheet), S_OK);
  sheet.publicDm.dmSize = offsetof(DEVMODEW, dmFormName);
  core_->onSetOptions = [&sheet] {
    sheet.publicDm.dmPaperSize = 9;
    lstrcpyW(sheet.publicDm.dmFormName, TEXT("Past the end"));
  };
  ASSERT_NO_FATAL_FAILURE(ApplyFrom(sheet, 0));
  ASSERT_EQ(core_->pushes.size(), 1u);
  EXPECT_EQ(WideString(sheet.publicDm.dmFormName), TEXT("Past the end"));
  EXPECT_EQ(sheet.compstui.results.size(), 1u);
  Call(sheet, SheetKind::Document, PROPSHEETUI_REASON_DESTROY);
}

TEST_F(FeaturePushTest, AFeatureTheCoreLacksIsLeftOut) {
  std::vector<Feature> features = V820Features();
  std::erase_if(features, [](const Feature& f) { return f.keyword == "Duplex"; });
  core_ = std::make_unique<FakeCore>(features);
  ASSERT_EQ(Publish(), S_OK);
  Sheet sheet(printer_.Get());
  sheet.publicDm.dmDuplex = DMDUP_VERTICAL;
  ASSERT_EQ(Open(sheet), S_OK);
  ASSERT_NO_FATAL_FAILURE(ApplyFrom(sheet, 0));
  ASSERT_EQ(core_->pushes.size(), 1u);
  EXPECT_EQ(core_->pushes[0], (OptionPairs{{"Orientation", "PORTRAIT"}, {"ColorMode", ""}}));
  Call(sheet, SheetKind::Document, PROPSHEETUI_REASON_DESTROY);
}

TEST_F(FeaturePushTest, AnEmptyListPushesNothing) {
  struct Case {
    const char* name;
    std::vector<Feature> features;
    bool compstui;
  } cases[] = {
      {"NoFeatures", {}, true},
      {"FeaturesWithoutDisplayNames", V820Features(), false},
      {"OnlyFeaturesThatAreNotPushed", {{"RESDLL", {"UniresDLL"}, "UniresDLL"}}, true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh plug-in object for each list.
    plugin_->Release();
    IClassFactory* factory = Factory();
    void* object = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, &object), S_OK);
    factory->Release();
    plugin_ = static_cast<IPrintOemUI2*>(object);
    core_ = std::make_unique<FakeCore>(c.features);
    // The display names come from the core's strings module, which the core has loaded.
    if (!c.compstui) compstui_.reset();
    ASSERT_EQ(Publish(), S_OK);

    Sheet sheet(printer_.Get());
    ASSERT_EQ(Open(sheet), S_OK);
    ASSERT_NO_FATAL_FAILURE(ApplyFrom(sheet, 0));
    EXPECT_TRUE(core_->pushes.empty());
    EXPECT_EQ(sheet.compstui.results.size(), 1u);
    Call(sheet, SheetKind::Document, PROPSHEETUI_REASON_DESTROY);
    compstui_ = std::make_unique<CompstuiStrings>();
  }
}

TEST_F(FeaturePushTest, TheCurrentOptionStandsWhenTheOrientationCannotBeRead) {
  // The core reports landscape as current; a sheet without a public record reads no
  // orientation of its own.
  std::vector<Feature> features = V820Features();
  features[1].current = "LANDSCAPE_CC90";
  features[2].current = "HORIZONTAL";
  core_ = std::make_unique<FakeCore>(features);
  ASSERT_EQ(Publish(), S_OK);
  Sheet sheet(printer_.Get());
  sheet.params.pPublicDM = nullptr;
  ASSERT_EQ(Open(sheet), S_OK);
  ASSERT_NO_FATAL_FAILURE(ApplyFrom(sheet, 0));
  ASSERT_EQ(core_->pushes.size(), 1u);
  EXPECT_EQ(core_->pushes[0],
            (OptionPairs{
                {"Duplex", "HORIZONTAL"}, {"Orientation", "LANDSCAPE_CC90"}, {"ColorMode", ""}}));
  Call(sheet, SheetKind::Document, PROPSHEETUI_REASON_DESTROY);
}

}  // namespace
}  // namespace ui_test
