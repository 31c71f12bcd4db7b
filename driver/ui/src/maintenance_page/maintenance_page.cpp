// The "Maintenance" page: its texts, the "Other setting" group shown from the sheet's
// settings and written back as the user changes it, the sheet's notifications, and the
// utility that the page started ended with it.
#include "dialog_controls.h"
#include "maintenance_page.h"

#include <winspool.h>

#include <iterator>
#include <memory>

#include "maintenance_page_ids.h"
#include "print_test.h"
#include "settings_access.h"
#include "sheets.h"
#include "ui_pages.h"
#include "ui_resource_ids.h"
#include "unique_printer.h"
#include "utility_processes.h"

namespace {

// Fills the page's controls from the sheet's settings and takes each change back at once. Three
// stores are involved: named private settings for the check boxes, the public DEVMODE for color
// management, and the PrivateDevmode record for the laminators and compression. WM_INITDIALOG must
// come first, as it stores the SheetContext that the other handlers fetch with MaintenanceContext.
// A change that is really stored marks the page changed, and PSN_APPLY then hands the context to
// ApplySheet. The mouse and drawing messages go on to the icon buttons.
constexpr DWORD kMaintenancePage = 4;
// Values of the DEVMODE's dmICMMethod. The value 2, color management by the system, has no entry
// in this page's list.
constexpr DWORD kIcmNone = 1;
constexpr DWORD kIcmDriver = 3;

constexpr ControlText kMaintenanceTexts[] = {
    {IDC_TEST_PRINT_HEADING, TEXT("Test Data Printing")},
    {IDC_TEST_PRINT_HINT, TEXT("Perform a test card issuance.")},
    {IDC_PRINTER_INFO_HEADING, TEXT("Printer Information")},
    {IDC_PRINTER_INFO_HINT, TEXT("Showing status of printer.")},
    {IDC_PRINTER_SETTING_HEADING, TEXT("Printer Setting")},
    {IDC_PRINTER_SETTING_HINT, TEXT("Read and modify printer's setting.")},
    {IDC_OTHER_SETTING, TEXT("Other setting")},
    {IDC_STATUS_MONITOR, TEXT("Enable Status Monitor")},
    {IDC_COLOR_MANAGEMENT_LABEL, TEXT("Color Management:")},
    {IDC_COMPRESS_DATA_LABEL, TEXT("Compress Data\xFF1A")},
    {IDC_MANUAL_EJECT, TEXT("Manual Eject card after print job end")},
    {IDC_LEFT_LAMINATOR_LABEL, TEXT("Left Laminator Setting")},
    {IDC_RIGHT_LAMINATOR_LABEL, TEXT("Right Laminator Setting")},
};
// The order is fixed by the stored data: the list index is itself the value of LaminatorLeft and
// LaminatorRight, so 2 means the back side.
constexpr const WCHAR* kLaminatorSides[] = {TEXT("None"), TEXT("Front Side"), TEXT("Back Side"),
                                            TEXT("Double Side")};
// The texts that go grey without permission.
constexpr int kActionTexts[] = {IDC_TEST_PRINT_HEADING,   IDC_TEST_PRINT_HINT,
                                IDC_PRINTER_INFO_HEADING, IDC_PRINTER_INFO_HINT,
                                IDC_PRINTER_SETTING_HEADING, IDC_PRINTER_SETTING_HINT};

void MarkChanged(HWND page) {
  SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

void AddEntries(HWND page, int id, std::initializer_list<const WCHAR*> entries) {
  for (const WCHAR* entry : entries)
    SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
}

void ShowControl(HWND page, int id, bool shown) {
  HWND control = GetDlgItem(page, id);
  ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
  // Hiding alone would leave the control enabled, and a hidden control can still be reached by a
  // keyboard mnemonic.
  EnableWindow(control, shown ? TRUE : FALSE);
}

// The driver of the sheet's printer is the manual-eject model.
bool IsManualEjectDriver(SheetContext* context) {
  WCHAR name[260] = {};
  PrintTestPrinterName(*context, name);
  UniquePrinterHandle printer;
  // A missing name or a printer that does not open counts as another model, so the manual-eject
  // box stays hidden.
  if (!name[0] || !OpenPrinterW(name, printer.Put(), nullptr)) return false;
  bool match = false;
  DWORD needed = 0;
  // The first call has no buffer and only reports the size needed; the second one fills a buffer
  // of that size.
  GetPrinterW(printer.Get(), 2, nullptr, 0, &needed);
  if (needed >= sizeof(PRINTER_INFO_2W)) {
    auto info = std::make_unique<BYTE[]>(needed);
    if (GetPrinterW(printer.Get(), 2, info.get(), needed, &needed)) {
      // The strings of a PRINTER_INFO_2W lie in the same buffer as the structure, so the name is
      // compared while info still owns it.
      const WCHAR* driver = reinterpret_cast<const PRINTER_INFO_2W*>(info.get())->pDriverName;
      match = driver && lstrcmpW(driver, kManualEjectDriver) == 0;
    }
  }
  return match;
}

// Checked also when the setting cannot be read.
void CheckFromSetting(HWND page, int id, SheetContext* context, const char* name) {
  DWORD value = 0;
  const bool read = SUCCEEDED(GetPrivateSetting(context, name, &value, sizeof value));
  CheckDlgButton(page, id, !read || value ? BST_CHECKED : BST_UNCHECKED);
}

void ShowLaminators(HWND page, const PrivateDevmode& dm) {
  for (int id : {IDC_LEFT_LAMINATOR, IDC_RIGHT_LAMINATOR})
    for (const WCHAR* side : kLaminatorSides)
      SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(side));
  // A configuration outside 0 to 3 leaves visibility and selection as they are, with the lists
  // already filled.
  if (dm.LaminatorConfig < 0 || dm.LaminatorConfig > 3) return;
  // Configuration 1 shows the left laminator, 2 the right one, 3 both and 0 neither.
  const bool left = dm.LaminatorConfig == 1 || dm.LaminatorConfig == 3;
  const bool right = dm.LaminatorConfig >= 2;
  ShowControl(page, IDC_LEFT_LAMINATOR_LABEL, left);
  ShowControl(page, IDC_LEFT_LAMINATOR, left);
  ShowControl(page, IDC_RIGHT_LAMINATOR_LABEL, right);
  ShowControl(page, IDC_RIGHT_LAMINATOR, right);
  // Index -1 clears the selection of a laminator that is not there. TakeRecordChoice then reads
  // CB_ERR and leaves the record's field alone.
  SendDlgItemMessageW(page, IDC_LEFT_LAMINATOR, CB_SETCURSEL,
                      left ? static_cast<WPARAM>(dm.LaminatorLeft) : static_cast<WPARAM>(-1), 0);
  SendDlgItemMessageW(page, IDC_RIGHT_LAMINATOR, CB_SETCURSEL,
                      right ? static_cast<WPARAM>(dm.LaminatorRight) : static_cast<WPARAM>(-1), 0);
}

void InitMaintenancePage(HWND page, SheetContext* context) {
  // The texts do not depend on the settings, so they are set even when the page has no context.
  for (const ControlText& t : kMaintenanceTexts) SetDlgItemTextW(page, t.id, t.text);
  if (!context) return;
  ShowWindow(GetDlgItem(page, IDC_MANUAL_EJECT), IsManualEjectDriver(context) ? SW_SHOW : SW_HIDE);
  CheckFromSetting(page, IDC_MANUAL_EJECT, context, "IsMnlEjectCrd");
  CheckFromSetting(page, IDC_STATUS_MONITOR, context, "IsSmEnable");

  DWORD method = kIcmDriver;
  GetPublicDevmodeField(context, DM_ICMMETHOD, &method);
  // A method the list cannot show, such as 2, is replaced by 3 in the DEVMODE too, not just on
  // screen. TakeColorManagement switches only between 1 and 3, so with another stored value it
  // would ignore the user's choice.
  if (method != kIcmNone && method != kIcmDriver) {
    method = kIcmDriver;
    SetPublicDevmodeField(context, DM_ICMMETHOD, &method);
    MarkChanged(page);
  }
  AddEntries(page, IDC_COLOR_MANAGEMENT, {TEXT("None"), TEXT("Driver Manage")});
  // CB_SETCURSEL sends no CBN_SELCHANGE, so filling the lists here does not come back through
  // MaintenanceCommand as a user's change.
  SendDlgItemMessageW(page, IDC_COLOR_MANAGEMENT, CB_SETCURSEL, method == kIcmNone ? 0 : 1, 0);

  if (context->PrivateDm) {
    ShowLaminators(page, *context->PrivateDm);
    AddEntries(page, IDC_COMPRESS_DATA, {TEXT("Off"), TEXT("On")});
    SendDlgItemMessageW(page, IDC_COMPRESS_DATA, CB_SETCURSEL,
                        static_cast<WPARAM>(context->PrivateDm->CompressData), 0);
  }
  LoadMaintenanceIcons(page);
}

// A check box of a 4-byte named setting: written when it differs from what is stored.
void TakeCheck(HWND page, int id, SheetContext* context, const char* name) {
  const DWORD checked = IsDlgButtonChecked(page, id) == BST_CHECKED ? 1 : 0;
  DWORD stored = 0;
  // A setting that cannot be read is not written either, although CheckFromSetting shows its box
  // checked.
  if (FAILED(GetPrivateSetting(context, name, &stored, sizeof stored)) || stored == checked)
    return;
  if (SUCCEEDED(SetPrivateSetting(context, name, &checked, sizeof checked))) MarkChanged(page);
}

void TakeColorManagement(HWND page, SheetContext* context) {
  DWORD method = 0;
  if (FAILED(GetPublicDevmodeField(context, DM_ICMMETHOD, &method)) || method == 0) return;
  const LRESULT item = SendDlgItemMessageW(page, IDC_COLOR_MANAGEMENT, CB_GETCURSEL, 0, 0);
  // Zero means nothing to store. With 3 stored, item 0 gives 1, while item 1 matches neither line
  // and leaves the DEVMODE as it is; so does CB_ERR.
  DWORD next = 0;
  if (method == kIcmNone && item == 1) next = kIcmDriver;
  if (method == kIcmDriver && item == 0) next = kIcmNone;
  if (next && SUCCEEDED(SetPublicDevmodeField(context, DM_ICMMETHOD, &next))) MarkChanged(page);
}

// A drop-down list of a SHORT of the private record: taken when it differs.
void TakeRecordChoice(HWND page, int id, SHORT& field) {
  const LRESULT item = SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0);
  // CB_ERR, the answer when nothing is selected, must be caught before the cast, or -1 would go
  // into the record.
  if (item == CB_ERR || item == field) return;
  field = static_cast<SHORT>(item);
  MarkChanged(page);
}

