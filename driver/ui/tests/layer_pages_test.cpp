// The "Watermarks Setting" sheet and its layer pages shown from the resource library and used
// as a user uses them: typed values, chosen list entries, the file dialog answered, message
// boxes read, the sheet's OK and Cancel; what lands in the settings, and pictures of the sheet.
#include <gtest/gtest.h>
#include <prsht.h>
#include <winplat_testing/dialogs.h>
#include <winplat_testing/file_dialogs.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/sheets.h>
#include <winplat_testing/spooler.h>
#include <winplat_testing/windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "graphics_dialogs.h"
#include "layer_page.h"
#include "private_devmode.h"
#include "ribbon_type.h"
#include "sheet_context.h"
#include "ui_module.h"

namespace {

namespace wt = winplat::testing;
using namespace layer_page;

constexpr int kYmck = static_cast<int>(RibbonType::YMCK);
constexpr int kYmckh = static_cast<int>(RibbonType::YMCKH);
constexpr int kYmcfk = static_cast<int>(RibbonType::YMCFK);
constexpr int kYmcki = static_cast<int>(RibbonType::YMCKI);
constexpr int kYmckiki = static_cast<int>(RibbonType::YMCKIKI);
constexpr int kYmcs = static_cast<int>(RibbonType::YMCS);
constexpr int kYmcsk = static_cast<int>(RibbonType::YMCSK);
constexpr int kYmcks = static_cast<int>(RibbonType::YMCKS);
constexpr int kYmcksi = static_cast<int>(RibbonType::YMCKSI);
constexpr int kWhite = static_cast<int>(RibbonType::White);

void SavePicture(HWND window, const std::string& name) {
  const auto path = std::filesystem::path(::testing::TempDir()) / name;
  EXPECT_TRUE(wt::SaveWindowPng(window, path.string()));
  if (const char* keep = std::getenv("V820_KEEP_PNG"))
    std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                               std::filesystem::copy_options::overwrite_existing);
}

void WriteMachineFile(const std::u16string& path, const std::vector<BYTE>& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  CloseHandle(file);
}

// A bottom-up BMP whose pixels are black on the right half and white on the left.
std::vector<BYTE> HalfBlackBmp(LONG width, LONG height, WORD bits) {
  const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  const DWORD colours = bits == 1 ? 2 : 0;
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + colours * 4;
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = bits;
  info.biClrUsed = colours;
  std::vector<BYTE> bytes(file.bfOffBits + stride * static_cast<size_t>(height));
  file.bfSize = static_cast<DWORD>(bytes.size());
  std::memcpy(bytes.data(), &file, sizeof(file));
  std::memcpy(bytes.data() + sizeof(file), &info, sizeof(info));
  if (colours) {
    const BYTE palette[8] = {0, 0, 0, 0, 255, 255, 255, 0};  // 0 black, 1 white
    std::memcpy(bytes.data() + sizeof(file) + sizeof(info), palette, sizeof(palette));
  }
  for (LONG y = 0; y < height; ++y) {
    BYTE* row = bytes.data() + file.bfOffBits + stride * static_cast<size_t>(y);
    for (LONG x = 0; x < width / 2; ++x) {
      if (bits == 1) {
        row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      } else {
        std::memset(row + x * (bits / 8), 255, bits / 8);
      }
    }
  }
  return bytes;
}

// The sheet shown modally on a thread of its own, as the Graphics page shows it.
class SheetRun {
 public:
  SheetRun(PageParam* param, bool hLayerOnly = false)
      : thread_([=, this] {
          result_ =
              hLayerOnly ? ShowHLayerSheet(param, nullptr) : ShowWatermarksSheet(param, nullptr);
        }) {}
  ~SheetRun() { Join(); }
  HWND Wait(const std::u16string& caption = u"Watermarks Setting") {
    return wt::WaitForSheet(caption);
  }
  int Join() {
    if (thread_.joinable()) thread_.join();
    return result_.load();
  }

