/*
 * Answers compstui's calls for the document sheet and the device sheet. Each entry point checks
 * the PROPSHEETUI_INFO, then acts on its Reason: INIT builds and registers pages, DESTROY frees
 * what INIT made, and the rest only fill in an answer. Success of a step travels in info->Result,
 * while the HRESULT says only whether the info was usable. Both sheets work through the one
 * SheetContext held by the plug-in object, and its address goes to the pages as their lParam, so
 * it has to outlive them.
 */
#include <windows.h>
#include <winspool.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>

#include "card_forms.h"
#include "debug_log.h"
#include "feature_list.h"
#include "settings_access.h"
#include "sheets.h"
#include "system_helpers.h"
#include "ui_module.h"
#include "ui_pages.h"
#include "ui_plugin.h"
#include "ui_resource_ids.h"
#include <strsafe.h>

// Pages are registered in this order. The doubled ampersand shows as a single one, since a lone
// one would mark a keyboard shortcut. Both graphics entries share one procedure and differ in
// template and title.
const PageEntry kDocumentPages[4] = {
    {.TemplateId = IDD_CARD_RIBBON_PAGE,
     .TitleStringId = 100,
     .Title = TEXT("Card && Ribbon"),
     .Procedure = CardRibbonPageProc},
    {.TemplateId = IDD_GRAPHICS_PAGE,
     .TitleStringId = 101,
     .Title = TEXT("Graphics"),
     .Procedure = GraphicsPageProc},
    {.TemplateId = IDD_GRAPHICS_BACK_PAGE,
     .TitleStringId = 102,
     .Title = TEXT("Graphics(Back)"),
     .Procedure = GraphicsPageProc},
    {.TemplateId = IDD_MAINTENANCE_PAGE,
     .TitleStringId = 104,
     .Title = TEXT("Maintenance"),
     .Procedure = MaintenancePageProc},
};

const PageEntry kDevicePage = {.TemplateId = IDD_UTILITY_PAGE,
                               .TitleStringId = 105,
                               .Title = TEXT("Utility"),
                               .Procedure = UtilityPageProc};