void MaintenanceCommand(HWND page, int id, int notification) {
  SheetContext* context = MaintenanceContext(page);
  if (!context) return;
  // The check boxes come before the notification test, because their clicks arrive as BN_CLICKED
  // and would be dropped by it.
  if (id == IDC_STATUS_MONITOR) return TakeCheck(page, id, context, "IsSmEnable");
  if (id == IDC_MANUAL_EJECT) return TakeCheck(page, id, context, "IsMnlEjectCrd");
  if (notification != CBN_SELCHANGE) return;
  if (id == IDC_COLOR_MANAGEMENT) return TakeColorManagement(page, context);
  if (!context->PrivateDm) return;
  PrivateDevmode& dm = *context->PrivateDm;
  if (id == IDC_LEFT_LAMINATOR) TakeRecordChoice(page, id, dm.LaminatorLeft);
  if (id == IDC_RIGHT_LAMINATOR) TakeRecordChoice(page, id, dm.LaminatorRight);
  if (id == IDC_COMPRESS_DATA) TakeRecordChoice(page, id, dm.CompressData);
}

// Without permission the buttons take the mouse themselves, so no action starts.
void ShowWithoutPermission(HWND page) {
  SheetContext* context = MaintenanceContext(page);
  if (!context || !context->NoPermission) return;
  // Only the texts go grey; the buttons are enabled below so that they keep the mouse input from
  // the page's own handlers.
  for (int id : kActionTexts) EnableWindow(GetDlgItem(page, id), FALSE);
  for (int id : {IDC_TEST_PRINT, IDC_PRINTER_INFO, IDC_PRINTER_SETTING})
    EnableWindow(GetDlgItem(page, id), TRUE);
}