 private:
  std::atomic<int> result_{-2};
  std::thread thread_;
};

class LayerPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wt::AddPrinter({});
    ResourceLibrary = LoadLibraryW(u"TLV820RC.dll");
    ASSERT_NE(ResourceLibrary, nullptr);
    ASSERT_EQ(SetPrivateDevmodeDefaults(nullptr, privateDm_.get()), S_OK);
    privateDm_->Ribbon = static_cast<SHORT>(kYmckh);
    publicDm_.dmSize = sizeof(DEVMODEW);
    lstrcpyW(publicDm_.dmDeviceName, u"V820");
    publicDm_.dmDuplex = DMDUP_SIMPLEX;
    context_.PrivateDm = privateDm_.get();
    context_.PublicDm = &publicDm_;
    context_.ActivePage = 2;  // the "Graphics" page: the front block, single-sided
  }
  void TearDown() override {
    if (ResourceLibrary) FreeLibrary(ResourceLibrary);
    ResourceLibrary = nullptr;
  }

  LayerSettings& Front(int index) { return privateDm_->FrontSide.Layers[index]; }

  // Opens the sheet; the first page's window (null when it did not show).
  HWND Open(SheetRun& run, const std::u16string& caption = u"Watermarks Setting") {
    sheet_ = run.Wait(caption);
    if (!sheet_) return nullptr;
    return wt::ReadSheet(sheet_).currentPage;
  }
  HWND SwitchTo(int index) {
    if (!wt::SwitchSheetTab(sheet_, index)) return nullptr;
    return wt::ReadSheet(sheet_).currentPage;
  }
  void Press(wt::SheetButton button) { EXPECT_TRUE(wt::PressSheetButton(sheet_, button)); }

  wt::ScopedMachine machine_;
  std::unique_ptr<PrivateDevmode> privateDm_ = std::make_unique<PrivateDevmode>();
  DEVMODEW publicDm_ = {};
  SheetContext context_ = {};
  HWND sheet_ = nullptr;
};

std::u16string Text(HWND page, int id) {
  return wt::ReadControl(GetDlgItem(page, id)).text;
}
bool Enabled(HWND page, int id) {
  return wt::ReadControl(GetDlgItem(page, id)).enabled;
}
int Selection(HWND page, int id) {
  return wt::ReadControl(GetDlgItem(page, id)).selection;
}

