// The Maintenance page in the installed package's document sheet: the status monitor told on
// OK, data compression reaching the printed card, the printer's laminators shown.
#include <winplat_testing/windows.h>

#include <algorithm>

#include "installed_sheet.h"
#include "maintenance_page_ids.h"
#include "printercomm/identity_block.h"
#include "ribbon_type.h"
#include "status_monitor_standin.h"
#include "ui_resource_ids.h"
#include <wide_string.h>

namespace ui_test {
namespace {

namespace wt = winplat::testing;

constexpr WCHAR kMaintenancePage[] = TEXT("Maintenance");

class MaintenanceHost : public InstalledSheet {
 protected:
  // The printer holds the settings' ribbon (opening the sheet asks nothing) and reports
  // `laminators`.
  void StartPrinter(uint8_t laminators = 0) {
    std::array<uint8_t, 256> identity = Identity();
    // The block refers to the bytes of the identity array itself, so both fields must be written
    // before the array is handed to the base class.
    printercomm::PrinterIdentityBlock& block = printercomm::IdentityBlockIn(identity.data());
    block.ribbonType = static_cast<BYTE>(RibbonType::YMCK);
    block.laminators = laminators;
    InstalledSheet::StartPrinter(identity);
  }
  // Selects the entry as the list tells the page.
  static void Choose(HWND page, int id, int item) {
    // CB_SETCURSEL does not notify the parent window. Without the CBN_SELCHANGE sent after it, the
    // list would show the new entry but the page would not store it.
    SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
  }
  // The last show flag message the status monitor received.
  WideString LastShowMessage(size_t atLeast) {
    const std::vector<WideString> messages = monitor_.Messages(atLeast);
    // Searches from the newest message back, passing over messages of other kinds. With no match
    // the result is an empty string, which fails the caller's comparison.
    auto found = std::find_if(messages.rbegin(), messages.rend(), [](const WideString& m) {
      return m.starts_with(TEXT("ShowSM/")) || m.starts_with(TEXT("UnshowSM/"));
    });
    return found == messages.rend() ? WideString() : *found;
  }
  static size_t CompressedPanels(const sim::stream::Stream& printed) {
    size_t compressed = 0;
    for (const sim::stream::Card& card : printed.cards)
      for (const sim::stream::Side& side : card.sides)
        for (const sim::stream::Panel& panel : side.panels)
          if (panel.header.compressed) ++compressed;
    return compressed;
  }

  v820::testing::StatusMonitorStandIn monitor_;
};

TEST_F(MaintenanceHost, TheStatusMonitorSwitchIsToldOnOk) {
  ASSERT_TRUE(monitor_.Started());
  ASSERT_NO_FATAL_FAILURE(StartPrinter());
  // The order matters, because each row starts from the state the previous OK stored. The first
  // row clears the box that is checked by default, and the second checks it again.
  const struct {
    int checked;
    const WCHAR* message;
  } rows[] = {{BST_UNCHECKED, TEXT("UnshowSM/V820/")}, {BST_CHECKED, TEXT("ShowSM/V820/")}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.checked);
    ASSERT_TRUE(ShowSheet());
    HWND page = ShowPage(kMaintenancePage);
    ASSERT_TRUE(page);
    // The sheet starts from the stored default: checked first, then as the last OK left it.
    EXPECT_NE(IsDlgButtonChecked(page, IDC_STATUS_MONITOR), static_cast<UINT>(row.checked));
    wt::Click(GetDlgItem(page, IDC_STATUS_MONITOR));
    wt::WaitIdle(page, kIdleWaitMs);
    EXPECT_EQ(IsDlgButtonChecked(page, IDC_STATUS_MONITOR), static_cast<UINT>(row.checked));
    // Counted just before OK, so that before + 1 asks for at least one message more than the
    // monitor already had.
    const size_t before = monitor_.Messages().size();
    ASSERT_EQ(CloseSheet(wt::SheetButton::Ok), IDOK);
    EXPECT_EQ(LastShowMessage(before + 1), row.message);
    const std::vector<BYTE> stored = DefaultDevMode();
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(PrivateOf(stored).IsSmEnable, row.checked == BST_CHECKED ? 1u : 0u);
  }
}

TEST_F(MaintenanceHost, CompressedDataReachesTheNextCard) {
  ASSERT_TRUE(monitor_.Started());
  ASSERT_NO_FATAL_FAILURE(StartPrinter());
  // A card printed with the untouched settings is the baseline: none of its panels is compressed,
  // so any found later come from the changed setting.
  sim::stream::Stream plain;
  ASSERT_TRUE(PrintSampleCard(plain));
  ASSERT_FALSE(plain.cards.empty());
  EXPECT_EQ(CompressedPanels(plain), 0u);

  ASSERT_TRUE(ShowSheet());
  HWND page = ShowPage(kMaintenancePage);
  ASSERT_TRUE(page);
  // Entry 0 is the uncompressed default; the list index is also the value stored in CompressData,
  // so choosing entry 1 stores 1.
  EXPECT_EQ(SendDlgItemMessageW(page, IDC_COMPRESS_DATA, CB_GETCURSEL, 0, 0), 0);
  Choose(page, IDC_COMPRESS_DATA, 1);
  ASSERT_EQ(CloseSheet(wt::SheetButton::Ok), IDOK);
  const std::vector<BYTE> stored = DefaultDevMode();
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(PrivateOf(stored).CompressData, 1);

  sim::stream::Stream compressed;
  ASSERT_TRUE(PrintSampleCard(compressed));
  // Compression may change how panels are sent, but not how many cards come out.
  ASSERT_EQ(compressed.cards.size(), plain.cards.size());
  EXPECT_GT(CompressedPanels(compressed), 0u);
}

TEST_F(MaintenanceHost, ThePrintersTwoLaminatorsAreOffered) {
  ASSERT_TRUE(monitor_.Started());
  // 3 reports both laminators, so the label and the list of each side must be visible.
  ASSERT_NO_FATAL_FAILURE(StartPrinter(3));
  ASSERT_TRUE(ShowSheet());
  HWND page = ShowPage(kMaintenancePage);
  ASSERT_TRUE(page);
  for (int id : {IDC_LEFT_LAMINATOR_LABEL, IDC_LEFT_LAMINATOR, IDC_RIGHT_LAMINATOR_LABEL,
                 IDC_RIGHT_LAMINATOR})
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, id))) << id;
  EXPECT_EQ(wt::WindowText(GetDlgItem(page, IDC_LEFT_LAMINATOR)), TEXT("None"));
  // Only the right list is changed; the left one stays at "None".
  Choose(page, IDC_RIGHT_LAMINATOR, 3);
  SavePicture(sheet_, "maintenance_page.png");
  ASSERT_EQ(CloseSheet(wt::SheetButton::Ok), IDOK);
  const std::vector<BYTE> stored = DefaultDevMode();
  ASSERT_FALSE(stored.empty());
  // The two values of 3 have different sources: LaminatorConfig matches what the printer reported,
  // LaminatorRight is the index of the entry chosen above.
  EXPECT_EQ(PrivateOf(stored).LaminatorConfig, 3);
  EXPECT_EQ(PrivateOf(stored).LaminatorRight, 3);
}

}  // namespace
}  // namespace ui_test
