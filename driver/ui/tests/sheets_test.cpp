// The document and device sheets: the pages registered with compstui, the context each sheet
// gets, and its life from INIT to DESTROY.
#include <string>

#include "settings_access.h"
#include "status_monitor_standin.h"
#include "ui_fixture.h"
#include "ui_resource_ids.h"
#include "unique_printer.h"
#include <wide_string.h>

namespace ui_test {
namespace {

WideString Text(const WCHAR* text) {
  return text ? WideString(text) : WideString();
}

TEST_F(UiPluginTest, DocumentSheetAddsFourPagesOnOneContext) {
  ASSERT_EQ(Publish(), S_OK);
  Sheet sheet(printer_.Get());
  ASSERT_EQ(Open(sheet), S_OK);
  EXPECT_EQ(sheet.info.Result, 1u);

  const std::pair<INT_PTR, const WCHAR*> expected[] = {
      {IDD_CARD_RIBBON_PAGE, TEXT("Card && Ribbon")},
      {IDD_GRAPHICS_PAGE, TEXT("Graphics")},
      {IDD_GRAPHICS_BACK_PAGE, TEXT("Graphics(Back)")},
      {IDD_MAINTENANCE_PAGE, TEXT("Maintenance")}};
  ASSERT_EQ(sheet.compstui.pages.size(), std::size(expected));
  SheetContext* context = sheet.Context();
  ASSERT_NE(context, nullptr);
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const PROPSHEETPAGEW& page = sheet.compstui.pages[i].page;
    EXPECT_EQ(page.dwSize, 104u);
    EXPECT_EQ(page.dwFlags & ~PSP_USEFUSIONCONTEXT,
              static_cast<DWORD>(PSP_USETITLE | PSP_USEICONID));
    EXPECT_EQ((page.dwFlags & PSP_USEFUSIONCONTEXT) != 0, page.hActCtx != nullptr);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(page.pszTemplate), expected[i].first);
    EXPECT_EQ(sheet.compstui.pages[i].title, expected[i].second);
    EXPECT_EQ(page.pszIcon, nullptr);
    EXPECT_NE(page.pfnDlgProc, nullptr);
    EXPECT_EQ(reinterpret_cast<SheetContext*>(page.lParam), context);
  }
  // Both Graphics pages share their procedure.
  EXPECT_EQ(sheet.compstui.pages[1].page.pfnDlgProc, sheet.compstui.pages[2].page.pfnDlgProc);

  EXPECT_EQ(context->UiParams, &sheet.params);
  EXPECT_EQ(context->PublicDm, &sheet.publicDm);
  EXPECT_EQ(context->PrivateDm, sheet.privateDm.get());
  EXPECT_EQ(context->Printer, printer_.Get());
  EXPECT_EQ(context->UiObject, &sheet.uiObject);
  EXPECT_EQ(context->Heap, sheet.params.hOEMHeap);
  EXPECT_EQ(context->CoreHelper, static_cast<IPrintCoreHelper*>(core_.get()));
  EXPECT_NE(context->FeatureList, nullptr);
  EXPECT_EQ(context->ComPropSheet, sheet.compstui.Handle());
  EXPECT_EQ(context->ComPropSheetFn, &ComPropSheetRecorder::Callback);
  EXPECT_EQ(context->ActivePage, 0u);
  EXPECT_EQ(context->FeaturesPushed, 0u);
  EXPECT_EQ(context->IsNetworkPrinter, 0u);
  EXPECT_EQ(context->NoPermission, 0u);
  EXPECT_EQ(Text(context->DriverName), TEXT("V820"));
  EXPECT_EQ(Text(context->PrinterName), TEXT("V820"));
  // The named settings reach the sheet's own private part.
  DWORD autoRbCheck = 0;
  EXPECT_EQ(GetPrivateSetting(context, "AutoRbCheck", &autoRbCheck, sizeof(autoRbCheck)), S_OK);
  EXPECT_EQ(autoRbCheck, sheet.privateDm->AutoRbCheck);