// Replaces an edit's text as a user does: a click into it, everything selected, typed over.
void TypeInto(HWND page, int id, const std::u16string& text) {
  HWND edit = GetDlgItem(page, id);
  wt::Click(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  wt::TypeText(text);
  wt::WaitIdle(page);
}

// Selects a list entry as the list tells the page.
void Choose(HWND page, int id, int index) {
  HWND list = GetDlgItem(page, id);
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  wt::WaitIdle(page);
}

// The colour at the centre of the preview, at (fx, fy) of its width and height.
COLORREF PreviewPixel(HWND page, double fx = 0.5, double fy = 0.5) {
  HWND preview = GetDlgItem(page, kPreview);
  RECT r = {};
  GetClientRect(preview, &r);
  HDC dc = GetDC(preview);
  const COLORREF colour =
      GetPixel(dc, static_cast<int>(r.right * fx), static_cast<int>(r.bottom * fy));
  ReleaseDC(preview, dc);
  return colour;
}

// ---- The sheet ----

TEST_F(LayerPagesTest, SheetHoldsOnePageForEachSpecialPanelOfTheRibbon) {
  const struct {
    int ribbon;
    std::vector<std::u16string> titles;  // empty: no sheet
  } cases[] = {
      {kYmckh, {u"H layer setting"}},
      {kYmcki, {u"I layer setting"}},
      {kYmckiki, {u"I layer setting"}},
      {kYmcs, {u"S layer setting"}},
      {kYmcsk, {u"S layer setting"}},
      {kYmcks, {u"S layer setting"}},
      {kYmcfk, {u"F layer setting"}},
      {kYmcksi, {u"I layer setting", u"S layer setting"}},
      {kYmck, {}},
      {kWhite, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ribbon);
    privateDm_->Ribbon = static_cast<SHORT>(c.ribbon);
    PageParam param{0, &context_};
    if (c.titles.empty()) {
      EXPECT_EQ(ShowWatermarksSheet(&param, nullptr), 0);
      continue;
    }
    SheetRun run(&param);
    HWND page = Open(run);
    ASSERT_NE(page, nullptr);
    const wt::SheetInfo info = wt::ReadSheet(sheet_);
    EXPECT_EQ(info.caption, u"Watermarks Setting");
    EXPECT_FALSE(info.applyVisible);
    ASSERT_EQ(info.pages.size(), c.titles.size());
    for (size_t i = 0; i < c.titles.size(); ++i) {
      EXPECT_EQ(info.pages[i].title, c.titles[i]);
      HWND shown = i == 0 ? page : SwitchTo(static_cast<int>(i));
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(wt::WindowText(shown), u"V820_" + c.titles[i]);
    }
    Press(wt::SheetButton::Cancel);
    EXPECT_EQ(run.Join(), 1);
    EXPECT_EQ(param.Flags, 0);
  }
}

TEST_F(LayerPagesTest, SheetWithoutItsTemplateIsNotShown) {
  HMODULE library = ResourceLibrary;
  ResourceLibrary = nullptr;
  PageParam param{0, &context_};
  EXPECT_EQ(ShowWatermarksSheet(&param, nullptr), 0);
  EXPECT_EQ(ShowHLayerSheet(&param, nullptr), 0);
  ResourceLibrary = library;
}

TEST(RibbonPanelBits, OnlyTheSpecialPanelRibbonsGetLayerPages) {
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
    EXPECT_EQ(LayerOfPage(c.kind, side, c.ribbon), c.layer < 0 ? nullptr : &side.Layers[c.layer]);
  }
}

// ---- A page's load ----

TEST_F(LayerPagesTest, PageShowsTheStoredLayer) {
  const struct {
    int ribbon;
    int layer;
    const char16_t* letter;
    SHORT mode;
    int coverageEntries;
    int selected;  // of the coverage list
    const char16_t* path;
    bool pathEnabled;
  } cases[] = {
      {kYmckh, 0, u"H", 2, 3, 2, u"C:\\cards\\image.bmp", true},
      {kYmckh, 0, u"H", 4, 3, -1, u"C:\\cards\\panel.cex", true},  // CE file: shown, not offered
      {kYmckh, 0, u"H", 1, 3, 1, u"", false},
      {kYmcki, 1, u"I", 3, 4, 3, u"", false},
      {kYmcki, 1, u"I", 0, 4, 0, u"", false},
      {kYmcs, 2, u"S", 2, 3, 2, u"C:\\cards\\image.bmp", true},
      {kYmcfk, 3, u"F", 2, 3, 2, u"C:\\cards\\image.bmp", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ribbon) + " mode " + std::to_string(c.mode));
    privateDm_->Ribbon = static_cast<SHORT>(c.ribbon);
    LayerSettings& layer = Front(c.layer);
    layer.Value = 77;
    layer.CoverageMode = c.mode;
    layer.CoverageColor = 0;
    layer.HalftoneMethod = 3;
    lstrcpyW(layer.ImagePath, u"C:\\cards\\image.bmp");
    lstrcpyW(layer.CexPath, u"C:\\cards\\panel.cex");
    PageParam param{0, &context_};
    SheetRun run(&param);
    HWND page = Open(run);
    ASSERT_NE(page, nullptr);
    const std::u16string letter = c.letter;
    EXPECT_EQ(Text(page, kValueLabel), letter + u" Value");
    EXPECT_EQ(Text(page, kCoverageLabel), u"Coverage areas of " + letter + u" layer:");
    EXPECT_EQ(Text(page, kPathLabel),
              u"Path of custom bitmap file for define " + letter + u" layer:");
    EXPECT_EQ(Text(page, kColorLabel), u"Bitmap's colors as coverage:");
    EXPECT_EQ(Text(page, kValueRange), u"(0~255)");
    EXPECT_EQ(Text(page, kBrowseButton), u"Browse(&W)");
    EXPECT_EQ(Text(page, kOutputGroup), u"Output");
    EXPECT_FALSE(wt::ReadControl(GetDlgItem(page, kOkButton)).visible);
    EXPECT_EQ(Text(page, kValueEdit), u"77");
    const wt::ControlState coverage = wt::ReadControl(GetDlgItem(page, kCoverageList));
    EXPECT_EQ(static_cast<int>(coverage.entries.size()), c.coverageEntries);
    EXPECT_EQ(coverage.selection, c.selected);
    EXPECT_EQ(Selection(page, kColorList), 0);
    EXPECT_EQ(Selection(page, kHalftoneList), 2);
    EXPECT_EQ(wt::ReadControl(GetDlgItem(page, kHalftoneList)).entries,
              (std::vector<std::u16string>{u"Error Diffusion", u"Threshold Value",
                                           u"Ordered-Dithering"}));
    EXPECT_EQ(Text(page, kPathEdit), c.path);
    for (int id : {kPathLabel, kPathEdit, kBrowseButton})
      EXPECT_EQ(Enabled(page, id), c.pathEnabled) << id;
    Press(wt::SheetButton::Ok);
    EXPECT_EQ(run.Join(), 1);
    EXPECT_EQ(param.Flags, 0) << "nothing changed";
  }
}