INT_PTR MaintenanceNotify(HWND page, const NMHDR& header) {
  SheetContext* context = MaintenanceContext(page);
  if (!context) return FALSE;
  switch (header.code) {
    case PSN_SETACTIVE:
      context->ActivePage = kMaintenancePage;
      // Zero lets the page become active; TRUE tells the sheet to read this result.
      SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
      return TRUE;
    case PSN_APPLY: {
      const int result = ApplySheet(page, context);
      SetFocus(page);
      return result;
    }
    case PSN_HELP:
      return ShowDriverHelp(page);
    default:
      return FALSE;
  }
}

}  // namespace

SheetContext* MaintenanceContext(HWND page) {
  // Null until WM_INITDIALOG has stored the context. A dialog gets some messages before that one,
  // so callers must test the result.
  return reinterpret_cast<SheetContext*>(GetWindowLongPtrW(page, DWLP_USER));
}

INT_PTR CALLBACK MaintenancePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
      // Stored before InitMaintenancePage is called, since its argument is read back from
      // DWLP_USER.
      SetWindowLongPtrW(page, DWLP_USER, sheetPage ? sheetPage->lParam : 0);
      InitMaintenancePage(page, MaintenanceContext(page));
      return TRUE;
    }
    case WM_SHOWWINDOW:
      // Permission is looked at each time the page is shown or hidden, not during initialization.
      ShowWithoutPermission(page);
      break;
    case WM_DRAWITEM:
      DrawMaintenanceIcon(page, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      break;
    case WM_NOTIFY:
      if (lParam) return MaintenanceNotify(page, *reinterpret_cast<const NMHDR*>(lParam));
      break;
    case WM_COMMAND:
      MaintenanceCommand(page, LOWORD(wParam), HIWORD(wParam));
      break;
    case WM_MOUSEMOVE:
      MaintenanceMouseMove(page, lParam);
      break;
    case WM_LBUTTONDOWN:
      MaintenanceButtonDown(page, lParam);
      break;
    case WM_LBUTTONUP:
      MaintenanceButtonUp(page, lParam);
      break;
    case WM_MOUSELEAVE:
      MaintenanceMouseLeave(page);
      break;
    case WM_DESTROY:
      // The utility started from this page does not outlive it; the icons are let go after that.
      EndPrinterUtility();
      ForgetMaintenanceIcons(page);
      break;
    default:
      break;
  }
  return 0;
}