  PROPSHEETUI_INFO_HEADER header = {};
  EXPECT_EQ(Call(sheet, SheetKind::Document, PROPSHEETUI_REASON_GET_INFO_HEADER,
                 reinterpret_cast<LPARAM>(&header)),
            S_OK);
  EXPECT_EQ(Text(header.pTitle), TEXT("OEM UI Page"));
  EXPECT_EQ(sheet.info.Result, 1u);

  SETRESULT_INFO result = {};
  result.Result = CPSUI_RESTARTWINDOWS;
  Call(sheet, SheetKind::Document, PROPSHEETUI_REASON_SET_RESULT,
       reinterpret_cast<LPARAM>(&result));
  EXPECT_EQ(sheet.info.Result, static_cast<ULONG_PTR>(CPSUI_RESTARTWINDOWS));
  Call(sheet, SheetKind::Document, PROPSHEETUI_REASON_GET_ICON);
  EXPECT_EQ(sheet.info.Result, 0u);

  EXPECT_EQ(Call(sheet, SheetKind::Document, PROPSHEETUI_REASON_DESTROY), S_OK);
  EXPECT_EQ(sheet.info.Result, 1u);
}

TEST_F(UiPluginTest, WithoutACoreHelperTheSheetHasNoFeatureList) {
  Sheet sheet(printer_.Get());
  ASSERT_EQ(Open(sheet), S_OK);
  ASSERT_NE(sheet.Context(), nullptr);
  EXPECT_EQ(sheet.Context()->CoreHelper, nullptr);
  EXPECT_EQ(sheet.Context()->FeatureList, nullptr);
  EXPECT_EQ(sheet.compstui.pages.size(), 4u);
  EXPECT_EQ(core_->enumFeaturesCalls, 0);
  Call(sheet, SheetKind::Document, PROPSHEETUI_REASON_DESTROY);
}

TEST_F(UiPluginTest, ASheetWithoutPermissionSaysSo) {
  for (SheetKind kind : {SheetKind::Document, SheetKind::Device}) {
    Sheet sheet(printer_.Get());
    sheet.params.dwFlags = DM_NOPERMISSION;
    ASSERT_EQ(Open(sheet, kind), S_OK);
    ASSERT_NE(sheet.Context(), nullptr);
    EXPECT_EQ(sheet.Context()->NoPermission, 1u);
    Call(sheet, kind, PROPSHEETUI_REASON_DESTROY);
  }
}