// ---- Changes and the apply ----

TEST_F(LayerPagesTest, ChangesLandInTheEditedLayerOnOk) {
  enum class Act { None, TypeValue, Color, Halftone, Coverage };
  const struct {
    const char* name;
    Act act;
    std::u16string typed;  // for TypeValue
    int index;             // for the lists
    std::u16string shown;  // the value edit afterwards
    BYTE flags;
    BYTE value;
    SHORT color;
    DWORD halftone;
    SHORT mode;
  } cases[] = {
      {"nothing", Act::None, u"", 0, u"100", 0, 100, 1, 1, 1},
      {"300", Act::TypeValue, u"300", 0, u"255", 1, 255, 1, 1, 1},
      {"007", Act::TypeValue, u"007", 0, u"7", 1, 7, 1, 1, 1},
      {"100 again", Act::TypeValue, u"100", 0, u"100", 0, 100, 1, 1, 1},
      {"colour", Act::Color, u"", 0, u"100", 1, 100, 0, 1, 1},
      {"halftone only", Act::Halftone, u"", 1, u"100", 1, 100, 1, 2, 1},
      {"none", Act::Coverage, u"", 0, u"100", 1, 100, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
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
    EXPECT_EQ(Text(page, kValueEdit), c.shown);
    EXPECT_EQ(std::memcmp(privateDm_.get(), &before, sizeof(before)), 0)
        << "the settings wait for OK";
    Press(wt::SheetButton::Ok);
    EXPECT_EQ(run.Join(), 1);
    EXPECT_EQ(param.Flags, c.flags);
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
  TypeInto(page, kValueEdit, u"12");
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
  EXPECT_EQ(Text(page, kValueEdit), u"255");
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
  TypeInto(iPage, kValueEdit, u"100");
  HWND sPage = SwitchTo(1);
  ASSERT_NE(sPage, nullptr);
  TypeInto(sPage, kValueEdit, u"200");
  SavePicture(sheet_, "watermarks_sheet_ymcksi.png");
  Press(wt::SheetButton::Ok);
  EXPECT_EQ(run.Join(), 1);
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
  EXPECT_EQ(Text(page, kValueEdit), u"");
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(kClearButton, BN_CLICKED), 0);
  Press(wt::SheetButton::Ok);
  EXPECT_EQ(run.Join(), 1);
  EXPECT_EQ(param.Flags, 0);
  EXPECT_EQ(std::memcmp(privateDm_.get(), &before, sizeof(before)), 0);
}

// ---- Bitmaps ----

class LayerBitmapsTest : public LayerPagesTest {
 protected:
  void SetUp() override {
    LayerPagesTest::SetUp();
    ASSERT_TRUE(CreateDirectoryW(u"C:\\cards", nullptr));
    WriteMachineFile(kGood, HalfBlackBmp(2112, 1324, 1));
    WriteMachineFile(kColour, HalfBlackBmp(2112, 1324, 24));
    WriteMachineFile(kTurned, HalfBlackBmp(1324, 2112, 1));
    Front(kLayerH).CoverageMode = kCoverageBitmap;
  }
  static constexpr const char16_t* kGood = u"C:\\cards\\pattern.bmp";
  static constexpr const char16_t* kColour = u"C:\\cards\\colour.bmp";
  static constexpr const char16_t* kTurned = u"C:\\cards\\turned.bmp";
  static constexpr const char16_t* kMissing = u"C:\\cards\\missing.bmp";
  static constexpr const char16_t* kFormat =
      u"The format of bitmap selected is not support. Select a monochrome bitmap and the size is "
      u"2112 x 1324 pixel.";
  static constexpr const char16_t* kInvalid = u"File path is invalid. Select again please.";
};

TEST_F(LayerBitmapsTest, BrowseStoresOnlyABitmapThePrinterTakes) {
  PageParam param{0, &context_};
  SheetRun run(&param);
  HWND page = Open(run);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(PreviewPixel(page, 0.25), RGB(0, 0, 0)) << "no bitmap yet: the H page shows black";
  const struct {
    const char16_t* path;
    const char16_t* message;  // null: stored
  } cases[] = {
      {kColour, kFormat},
      {kTurned, kFormat},
      {kMissing, kInvalid},
      {kGood, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::u16string(c.path).size());
    PostMessageW(page, WM_COMMAND, MAKEWPARAM(kBrowseButton, BN_CLICKED), 0);
    const auto dialog = wt::WaitForFileDialog();
    ASSERT_TRUE(dialog.has_value());
    EXPECT_EQ(dialog->filters, (std::vector<wt::FileFilter>{{u"bitmap files(*.bmp)", u"*.bmp"}}));
    EXPECT_TRUE(wt::AnswerFileDialog(dialog->hwnd, c.path));
    if (c.message) {
      const auto box = wt::WaitForMessageBox();
      ASSERT_TRUE(box.has_value());
      EXPECT_EQ(box->text, c.message);
      EXPECT_EQ(box->caption, u"V820");
      EXPECT_TRUE(wt::AnswerMessageBox(box->hwnd, IDOK));
      wt::WaitIdle(page);
      EXPECT_EQ(Text(page, kPathEdit), u"");
    } else {
      wt::WaitIdle(page);
      EXPECT_EQ(Text(page, kPathEdit), c.path);
    }
  }
  // The preview shows the pattern: white on the left, black on the right.
  EXPECT_EQ(PreviewPixel(page, 0.25), RGB(255, 255, 255));
  EXPECT_EQ(PreviewPixel(page, 0.75), RGB(0, 0, 0));
  SavePicture(sheet_, "watermarks_sheet_h.png");
  Press(wt::SheetButton::Ok);
  EXPECT_EQ(run.Join(), 1);
  EXPECT_EQ(param.Flags, 1);
  EXPECT_EQ(std::u16string(Front(kLayerH).ImagePath), kGood);
}

TEST_F(LayerBitmapsTest, TypedPathThatFailsKeepsTheSheetOpen) {
  const PrivateDevmode before = *privateDm_;
  PageParam param{0, &context_};
  SheetRun run(&param);
  HWND page = Open(run);
  ASSERT_NE(page, nullptr);
  const struct {
    const char16_t* typed;
    const char16_t* message;
  } cases[] = {{kColour, kFormat}, {kMissing, kInvalid}};
  for (const auto& c : cases) {
    TypeInto(page, kPathEdit, c.typed);
    std::thread press([this] { wt::PressSheetButton(sheet_, wt::SheetButton::Ok); });
    const auto box = wt::WaitForMessageBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, c.message);
    EXPECT_TRUE(wt::AnswerMessageBox(box->hwnd, IDOK));
    press.join();
    wt::WaitIdle(sheet_);
    EXPECT_TRUE(IsWindowVisible(sheet_)) << "the sheet stays open";
    EXPECT_EQ(std::memcmp(privateDm_.get(), &before, sizeof(before)), 0);
  }
  Press(wt::SheetButton::Cancel);
  EXPECT_EQ(run.Join(), 1);
  EXPECT_EQ(param.Flags, 0);
  EXPECT_EQ(std::memcmp(privateDm_.get(), &before, sizeof(before)), 0);
}