namespace {

// Shown as the driver name when the printer's own information cannot be read.
constexpr WCHAR kFallbackDriverName[] = TEXT("V820 Card Driver");
// Static and writable because the header takes a plain pointer to it, which is still read after
// the call returns.
WCHAR kHeaderTitle[] = TEXT("OEM UI Page");

// Has to pass before another field is read: with a different version the structure's layout is not
// known to match.
bool ValidInfo(PPROPSHEETUI_INFO info) {
  if (info && info->Version == PROPSHEETUI_INFO_VERSION) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// The sheet's own page parameters (each sheet's DEVMODE is its own); the first sheet's are
// kept by the object and stand in for a sheet that brings none.
OEMUIPSPARAM* SheetParams(UiPlugin* plugin, PPROPSHEETUI_INFO info) {
  // At INIT, lParamInit carries the core driver's page parameters for this sheet.
  auto* params = reinterpret_cast<OEMUIPSPARAM*>(info->lParamInit);
  if (!plugin->UiParams) plugin->UiParams = params;
  return params ? params : plugin->UiParams;
}

// The object's context, made zero-filled on the sheet's heap when there is none; a context
// still open is filled again.
SheetContext* TakeContext(UiPlugin* plugin, HANDLE heap) {
  if (plugin->Context) return plugin->Context;
  if (!heap) return nullptr;
  void* memory = HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(SheetContext));
  if (!memory) return nullptr;
  // Built in place on the heap block, so it must be ended by an explicit destructor call and
  // HeapFree, as FreeContext does, never by delete.
  plugin->Context = new (memory) SheetContext{};
  // Remembered because HeapFree needs the heap the block came from, and DESTROY does not look at
  // the page parameters again.
  plugin->ContextHeap = heap;
  return plugin->Context;
}

// Clearing both pointers makes a second call harmless and lets the next INIT allocate a new
// context.
void FreeContext(UiPlugin* plugin) {
  if (!plugin->Context) return;
  plugin->Context->~SheetContext();
  HeapFree(plugin->ContextHeap, 0, plugin->Context);
  plugin->Context = nullptr;
  plugin->ContextHeap = nullptr;
}

// The title is pointed to, not copied, which works because the entries passed in are static
// tables.
PROPSHEETPAGEW MakePage(const PageEntry& entry, SheetContext* context, DWORD flags) {
  PROPSHEETPAGEW page = {};
  page.dwSize = sizeof(PROPSHEETPAGEW);
  page.dwFlags = flags;
  page.hInstance = ResourceLibrary;
  page.pszTemplate = MAKEINTRESOURCEW(entry.TemplateId);
  page.pszIcon = nullptr;
  page.pszTitle = entry.Title;
  page.pfnDlgProc = entry.Procedure;
  page.lParam = reinterpret_cast<LPARAM>(context);
  HANDLE activation = PageActivationContext();
  if (activation && activation != INVALID_HANDLE_VALUE) {
    // Without this flag hActCtx is ignored. When no activation context could be made, the page is
    // still registered, just without one.
    page.dwFlags |= PSP_USEFUSIONCONTEXT;
    page.hActCtx = activation;
  }
  return page;
}

// The printer's driver and printer names as the version dialog shows them. A printer name
// too long for its field stays empty rather than cut, as a cut one could name another printer.
void FillPrinterNames(SheetContext* context) {
  context->DriverName[0] = 0;
  context->PrinterName[0] = 0;
  // The information block is released with free() on each way out, including the early return
  // below.
  std::unique_ptr<PRINTER_INFO_2W, decltype(&std::free)> info(GetPrinterInfo2(context->Printer),
                                                              &std::free);
  if (!info) {
    StringCchCopyW(context->DriverName, std::size(context->DriverName), kFallbackDriverName);
    return;
  }
  // Unlike the printer name, a driver name that is too long stays in its shortened form, since the
  // copy's result is not tested.
  if (info->pDriverName)
    StringCchCopyW(context->DriverName, std::size(context->DriverName), info->pDriverName);
  if (info->pPrinterName &&
      FAILED(StringCchCopyW(context->PrinterName, std::size(context->PrinterName),
                            info->pPrinterName)))
    context->PrinterName[0] = 0;
}

// Stores borrowed pointers and the printer handle from the core; none of them is freed with the
// context. The parameters must not be null. Printer is set before the network test, which reads it
// back from the context.
void FillCommonFields(SheetContext* context, OEMUIPSPARAM* params) {
  context->UiParams = params;
  context->PublicDm = params->pPublicDM;
  context->PrivateDm = static_cast<PrivateDevmode*>(params->pOEMDM);
  context->Printer = params->hPrinter;
  context->ActivePage = 0;
  context->IsNetworkPrinter = IsNetworkPrinter(context->Printer);
  // Set when the core says that the user may not change the settings.
  context->NoPermission = (params->dwFlags & DM_NOPERMISSION) ? 1 : 0;
}

// Result stays 0 until the last line, so each early return reports failure to compstui without
// further work.
void InitDocumentSheet(UiPlugin* plugin, PPROPSHEETUI_INFO info, IPrintCoreHelper* coreHelper,
                       FeatureList* featureList) {
  info->Result = 0;
  DeleteLogFile();
  OEMUIPSPARAM* params = SheetParams(plugin, info);
  if (!params) return;
  HANDLE heap = params->hOEMHeap;
  SheetContext* context = TakeContext(plugin, heap);
  if (!context) return;

  BuildNamedSettingTable(context);
  if (params->pPublicDM) EnsureDriverPaper(params->hPrinter, params->pPublicDM);
  FillCommonFields(context, params);
  context->UiObject = params->poemuiobj;
  context->CoreHelper = coreHelper;
  context->Heap = heap;
  // Needs Printer, so it must follow FillCommonFields.
  FillPrinterNames(context);

  // A reused context may still hold an earlier sheet's list; the reset makes null mean that there
  // is no core helper.
  context->FeatureList = nullptr;
  if (coreHelper) {
    featureList->Acquire(heap, coreHelper);
    context->FeatureList = featureList;
  }

  for (const PageEntry& entry : kDocumentPages) {
    PROPSHEETPAGEW page = MakePage(entry, context, PSP_USETITLE | PSP_USEICONID);
    info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                          reinterpret_cast<LPARAM>(&page), 0);
  }
  // Kept so that page code can still call compstui after INIT has returned, when info is no longer
  // at hand.
  context->ComPropSheetFn = info->pfnComPropSheet;
  context->ComPropSheet = info->hComPropSheet;
  info->Result = 1;
}