TEST_F(UiPluginTest, AForeignSheetInfoIsRefused) {
  for (SheetKind kind : {SheetKind::Document, SheetKind::Device}) {
    Sheet sheet(printer_.Get());
    sheet.info.Version = 0x0200;
    SetLastError(0);
    EXPECT_EQ(Open(sheet, kind), E_FAIL);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(sheet.compstui.pages.empty());
    SetLastError(0);
    EXPECT_EQ(kind == SheetKind::Document ? plugin_->DocumentPropertySheets(nullptr, 0)
                                          : plugin_->DevicePropertySheets(nullptr, 0),
              E_FAIL);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST_F(UiPluginTest, TheDocumentSheetKeepsTheCardOnAPaperOfTheDriver) {
  const WideString card = TEXT("CR80-Extra(56.0 x 89.4 mm)");
  winplat::testing::AddForm(
      {.name = TEXT("Letter"), .width = 215900, .length = 279400, .flags = 1});
  winplat::testing::AddForm({.name = card, .width = 56000, .length = 89400, .flags = 2});
  winplat::testing::SetPrinterPaperNames(TEXT("V820"), {card});
  Sheet sheet(printer_.Get());
  sheet.publicDm.dmPaperSize = 1;
  lstrcpyW(sheet.publicDm.dmFormName, TEXT("Letter"));
  ASSERT_EQ(Open(sheet), S_OK);
  EXPECT_EQ(Text(sheet.publicDm.dmFormName), card);
  Call(sheet, SheetKind::Document, PROPSHEETUI_REASON_DESTROY);
}

TEST_F(UiPluginTest, TwoDocumentSheetsInTurnEachEditTheirOwnRecord) {
  v820::testing::StatusMonitorStandIn monitor;
  ASSERT_EQ(Publish(), S_OK);
  Sheet first(printer_.Get());
  ASSERT_EQ(Open(first), S_OK);
  EXPECT_EQ(first.Context()->PublicDm, &first.publicDm);
  ASSERT_EQ(Call(first, SheetKind::Document, PROPSHEETUI_REASON_DESTROY), S_OK);

  Sheet second(printer_.Get());
  ASSERT_EQ(Open(second), S_OK);
  EXPECT_EQ(core_->enumFeaturesCalls, 1);
  SheetContext* context = second.Context();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->UiParams, &second.params);
  EXPECT_EQ(context->PublicDm, &second.publicDm);
  EXPECT_EQ(context->PrivateDm, second.privateDm.get());
  EXPECT_EQ(context->ComPropSheet, second.compstui.Handle());

  // The second sheet's page turns its card to landscape and applies.
  const SHORT landscape = DMORIENT_LANDSCAPE;
  ASSERT_EQ(SetPublicDevmodeField(context, DM_ORIENTATION, &landscape), S_OK);
  {
    PageWindow page(second.compstui.pages[0].page);
    EXPECT_EQ(page.Notify(PSN_APPLY), PSNRET_NOERROR);
  }
  EXPECT_EQ(second.publicDm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(first.publicDm.dmOrientation, DMORIENT_PORTRAIT);
  ASSERT_EQ(core_->pushes.size(), 1u);
  EXPECT_EQ(core_->pushes[0][1],
            (std::pair<std::string, std::string>("Orientation", "LANDSCAPE_CC90")));
  EXPECT_TRUE(first.compstui.results.empty());
  EXPECT_EQ(second.compstui.results.size(), 1u);
  Call(second, SheetKind::Document, PROPSHEETUI_REASON_DESTROY);
}

TEST_F(UiPluginTest, ASecondInitWithoutDestroyFillsTheSameContextAgain) {
  Sheet first(printer_.Get());
  ASSERT_EQ(Open(first), S_OK);
  Sheet second(printer_.Get());
  ASSERT_EQ(Open(second), S_OK);
  EXPECT_EQ(second.Context(), first.Context());
  EXPECT_EQ(second.Context()->PublicDm, &second.publicDm);
  Call(second, SheetKind::Document, PROPSHEETUI_REASON_DESTROY);
}

TEST_F(UiPluginTest, ASheetWithoutPageParametersAddsNothing) {
  for (SheetKind kind : {SheetKind::Document, SheetKind::Device}) {
    Sheet sheet(printer_.Get());
    sheet.info.lParamInit = 0;
    EXPECT_EQ(Open(sheet, kind), S_OK);
    EXPECT_EQ(sheet.info.Result, 0u);
    EXPECT_TRUE(sheet.compstui.pages.empty());
  }
}

// Each sheet brings a heap of its own; the record made on the first goes back to it.
TEST_F(UiPluginTest, AReusedContextIsFreedOnTheHeapItCameFrom) {
  constexpr SIZE_T kNotABlock = static_cast<SIZE_T>(-1);
  HANDLE firstHeap = HeapCreate(0, 0, 0);
  HANDLE secondHeap = HeapCreate(0, 0, 0);
  Sheet first(printer_.Get());
  first.params.hOEMHeap = firstHeap;
  ASSERT_EQ(Open(first), S_OK);
  SheetContext* context = first.Context();
  ASSERT_NE(context, nullptr);
  EXPECT_NE(HeapSize(firstHeap, 0, context), kNotABlock);

  Sheet second(printer_.Get());
  second.params.hOEMHeap = secondHeap;
  ASSERT_EQ(Open(second), S_OK);
  EXPECT_EQ(second.Context(), context);
  EXPECT_EQ(Call(second, SheetKind::Document, PROPSHEETUI_REASON_DESTROY), S_OK);
  EXPECT_EQ(HeapSize(firstHeap, 0, context), kNotABlock);
  HeapDestroy(secondHeap);
  HeapDestroy(firstHeap);
}

struct DeviceCase {
  const char* name;
  uint32_t attributes;
  DWORD network;
  DWORD autoRbCheck;  // after the sheet opened
};

const DeviceCase kDeviceCases[] = {
    {"Local", 0x40, 0, 1},
    {"NetworkConnectionHasNoRibbonDetection", 0x10, 1, 0},
};

void PrintTo(const DeviceCase& c, std::ostream* out) {
  *out << c.name;
}

class DeviceSheetTest : public UiPluginTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(DeviceSheetTest, AddsTheUtilityPage) {
  const DeviceCase& c = GetParam();
  winplat::testing::AddPrinter(
      {.name = TEXT("Card printer"), .driver = TEXT("V820 driver"), .attributes = c.attributes});
  UniquePrinterHandle printer;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("Card printer")), printer.Put(), nullptr));
  ASSERT_EQ(Publish(), S_OK);
  Sheet sheet(printer.Get());
  sheet.privateDm->AutoRbCheck = 1;
  ASSERT_EQ(Open(sheet, SheetKind::Device), S_OK);
  EXPECT_EQ(sheet.info.Result, 1u);
  ASSERT_EQ(sheet.compstui.pages.size(), 1u);
  const PROPSHEETPAGEW& page = sheet.compstui.pages[0].page;
  EXPECT_EQ(reinterpret_cast<INT_PTR>(page.pszTemplate), IDD_UTILITY_PAGE);
  EXPECT_EQ(sheet.compstui.pages[0].title, TEXT("Utility"));
  EXPECT_EQ(page.dwFlags & ~PSP_USEFUSIONCONTEXT,
            static_cast<DWORD>(PSP_USETITLE | PSP_USEICONID | PSP_HASHELP));
  SheetContext* context = sheet.Context();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(sheet.info.UserData, reinterpret_cast<ULONG_PTR>(context));
  EXPECT_EQ(context->PublicDm, &sheet.publicDm);
  EXPECT_EQ(context->Printer, printer.Get());
  EXPECT_EQ(context->IsNetworkPrinter, c.network);
  EXPECT_EQ(sheet.privateDm->AutoRbCheck, c.autoRbCheck);
  EXPECT_EQ(Text(context->DriverName), TEXT("V820 driver"));
  EXPECT_EQ(Text(context->PrinterName), TEXT("Card printer"));
  EXPECT_EQ(core_->enumFeaturesCalls, 1);

  Call(sheet, SheetKind::Device, PROPSHEETUI_REASON_GET_INFO_HEADER);
  EXPECT_EQ(sheet.info.Result, 1u);
  EXPECT_EQ(Call(sheet, SheetKind::Device, PROPSHEETUI_REASON_DESTROY), S_OK);
  EXPECT_EQ(sheet.info.Result, 1u);
}

INSTANTIATE_TEST_SUITE_P(Printers, DeviceSheetTest, ::testing::ValuesIn(kDeviceCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(UiPluginTest, ADeviceSheetWhosePrinterCannotBeReadNamesTheDriverItself) {
  Sheet sheet(nullptr);
  ASSERT_EQ(Open(sheet, SheetKind::Device), S_OK);
  ASSERT_NE(sheet.Context(), nullptr);
  EXPECT_EQ(Text(sheet.Context()->DriverName), TEXT("V820 Card Driver"));
  EXPECT_EQ(Text(sheet.Context()->PrinterName), TEXT(""));
  EXPECT_EQ(sheet.Context()->IsNetworkPrinter, 0u);
  Call(sheet, SheetKind::Device, PROPSHEETUI_REASON_DESTROY);
}

}  // namespace
}  // namespace ui_test