TEST_F(LayerBitmapsTest, CeFileIsTakenAsChosenAndClearEmptiesBothPaths) {
  const struct {
    bool clear;  // else Browse
    const char16_t* imagePath;
    const char16_t* cexPath;
  } cases[] = {
      {false, u"C:\\cards\\old.bmp", u"C:\\cards\\new.cex"},
      {true, u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clear);
    LayerSettings& h = Front(kLayerH);
    h.CoverageMode = kCoverageCex;
    std::memset(h.ImagePath, 0, sizeof(h.ImagePath));
    std::memset(h.CexPath, 0, sizeof(h.CexPath));
    lstrcpyW(h.ImagePath, u"C:\\cards\\old.bmp");
    lstrcpyW(h.CexPath, u"C:\\cards\\old.cex");
    PageParam param{0, &context_};
    SheetRun run(&param);
    HWND page = Open(run);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, kPathEdit), u"C:\\cards\\old.cex");
    EXPECT_EQ(PreviewPixel(page), RGB(130, 130, 130)) << "a CE file shows the ground only";
    if (c.clear) {
      wt::Click(GetDlgItem(page, kClearButton));
      wt::WaitIdle(page);
    } else {
      PostMessageW(page, WM_COMMAND, MAKEWPARAM(kBrowseButton, BN_CLICKED), 0);
      const auto dialog = wt::WaitForFileDialog();
      ASSERT_TRUE(dialog.has_value());
      EXPECT_EQ(dialog->filters, (std::vector<wt::FileFilter>{{u"CE files(*.cex)", u"*.cex"}}));
      EXPECT_TRUE(wt::AnswerFileDialog(dialog->hwnd, u"C:\\cards\\new.cex"));
      wt::WaitIdle(page);
    }
    EXPECT_EQ(Text(page, kPathEdit), c.cexPath);
    Press(wt::SheetButton::Ok);
    EXPECT_EQ(run.Join(), 1);
    EXPECT_EQ(param.Flags, 1);
    EXPECT_EQ(std::u16string(h.ImagePath), c.imagePath);
    EXPECT_EQ(std::u16string(h.CexPath), c.cexPath);
    EXPECT_EQ(h.CoverageMode, kCoverageCex) << "kept, though never offered";
  }
}