// Follows the same pattern as the document sheet, with one page. The feature list is acquired into
// the plug-in object but not linked to the context here.
void InitDeviceSheet(UiPlugin* plugin, PPROPSHEETUI_INFO info, IPrintCoreHelper* coreHelper,
                     FeatureList* featureList) {
  info->Result = 0;
  OEMUIPSPARAM* params = SheetParams(plugin, info);
  if (!params) return;
  HANDLE heap = params->hOEMHeap;
  if (coreHelper) featureList->Acquire(heap, coreHelper);
  SheetContext* context = TakeContext(plugin, heap);
  if (!context) return;

  FillCommonFields(context, params);
  // Ribbon detection is not offered over a network connection.
  if (context->IsNetworkPrinter && context->PrivateDm) context->PrivateDm->AutoRbCheck = 0;
  FillPrinterNames(context);

  PROPSHEETPAGEW page = MakePage(kDevicePage, context, PSP_USETITLE | PSP_USEICONID | PSP_HASHELP);
  // Gives compstui the context as this sheet's own data.
  info->UserData = reinterpret_cast<ULONG_PTR>(context);
  info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                        reinterpret_cast<LPARAM>(&page), 0);
  info->Result = 1;
}

// For SET_RESULT, lParam points to a SETRESULT_INFO; a null pointer gives 0.
ULONG_PTR SetResult(LPARAM lParam) {
  const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
  return result ? static_cast<ULONG_PTR>(result->Result) : 0;
}

// The reasons both sheets answer alike: DESTROY frees the context, SET_RESULT passes the
// result on, an unknown reason gives 0.
void AnswerOtherReason(UiPlugin* plugin, PPROPSHEETUI_INFO info, LPARAM lParam) {
  switch (info->Reason) {
    case PROPSHEETUI_REASON_DESTROY:
      FreeContext(plugin);
      info->Result = 1;
      break;
    case PROPSHEETUI_REASON_SET_RESULT:
      info->Result = SetResult(lParam);
      break;
    default:
      info->Result = 0;
      break;
  }
}

}  // namespace

// INIT and the header request are handled here, and the other reasons go to AnswerOtherReason.
// S_OK is returned even when INIT fails, so a caller must look at Result.
HRESULT AddDocumentPages(UiPlugin* plugin, PPROPSHEETUI_INFO info, LPARAM lParam,
                         IPrintCoreHelper* coreHelper, FeatureList* featureList) {
  if (!ValidInfo(info)) return E_FAIL;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      // Pages can only be added through this callback, so without it no context is made either.
      if (!info->pfnComPropSheet) {
        info->Result = 0;
        break;
      }
      InitDocumentSheet(plugin, info, coreHelper, featureList);
      break;
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      if (auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam))
        header->pTitle = kHeaderTitle;
      info->Result = 1;
      break;
    default:
      AnswerOtherReason(plugin, info, lParam);
      break;
  }
  return S_OK;
}

HRESULT AddDevicePage(UiPlugin* plugin, PPROPSHEETUI_INFO info, LPARAM lParam,
                      IPrintCoreHelper* coreHelper, FeatureList* featureList) {
  if (!ValidInfo(info)) return E_FAIL;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      if (!info->pfnComPropSheet) {
        info->Result = 0;
        break;
      }
      InitDeviceSheet(plugin, info, coreHelper, featureList);
      break;
    // The header is accepted as it came; unlike the document sheet, no title is set.
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      info->Result = 1;
      break;
    default:
      AnswerOtherReason(plugin, info, lParam);
      break;
  }
  return S_OK;
}

DWORD IsNetworkPrinter(HANDLE printer) {
  if (!printer) return 0;
  DWORD needed = 0;
  // The first call passes no buffer and is expected to fail while reporting the size. Success, or
  // a size of 0, means there is nothing to read.
  if (GetPrinterW(printer, 4, nullptr, 0, &needed) || needed == 0) return 0;
  // The size covers the structure and the strings behind it, hence a byte buffer rather than a
  // single PRINTER_INFO_4W.
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[needed]);
  if (!buffer) return 0;
  if (!GetPrinterW(printer, 4, buffer.get(), needed, &needed)) return 0;
  const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.get());
  return (info->Attributes & PRINTER_ATTRIBUTE_NETWORK) ? 1 : 0;
}
