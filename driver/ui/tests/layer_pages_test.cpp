// The "Watermarks Setting" sheet and its layer pages shown from the resource library and used
// as a user uses them: the pages of each ribbon, what a page shows, typed values and chosen list
// entries, the sheet's OK and Cancel, and what lands in the settings.
#include "layer_pages_fixture.h"
#include "text_fit.h"
#include <wide_string.h>

namespace layer_test {
namespace {

// ---- The sheet ----

TEST_F(LayerPagesTest, SheetHoldsOnePageForEachSpecialPanelOfTheRibbon) {
  const struct {
    int ribbon;
    std::vector<WideString> titles;  // empty: no sheet
  } cases[] = {
      {kYmckh, {TEXT("H layer setting")}},
      {kYmcki, {TEXT("I layer setting")}},
      {kYmckiki, {TEXT("I layer setting")}},
      {kYmcs, {TEXT("S layer setting")}},
      {kYmcsk, {TEXT("S layer setting")}},
      {kYmcks, {TEXT("S layer setting")}},
      {kYmcfk, {TEXT("F layer setting")}},
      {kYmcksi, {TEXT("I layer setting"), TEXT("S layer setting")}},
      {kYmck, {}},
      {kWhite, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ribbon);
    privateDm_->Ribbon = static_cast<SHORT>(c.ribbon);
    // A new param for each ribbon starts Flags at 0, so the check after Cancel speaks for this
    // case alone. It has to be declared before run: locals are destroyed in reverse order, so the
    // sheet's thread is joined before the PageParam it works on goes away.
    PageParam param{0, &context_};
    if (c.titles.empty()) {
      // Called on the test's own thread, because without a page to show the call returns 0 instead
      // of running a sheet. Through SheetRun the test would wait for a window that never appears.
      EXPECT_EQ(ShowWatermarksSheet(&param, nullptr), 0);
      continue;
    }
    SheetRun run(&param);
    HWND page = Open(run);
    ASSERT_NE(page, nullptr);
    const wt::SheetInfo info = wt::ReadSheet(sheet_);
    EXPECT_EQ(info.caption, TEXT("Watermarks Setting"));
    EXPECT_FALSE(info.applyVisible);
    ASSERT_EQ(info.pages.size(), c.titles.size());
    for (size_t i = 0; i < c.titles.size(); ++i) {
      EXPECT_EQ(info.pages[i].title, c.titles[i]);
      // A property sheet creates a page's window when the page is first selected. Open already
      // returned the first one; a later page, such as S of YMCKSI at index 1, has no window to
      // read until SwitchTo selects it.
      HWND shown = i == 0 ? page : SwitchTo(static_cast<int>(i));
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(wt::WindowText(shown), TEXT("V820_") + c.titles[i]);
    }
    Press(wt::SheetButton::Cancel);
    // The result 1 says only that a sheet was shown: it comes after Cancel as well as after OK.
    // Whether settings changed is told by param.Flags.
    EXPECT_EQ(run.Join(), 1);
    EXPECT_EQ(param.Flags, 0);
  }
}

TEST_F(LayerPagesTest, SheetWithoutItsTemplateIsNotShown) {
  // The module handle is kept aside and put back at the end, because TearDown closes whatever
  // ResourceLibrary holds; left null, the library loaded in SetUp would stay loaded.
  HMODULE library = ResourceLibrary;
  ResourceLibrary = nullptr;
  PageParam param{0, &context_};
  EXPECT_EQ(ShowWatermarksSheet(&param, nullptr), 0);
  EXPECT_EQ(ShowHLayerSheet(&param, nullptr), 0);
  ResourceLibrary = library;
}

TEST(RibbonPanelBits, OnlyTheSpecialPanelRibbonsGetLayerPages) {
  // The sweep also feeds numbers that no branch below names, -1 among them; for those expected
  // stays empty, meaning no layer page at all.
  for (int ribbon = -1; ribbon <= 29; ++ribbon) {
    SCOPED_TRACE(ribbon);
    std::vector<int> kinds;
    for (int kind = 0; kind < kLayerPageKinds; ++kind)
      if (RibbonPanelBits(ribbon) & kLayerPages[kind].PanelBit) kinds.push_back(kind);
    std::vector<int> expected;
    if (ribbon == kYmckh) expected = {0};
    if (ribbon == kYmcki || ribbon == kYmckiki) expected = {1};
    if (ribbon == kYmcs || ribbon == kYmcsk || ribbon == kYmcks) expected = {2};
    if (ribbon == kYmcfk) expected = {3};
    if (ribbon == kYmcksi) expected = {1, 2};
    EXPECT_EQ(kinds, expected);
  }
}

TEST(LayerOfPage, EachPageEditsTheLayerOfItsPanel) {
  SideSettings side = {};
  const struct {
    LayerPageKind kind;
    int ribbon;
    int layer;  // -1: none
  } cases[] = {
      {LayerPageKind::H, kYmckh, 0},  {LayerPageKind::H, kYmcksi, 0},
      {LayerPageKind::H, kYmck, 0},   {LayerPageKind::I, kYmcki, 1},
      {LayerPageKind::I, kYmcksi, 1}, {LayerPageKind::I, kYmckiki, -1},
      {LayerPageKind::S, kYmcs, 2},   {LayerPageKind::S, kYmcsk, 2},
      {LayerPageKind::S, kYmcks, 2},  {LayerPageKind::S, kYmcksi, 2},
      {LayerPageKind::F, kYmcfk, 3},  {LayerPageKind::F, kYmcksi, -1},
      {LayerPageKind::F, 99, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " " + std::to_string(c.ribbon));
    // Addresses are compared, not contents: all layers of this zeroed block look alike, so only
    // the pointer tells which one was picked.
    EXPECT_EQ(LayerOfPage(c.kind, side, c.ribbon), c.layer < 0 ? nullptr : &side.Layers[c.layer]);
  }
}

// ---- A page's load ----

TEST_F(LayerPagesTest, PageShowsTheStoredLayer) {
  const struct {
    int ribbon;
    int layer;
    const WCHAR* letter;
    SHORT mode;
    int coverageEntries;
    int selected;  // of the coverage list
    const WCHAR* path;
    bool pathEnabled;
  } cases[] = {
      {kYmckh, 0, TEXT("H"), 2, 3, 2, TEXT("C:\\cards\\image.bmp"), true},
      {kYmckh, 0, TEXT("H"), 4, 3, -1, TEXT("C:\\cards\\panel.cex"),
       true},  // CE file: shown, not offered
      {kYmckh, 0, TEXT("H"), 1, 3, 1, TEXT(""), false},
      {kYmcki, 1, TEXT("I"), 3, 4, 3, TEXT(""), false},
      {kYmcki, 1, TEXT("I"), 0, 4, 0, TEXT(""), false},
      {kYmcs, 2, TEXT("S"), 2, 3, 2, TEXT("C:\\cards\\image.bmp"), true},
      {kYmcfk, 3, TEXT("F"), 2, 3, 2, TEXT("C:\\cards\\image.bmp"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ribbon) + " mode " + std::to_string(c.mode));
    privateDm_->Ribbon = static_cast<SHORT>(c.ribbon);
    LayerSettings& layer = Front(c.layer);
    layer.Value = 77;
    layer.CoverageMode = c.mode;
    layer.CoverageColor = 0;
    // Halftone methods count from 1 and list entries from 0, so method 3 must select entry 2,
    // "Ordered-Dithering". The colour is stored as the entry's own index.
    layer.HalftoneMethod = 3;
    // Both paths are filled in every case, so an empty edit in mode 1 shows that the mode hides
    // the path, not that none is stored.
    lstrcpyW(layer.ImagePath, TEXT("C:\\cards\\image.bmp"));
    lstrcpyW(layer.CexPath, TEXT("C:\\cards\\panel.cex"));
    PageParam param{0, &context_};
    SheetRun run(&param);
    HWND page = Open(run);
    ASSERT_NE(page, nullptr);
    const WideString letter = c.letter;
    EXPECT_EQ(Text(page, kValueLabel), letter + TEXT(" Value"));
    EXPECT_EQ(Text(page, kCoverageLabel), TEXT("Coverage areas of ") + letter + TEXT(" layer:"));
    EXPECT_EQ(Text(page, kPathLabel),
              TEXT("Path of custom bitmap file for define ") + letter + TEXT(" layer:"));
    EXPECT_EQ(Text(page, kColorLabel), TEXT("Bitmap's colors as coverage:"));
    EXPECT_EQ(Text(page, kValueRange), TEXT("(0~255)"));
    EXPECT_EQ(Text(page, kBrowseButton), TEXT("Browse(&W)"));
    EXPECT_EQ(Text(page, kOutputGroup), TEXT("Output"));
    EXPECT_FALSE(wt::ReadControl(GetDlgItem(page, kOkButton)).visible);
    EXPECT_EQ(Text(page, kValueEdit), TEXT("77"));
    const wt::ControlState coverage = wt::ReadControl(GetDlgItem(page, kCoverageList));
    EXPECT_EQ(static_cast<int>(coverage.entries.size()), c.coverageEntries);
    EXPECT_EQ(coverage.selection, c.selected);
    EXPECT_EQ(Selection(page, kColorList), 0);
    EXPECT_EQ(Selection(page, kHalftoneList), 2);
    EXPECT_EQ(wt::ReadControl(GetDlgItem(page, kHalftoneList)).entries,
              (std::vector<WideString>{TEXT("Error Diffusion"), TEXT("Threshold Value"),
                                           TEXT("Ordered-Dithering")}));
    EXPECT_EQ(Text(page, kPathEdit), c.path);
    for (int id : {kPathLabel, kPathEdit, kBrowseButton})
      EXPECT_EQ(Enabled(page, id), c.pathEnabled) << id;
    // The test creates no file at the stored bitmap path, yet OK must close the sheet: an
    // unchanged path does not hold it open.
    Press(wt::SheetButton::Ok);
    EXPECT_EQ(run.Join(), 1);
    EXPECT_EQ(param.Flags, 0) << "nothing changed";
  }
}

// Every label, button and list item of the I page shows whole, its bitmap path enabled.
TEST_F(LayerPagesTest, EveryShownTextAndListItemFitsItsControl) {
  privateDm_->Ribbon = static_cast<SHORT>(kYmcki);
  Front(1).CoverageMode = 2;
  lstrcpyW(Front(1).ImagePath, TEXT("C:\\cards\\image.bmp"));
  PageParam param{0, &context_};
  SheetRun run(&param);
  HWND page = Open(run);
  ASSERT_NE(page, nullptr);
  for (const text_fit::Fault& f : text_fit::FaultsOf(page, true))
    ADD_FAILURE() << text_fit::Describe(f);
  Press(wt::SheetButton::Cancel);
  run.Join();
}

// ---- Changes and the apply ----

TEST_F(LayerPagesTest, ChangesLandInTheEditedLayerOnOk) {
  enum class Act { None, TypeValue, Color, Halftone, Coverage };
  // Each row starts from value 100, colour 1, halftone 1 and mode 1. Typing 300 is limited to 255
  // and 007 becomes 7. Typing 100 over 100 leaves flags at 0, because a change is judged by the
  // resulting value and not by the typing. Halftone entry 1 is stored as method 2; colour and
  // coverage entries are stored unshifted.
  const struct {
    const char* name;
    Act act;
    WideString typed;  // for TypeValue
    int index;             // for the lists
    WideString shown;  // the value edit afterwards
    BYTE flags;
    BYTE value;
    SHORT color;
    DWORD halftone;
    SHORT mode;
  } cases[] = {
      {"nothing", Act::None, TEXT(""), 0, TEXT("100"), 0, 100, 1, 1, 1},
      {"300", Act::TypeValue, TEXT("300"), 0, TEXT("255"), 1, 255, 1, 1, 1},
      {"007", Act::TypeValue, TEXT("007"), 0, TEXT("7"), 1, 7, 1, 1, 1},
      {"100 again", Act::TypeValue, TEXT("100"), 0, TEXT("100"), 0, 100, 1, 1, 1},
      {"colour", Act::Color, TEXT(""), 0, TEXT("100"), 1, 100, 0, 1, 1},
      {"halftone only", Act::Halftone, TEXT(""), 1, TEXT("100"), 1, 100, 1, 2, 1},
      {"none", Act::Coverage, TEXT(""), 0, TEXT("100"), 1, 100, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one settings block, so each must undo what the previous OK stored. The
    // defaults also overwrite the ribbon, which is why it is set again afterwards, and the value
    // is moved off its default of 255 so that the row typing 300 shows a change.
    ASSERT_EQ(SetPrivateDevmodeDefaults(nullptr, privateDm_.get()), S_OK);
    privateDm_->Ribbon = static_cast<SHORT>(kYmckh);
    Front(kLayerH).Value = 100;
    const PrivateDevmode before = *privateDm_;
    PageParam param{0, &context_};
    SheetRun run(&param);
    HWND page = Open(run);
    ASSERT_NE(page, nullptr);
    switch (c.act) {
      case Act::None:
        break;
      case Act::TypeValue:
        TypeInto(page, kValueEdit, c.typed);
        break;
      case Act::Color:
        Choose(page, kColorList, c.index);
        break;
      case Act::Halftone:
        Choose(page, kHalftoneList, c.index);
        break;
      case Act::Coverage:
        Choose(page, kCoverageList, c.index);
        for (int id : {kPathLabel, kPathEdit, kBrowseButton}) EXPECT_FALSE(Enabled(page, id));
        break;
    }
    // Read before OK is pressed: the edit itself already shows the limited or shortened number,
    // 255 for a typed 300, while the settings still hold 100.
    EXPECT_EQ(Text(page, kValueEdit), c.shown);
    EXPECT_EQ(std::memcmp(privateDm_.get(), &before, sizeof(before)), 0)
        << "the settings wait for OK";
    Press(wt::SheetButton::Ok);
    EXPECT_EQ(run.Join(), 1);
    EXPECT_EQ(param.Flags, c.flags);
    // Read only after Join, when the sheet's thread has ended and can no longer write to the
    // settings.
    const LayerSettings& h = Front(kLayerH);
    EXPECT_EQ(h.Value, c.value);
    EXPECT_EQ(h.CoverageColor, c.color);
    EXPECT_EQ(h.HalftoneMethod, c.halftone);
    EXPECT_EQ(h.CoverageMode, c.mode);
    // Nothing but the H layer of the front block changes.
    PrivateDevmode expected = before;
    expected.FrontSide.Layers[kLayerH] = h;
    EXPECT_EQ(std::memcmp(privateDm_.get(), &expected, sizeof(expected)), 0);
  }
}

TEST_F(LayerPagesTest, CancelDropsTheChanges) {
  const PrivateDevmode before = *privateDm_;
  PageParam param{0, &context_};
  SheetRun run(&param);
  HWND page = Open(run);
  ASSERT_NE(page, nullptr);
  TypeInto(page, kValueEdit, TEXT("12"));
  // Entry 2 is the bitmap coverage, which enables the path controls at once. No path has been
  // chosen, but Cancel must close the sheet without asking for one.
  Choose(page, kCoverageList, 2);
  for (int id : {kPathLabel, kPathEdit, kBrowseButton}) EXPECT_TRUE(Enabled(page, id));
  Press(wt::SheetButton::Cancel);
  EXPECT_EQ(run.Join(), 1);
  EXPECT_EQ(param.Flags, 0);
  EXPECT_EQ(std::memcmp(privateDm_.get(), &before, sizeof(before)), 0);

  // The next opening starts again from the settings.
  SheetRun again(&param);
  page = Open(again);
  ASSERT_NE(page, nullptr);
  // 255 and 1 are the defaults stored by SetUp. Seeing 12 or entry 2 here would mean that the
  // cancelled page's working copy outlived its sheet.
  EXPECT_EQ(Text(page, kValueEdit), TEXT("255"));
  EXPECT_EQ(Selection(page, kCoverageList), 1);
  Press(wt::SheetButton::Ok);
  EXPECT_EQ(again.Join(), 1);
  EXPECT_EQ(param.Flags, 0);
}

TEST_F(LayerPagesTest, TwoPagesOfOneSheetBothStoreTheirLayers) {
  privateDm_->Ribbon = static_cast<SHORT>(kYmcksi);
  // On "Graphics(Back)" of a single-sided job without swap the back block is edited.
  context_.ActivePage = 3;
  const PrivateDevmode before = *privateDm_;
  PageParam param{0, &context_};
  SheetRun run(&param);
  HWND iPage = Open(run);
  ASSERT_NE(iPage, nullptr);
  TypeInto(iPage, kValueEdit, TEXT("100"));
  HWND sPage = SwitchTo(1);
  ASSERT_NE(sPage, nullptr);
  TypeInto(sPage, kValueEdit, TEXT("200"));
  SavePicture(sheet_, "watermarks_sheet_ymcksi.png");
  Press(wt::SheetButton::Ok);
  EXPECT_EQ(run.Join(), 1);
  // Both changed pages report through the same flag, so the result is 1 and not a count of pages.
  EXPECT_EQ(param.Flags, 1);
  PrivateDevmode expected = before;
  expected.BackSide.Layers[kLayerI].Value = 100;
  expected.BackSide.Layers[kLayerS].Value = 200;
  EXPECT_EQ(std::memcmp(privateDm_.get(), &expected, sizeof(expected)), 0);
}

TEST_F(LayerPagesTest, PageOfARibbonWithoutItsLayerEditsNothing) {
  privateDm_->Ribbon = static_cast<SHORT>(kYmckiki);
  const PrivateDevmode before = *privateDm_;
  PageParam param{0, &context_};
  SheetRun run(&param);
  HWND page = Open(run);
  ASSERT_NE(page, nullptr);
  for (int id : {kValueEdit, kCoverageList, kColorList, kHalftoneList, kPathEdit, kBrowseButton})
    EXPECT_FALSE(Enabled(page, id)) << id;
  EXPECT_EQ(Text(page, kValueEdit), TEXT(""));
  // The command goes straight to the page, whatever the state of its button, so the handler for
  // Clear runs with no layer behind it and must leave the settings untouched.
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(kClearButton, BN_CLICKED), 0);
  Press(wt::SheetButton::Ok);
  EXPECT_EQ(run.Join(), 1);
  EXPECT_EQ(param.Flags, 0);
  EXPECT_EQ(std::memcmp(privateDm_.get(), &before, sizeof(before)), 0);
}

// ---- The "Card && Ribbon" page's H layer sheet ----

TEST_F(LayerPagesTest, HLayerSheetEditsLayerZeroWhateverTheRibbon) {
  privateDm_->Ribbon = static_cast<SHORT>(kYmcksi);
  PageParam param{0, &context_};
  SheetRun run(&param, true);
  HWND page = Open(run, TEXT("H layer setting"));
  ASSERT_NE(page, nullptr);
  const wt::SheetInfo info = wt::ReadSheet(sheet_);
  ASSERT_EQ(info.pages.size(), 1u);
  EXPECT_EQ(info.pages[0].title, TEXT("H layer setting"));
  EXPECT_EQ(wt::WindowText(page), TEXT("V820_H layer setting"));
  TypeInto(page, kValueEdit, TEXT("9"));
  Press(wt::SheetButton::Ok);
  EXPECT_EQ(run.Join(), 1);
  EXPECT_EQ(param.Flags, 1);
  EXPECT_EQ(Front(kLayerH).Value, 9);
}

}  // namespace
}  // namespace layer_test