// ---- Previews ----

TEST_F(LayerPagesTest, PreviewShowsWhereThePanelCovers) {
  const COLORREF grey = RGB(130, 130, 130);
  const COLORREF kCardPicture = 0xFFFFFFFF;
  const struct {
    int ribbon;
    int layer;
    SHORT mode;
    COLORREF centre;  // kCardPicture: the blank card's picture
  } cases[] = {
      {kYmckh, 0, 0, RGB(255, 255, 255)},
      {kYmckh, 0, 1, RGB(0, 0, 0)},
      {kYmckh, 0, 2, RGB(0, 0, 0)},  // no bitmap: black on the H page
      {kYmckh, 0, 4, grey},
      {kYmcks, 2, 2, kCardPicture},        // no bitmap: the blank card elsewhere
      {kYmckh, 0, 3, RGB(255, 255, 255)},  // no protected area but on the I page
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ribbon) + " mode " + std::to_string(c.mode));
    privateDm_->Ribbon = static_cast<SHORT>(c.ribbon);
    Front(c.layer).CoverageMode = c.mode;
    PageParam param{0, &context_};
    SheetRun run(&param);
    HWND page = Open(run);
    ASSERT_NE(page, nullptr);
    const COLORREF centre = PreviewPixel(page);
    if (c.centre == kCardPicture) {
      for (COLORREF painted : {grey, RGB(0, 0, 0), RGB(255, 255, 255)}) EXPECT_NE(centre, painted);
    } else {
      EXPECT_EQ(centre, c.centre);
    }
    EXPECT_EQ(PreviewPixel(page, 0.5, 0.02), grey) << "the ground above the card";
    Press(wt::SheetButton::Cancel);
    EXPECT_EQ(run.Join(), 1);
  }
}

