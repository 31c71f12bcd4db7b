// What the H layer page and the protected area dialog store is what the card gets: settings
// chosen in them, printed through the printer core, the real rendering plug-in and format
// library to the simulated printer, its panels read back from the print data.
#include <gtest/gtest.h>
#include <printer_stream/stream.h>
#include <winplat_testing/devices.h>
#include <winplat_testing/dialogs.h>
#include <winplat_testing/file_dialogs.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/sheets.h>
#include <winplat_testing/spooler.h>
#include <winplat_testing/windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>

#include "graphics_dialogs.h"
#include "layer_page.h"
#include "protected_area.h"
#include "printer_core/printer_core.h"
#include "printed_card.h"
#include "printercomm/identity_block.h"
#include "private_devmode.h"
#include "protected_area_dialog_ids.h"
#include "sheet_context.h"
#include "test_files.h"
#include "ui_module.h"
#include "unique_handle.h"
#include "v820sim/printer.h"

namespace {

namespace wt = winplat::testing;
using namespace printer_core;

constexpr BYTE kRibbonYmckh = 5;
constexpr const WCHAR* kPattern = TEXT("C:\\cards\\pattern.bmp");

// A 1-bit 2112 x 1324 bottom-up BMP, palette {black, white}, black on the right half.
std::vector<BYTE> HalfBlackLayerBmp() {
  constexpr LONG kWidth = 2112;
  constexpr LONG kHeight = 1324;
  constexpr size_t kStride = (kWidth + 31) / 32 * 4;
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + 8;
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof(info);
  info.biWidth = kWidth;
  info.biHeight = kHeight;
  info.biPlanes = 1;
  info.biBitCount = 1;
  info.biClrUsed = 2;
  std::vector<BYTE> bytes(file.bfOffBits + kStride * kHeight, 0);
  file.bfSize = static_cast<DWORD>(bytes.size());
  std::memcpy(bytes.data(), &file, sizeof(file));
  std::memcpy(bytes.data() + sizeof(file), &info, sizeof(info));
  const BYTE palette[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  std::memcpy(bytes.data() + sizeof(file) + sizeof(info), palette, sizeof(palette));
  for (LONG y = 0; y < kHeight; ++y)
    std::memset(bytes.data() + file.bfOffBits + kStride * y, 0xFF, kWidth / 2 / 8);
  return bytes;
}

class LayerPrint : public printed_card::UsbPrinterTest {
 protected:
  void SetUp() override {
    v820sim::PrinterConfig config = printed_card::UsbPrinterConfig(machine_);
    printercomm::IdentityBlockIn(config.identity.data()).ribbonType = kRibbonYmckh;
    ASSERT_NO_FATAL_FAILURE(StartUsbPrinter(config));
    std::string error;
    core_ = PrinterCore::Load(TEXT("TLV820.dll"), &error);
    ASSERT_NE(core_, nullptr) << error;
    ResourceLibrary = LoadLibraryW(TEXT("TLV820RC.dll"));
    ASSERT_NE(ResourceLibrary, nullptr);
    // The settings a Graphics page hands its dialogs for the front of a single-sided card.
    ASSERT_EQ(SetPrivateDevmodeDefaults(nullptr, privateDm_.get()), S_OK);
    publicDm_.dmSize = sizeof(publicDm_);
    lstrcpyW(publicDm_.dmDeviceName, TEXT("V820"));
    publicDm_.dmDuplex = DMDUP_SIMPLEX;
    context_.PrivateDm = privateDm_.get();
    context_.PublicDm = &publicDm_;
    context_.ActivePage = 2;
  }
  void TearDown() override { UniqueModule::CloseHeld(ResourceLibrary); }

  // Prints the document and reads back the front side the simulated printer received.
  void PrintFront(const Document& document, const JobOptions& options, sim::stream::Side* front) {
    const PrintResult result = printer_core::Print(*core_, document, options);
    ASSERT_TRUE(result.ok) << result.failedCall;
    const sim::stream::Stream stream = printed_card::ReadOnlyJob(*printer_);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(stream.cards.size(), 1u);
    ASSERT_FALSE(stream.cards[0].sides.empty());
    *front = stream.cards[0].sides[0];
  }

  std::unique_ptr<PrinterCore> core_;
  std::unique_ptr<PrivateDevmode> privateDm_ = std::make_unique<PrivateDevmode>();
  DEVMODEW publicDm_ = {};
  SheetContext context_ = {};
};

// Dots of the panel with ink in the rectangle.
long InkIn(const sim::stream::Panel& panel, LONG left, LONG top, LONG right, LONG bottom) {
  long n = 0;
  for (LONG y = top; y < bottom; ++y)
    for (LONG x = left; x < right; ++x) {
      const size_t at = static_cast<size_t>(y) * panel.header.width + x;
      if (at < panel.plane.size() && panel.plane[at] > 128) ++n;
    }
  return n;
}

TEST_F(LayerPrint, HPanelFollowsThePatternChosenOnThePage) {
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\cards"), nullptr));
  ASSERT_NO_FATAL_FAILURE(dialog_test::WriteMachineFile(kPattern, HalfBlackLayerBmp()));

  // The page, as the Graphics page opens it for the front of a single-sided card.
  PrivateDevmode* privateDm = privateDm_.get();
  privateDm->Ribbon = kRibbonYmckh;
  PageParam param{0, &context_};
  std::thread shown([&] { ShowWatermarksSheet(&param, nullptr); });
  HWND sheet = wt::WaitForSheet(TEXT("Watermarks Setting"));
  ASSERT_NE(sheet, nullptr);
  HWND page = wt::ReadSheet(sheet).currentPage;
  HWND coverage = GetDlgItem(page, layer_page::kCoverageList);
  SendMessageW(coverage, CB_SETCURSEL, kCoverageBitmap, 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(layer_page::kCoverageList, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(coverage));
  PostMessageW(page, WM_COMMAND, MAKEWPARAM(layer_page::kBrowseButton, BN_CLICKED), 0);
  const auto dialog = wt::WaitForFileDialog();
  ASSERT_TRUE(dialog.has_value());
  EXPECT_TRUE(wt::AnswerFileDialog(dialog->hwnd, kPattern));
  wt::WaitIdle(page);
  EXPECT_TRUE(wt::PressSheetButton(sheet, wt::SheetButton::Ok));
  shown.join();
  ASSERT_EQ(param.Flags, 1);
  const LayerSettings layer = privateDm->FrontSide.Layers[kLayerH];
  ASSERT_EQ(layer.CoverageMode, kCoverageBitmap);

  // A card printed with those settings.
  const JobOptions options = printed_card::PortraitJob(DMDUP_SIMPLEX, [&](PrivateDevmode& dm) {
    dm.AutoRbCheck = 0;
    dm.Ribbon = kRibbonYmckh;
    dm.FrontSide.Layers[kLayerH] = layer;
  });
  Document document{.name = TEXT("Card"),
                    .pageSize = {1324, 2112},
                    .pages = {Page{.objects = {RectObject{{100, 100, 300, 300}, 0x000000}}}}};
  sim::stream::Side side;
  ASSERT_NO_FATAL_FAILURE(PrintFront(document, options, &side));
  const auto heat = std::find_if(side.panels.begin(), side.panels.end(),
                                 [](const auto& p) { return p.header.name == "HeatSeal"; });
  ASSERT_NE(heat, side.panels.end()) << "no H panel printed";
  // One half of the panel carries the layer, the other none, along whichever side the card
  // went out.
  const LONG w = heat->header.width;
  const LONG h = heat->header.height;
  const long half = static_cast<long>(w) * h / 2;
  const long byColumns[2] = {InkIn(*heat, 0, 0, w / 2, h), InkIn(*heat, w / 2, 0, w, h)};
  const long byRows[2] = {InkIn(*heat, 0, 0, w, h / 2), InkIn(*heat, 0, h / 2, w, h)};
  const long* split =
      std::max(byColumns[0], byColumns[1]) > std::max(byRows[0], byRows[1]) ? byColumns : byRows;
  EXPECT_GT(std::max(split[0], split[1]), half * 95 / 100);
  EXPECT_LT(std::min(split[0], split[1]), half / 100);
}

// The blank dots of a panel that carries ink elsewhere: how many, and their bounding box.
struct Blank {
  long count = 0;
  LONG left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
};
Blank BlankOf(const sim::stream::Panel& panel) {
  Blank blank;
  const LONG w = panel.header.width;
  for (size_t at = 0; at < panel.plane.size(); ++at) {
    if (panel.plane[at] != 0) continue;
    const LONG x = static_cast<LONG>(at % w), y = static_cast<LONG>(at / w);
    ++blank.count;
    blank.left = std::min(blank.left, x);
    blank.top = std::min(blank.top, y);
    blank.right = std::max(blank.right, x);
    blank.bottom = std::max(blank.bottom, y);
  }
  return blank;
}

TEST_F(LayerPrint, PanelsStayBlankOverTheChipChosenInTheProtectedAreaDialog) {
  PrivateDevmode* privateDm = privateDm_.get();
  PageParam param{0, &context_};
  INT_PTR ended = -2;
  std::thread shown([&] {
    ended = DialogBoxParamW(ResourceLibrary, MAKEINTRESOURCEW(kProtectedAreaDialogTemplate),
                            nullptr, ProtectedAreaDialogProc, reinterpret_cast<LPARAM>(&param));
  });
  HWND dialog = wt::WaitForWindow(TEXT("V820_Protected Area Setting"));
  ASSERT_NE(dialog, nullptr);
  wt::WaitIdle(dialog);
  // "Block printing over this area:" with "ISO 7816 IC Card".
  wt::Click(GetDlgItem(dialog, IDC_PROTECTED_BLOCK));
  ASSERT_TRUE(
      wt::ChooseComboEntry(GetDlgItem(dialog, IDC_PROTECTED_MASK_LIST), TEXT("ISO 7816 IC Card")));
  wt::WaitIdle(dialog);
  wt::Click(GetDlgItem(dialog, IDC_PROTECTED_OK));
  shown.join();
  EXPECT_NE(ended, 0);
  ASSERT_EQ(param.Flags, 1);
  const SideSettings& front = privateDm->FrontSide;
  ASSERT_EQ(front.NonPrintMaskOn, 1);
  ASSERT_EQ(front.NonPrintMaskType, kMaskChip);

  // A card covered whole in a dark colour, printed with those settings.
  const JobOptions options = printed_card::PortraitJob(DMDUP_SIMPLEX, [&](PrivateDevmode& dm) {
    dm.AutoRbCheck = 0;
    dm.Ribbon = kRibbonYmckh;  // the printer's
    dm.FrontSide.NonPrintMaskOn = front.NonPrintMaskOn;
    dm.FrontSide.NonPrintMaskType = front.NonPrintMaskType;
  });
  Document document{.name = TEXT("Card"),
                    .pageSize = {1324, 2112},
                    .pages = {Page{.objects = {RectObject{{0, 0, 1324, 2112}, 0x203040}}}}};
  sim::stream::Side side;
  ASSERT_NO_FATAL_FAILURE(PrintFront(document, options, &side));
  // The chip, 12.0 x 13.0 mm at 600 dpi, along whichever side the card went out.
  constexpr LONG kChipShort = 283, kChipLong = 307;
  int inked = 0;
  for (const sim::stream::Panel& panel : side.panels) {
    SCOPED_TRACE(panel.header.name);
    const Blank blank = BlankOf(panel);
    if (static_cast<size_t>(blank.count) == panel.plane.size()) continue;  // no ink at all
    ++inked;
    const LONG w = blank.right - blank.left + 1, h = blank.bottom - blank.top + 1;
    EXPECT_TRUE((w == kChipShort && h == kChipLong) || (w == kChipLong && h == kChipShort))
        << w << " x " << h << " blank";
    EXPECT_EQ(blank.count, long{kChipShort} * kChipLong) << "the chip's box is all blank";
  }
  EXPECT_GE(inked, 3) << "the colour panels carry the card";
}

}  // namespace
