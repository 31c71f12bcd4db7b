/*
 * Runs the print test dialog and sends the chosen card command to the printer. The dialog
 * procedure stores the PageParam at WM_INITDIALOG, and OK later reads it back to find the
 * printer's name and the checked radio button. The bytes for that choice then go out as a one-page
 * spooler job. The dialog is modal and ends TRUE for OK and FALSE for Cancel.
 */
#include "print_test.h"

#include "sheet_context.h"
#include "sheets.h"
#include "unique_printer.h"

#include <winspool.h>

namespace {

constexpr uint8_t kTestCard[] = {0x1C, 0x77, 0x54, 0x00, 0x08, 0x00, 0x00, 0x00,
                                 'T',  'E',  'S',  'T',  'P',  0x00, 0x00, 0x00};
constexpr uint8_t kTechnologicalCard[] = {0x1D, 0x54, 0x04, 0x00};

void SetPrintTestTexts(HWND dialog) {
  SetWindowTextW(dialog, TEXT("Print Test"));
  SetDlgItemTextW(dialog, kPrintTestText,
                  TEXT("Clicking OK button, printer will make test data printing."));
  SetDlgItemTextW(dialog, IDOK, TEXT("OK"));
  SetDlgItemTextW(dialog, IDCANCEL, TEXT("Cancel"));
  SetDlgItemTextW(dialog, kPrintTestCard, TEXT("Test Card"));
  SetDlgItemTextW(dialog, kPrintTechnologicalCard, TEXT("Technological Test Card"));
}

void PrintTestCommand(HWND dialog, int id) {
  if (id == IDCANCEL) {
    EndDialog(dialog, FALSE);
    return;
  }
  // Clicks on the radio buttons arrive here too; their state is read only at OK.
  if (id != IDOK) return;
  const auto* param = reinterpret_cast<const PageParam*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (param && param->Context) {
    WCHAR name[260];
    PrintTestPrinterName(*param->Context, name);
    // Whether or not it could be sent, the dialog ends as done.
    SendPrintTestJob(name, PrintTestBytes(IsDlgButtonChecked(dialog, kPrintTestCard) == BST_CHECKED,
                                          IsDlgButtonChecked(dialog, kPrintTechnologicalCard) ==
                                              BST_CHECKED));
  }
  EndDialog(dialog, TRUE);
}

}  // namespace

void PrintTestPrinterName(const SheetContext& context, WCHAR (&name)[260]) {
  name[0] = 0;
  const WCHAR* from = context.PrinterName;
  size_t room = sizeof name / sizeof name[0];
  if (!from[0] && context.PublicDm) {
    from = context.PublicDm->dmDeviceName;
    // The device name may fill its field without a terminator, so the copy also stops at the
    // field's length.
    room = sizeof context.PublicDm->dmDeviceName / sizeof(WCHAR);
  }
  size_t i = 0;
  // One element stays free for the terminator, so at most 259 characters are copied; the bound is
  // tested before from[i] is read.
  for (; i + 1 < sizeof name / sizeof name[0] && i < room && from[i]; ++i) name[i] = from[i];
  name[i] = 0;
}

std::span<const uint8_t> PrintTestBytes(bool testCard, bool technologicalCard) {
  // The Test Card wins if both are set. The spans point at constants with static lifetime, so the
  // caller may keep them.
  if (testCard) return kTestCard;
  if (technologicalCard) return kTechnologicalCard;
  return {};
}

bool SendPrintTestJob(const WCHAR* printerName, std::span<const uint8_t> bytes) {
  UniquePrinterHandle printer;
  if (!printerName || !printerName[0] ||
      !OpenPrinterW(const_cast<LPWSTR>(printerName), printer.Put(), nullptr))
    return false;
  // The RAW data type makes the spooler pass the bytes on without rendering them.
  DOC_INFO_1W doc = {const_cast<LPWSTR>(TEXT("Print Test")), nullptr,
                     const_cast<LPWSTR>(TEXT("RAW"))};
  bool sent = false;
  if (StartDocPrinterW(printer.Get(), 1, reinterpret_cast<LPBYTE>(&doc))) {
    if (StartPagePrinter(printer.Get())) {
      DWORD written = 0;
      // A short write counts as failure: 8 of 16 bytes written gives false even when WritePrinter
      // succeeds.
      sent = WritePrinter(printer.Get(), const_cast<uint8_t*>(bytes.data()),
                          static_cast<DWORD>(bytes.size()), &written) &&
             written == bytes.size();
      // The End call stands before `sent` so that && cannot skip it: after a failed write the page
      // and document are still closed, and `sent` stays false.
      sent = EndPagePrinter(printer.Get()) && sent;
    }
    sent = EndDocPrinter(printer.Get()) && sent;
  }
  return sent;
}

INT_PTR CALLBACK PrintTestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetPrintTestTexts(dialog);
      return TRUE;
    case WM_COMMAND:
      PrintTestCommand(dialog, LOWORD(wParam));
      return TRUE;
    default:
      return 0;
  }
}