TEST_F(LayerPagesTest, ProtectAreaModeDisablesThePathAndShowsTheArea) {
  privateDm_->Ribbon = static_cast<SHORT>(kYmcki);
  Front(kLayerI).CoverageMode = kCoverageProtectArea;
  // The preview of each protected area, read from the control.
  auto preview = [&](SHORT on, SHORT type, bool picture) {
    privateDm_->FrontSide.NonPrintMaskOn = on;
    privateDm_->FrontSide.NonPrintMaskType = type;
    PageParam param{0, &context_};
    SheetRun run(&param);
    HWND page = Open(run);
    std::vector<COLORREF> pixels;
    if (!page) return pixels;
    for (int id : {kPathLabel, kPathEdit, kBrowseButton}) EXPECT_FALSE(Enabled(page, id));
    for (int y = 1; y < 20; ++y)
      for (int x = 1; x < 20; ++x) pixels.push_back(PreviewPixel(page, x / 20.0, y / 20.0));
    if (picture) SavePicture(sheet_, "watermarks_sheet_i_protect_area.png");
    Press(wt::SheetButton::Cancel);
    run.Join();
    return pixels;
  };
  const std::vector<COLORREF> blank = preview(0, 1, false);
  const std::vector<COLORREF> chip = preview(1, 1, true);
  const std::vector<COLORREF> stripe = preview(1, 0, false);
  ASSERT_FALSE(blank.empty());
  EXPECT_NE(blank, chip);
  EXPECT_NE(blank, stripe);
  EXPECT_NE(chip, stripe);
}

// ---- The "Card && Ribbon" page's H layer sheet ----

TEST_F(LayerPagesTest, HLayerSheetEditsLayerZeroWhateverTheRibbon) {
  privateDm_->Ribbon = static_cast<SHORT>(kYmcksi);
  PageParam param{0, &context_};
  SheetRun run(&param, true);
  HWND page = Open(run, u"H layer setting");
  ASSERT_NE(page, nullptr);
  const wt::SheetInfo info = wt::ReadSheet(sheet_);
  ASSERT_EQ(info.pages.size(), 1u);
  EXPECT_EQ(info.pages[0].title, u"H layer setting");
  EXPECT_EQ(wt::WindowText(page), u"V820_H layer setting");
  TypeInto(page, kValueEdit, u"9");
  Press(wt::SheetButton::Ok);
  EXPECT_EQ(run.Join(), 1);
  EXPECT_EQ(param.Flags, 1);
  EXPECT_EQ(Front(kLayerH).Value, 9);
}

}  // namespace
