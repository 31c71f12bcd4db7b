// The unit dialog: chooses the length unit in which the dialogs show lengths.
#include "card_dialogs.h"
#include "settings_access.h"
#include "unit_dialog_ids.h"

namespace {

constexpr int kUnitGroup = IDC_UNIT_GROUP;
constexpr int kInchButton = IDC_UNIT_INCH;
constexpr int kMmButton = IDC_UNIT_MM;
constexpr int kPixelButton = IDC_UNIT_PIXEL;

// The choice while the dialog is open; set again at each opening.
SHORT UnitChoice = 0;

// Loads the current unit into UnitChoice and the radio buttons: 0 inch, 1 millimetre, 2 pixel. A
// null `param` or a failed read counts as 0.
void InitUnitDialog(HWND dialog, PageParam* param) {
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(param));
  SHORT unit = 0;
  if (!param || FAILED(GetPrivateSetting(param->Context, "Unit", &unit, sizeof(unit)))) unit = 0;
  UnitChoice = unit;
  SetWindowTextW(dialog, TEXT("Unit Setting"));
  SetDlgItemTextW(dialog, kUnitGroup, TEXT("Unit"));
  SetDlgItemTextW(dialog, IDOK, TEXT("OK"));
  SetDlgItemTextW(dialog, IDCANCEL, TEXT("Cancel"));
  // Inch also stands for values outside 0 to 2. A stored 5 shows Inch checked while UnitChoice
  // stays 5, so OK without a click keeps the 5.
  CheckDlgButton(dialog, kInchButton, unit != 1 && unit != 2 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kMmButton, unit == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kPixelButton, unit == 2 ? BST_CHECKED : BST_UNCHECKED);
}

// The one place where the choice reaches the settings. Without a context or private settings
// nothing is stored and Flags keeps its value, though the dialog still ends with TRUE.
void ConfirmUnit(HWND dialog) {
  PageParam* param = DialogParam(dialog);
  if (param && param->Context && param->Context->PrivateDm) {
    PrivateDevmode* privateDm = param->Context->PrivateDm;
    if (privateDm->Unit != UnitChoice) privateDm->Unit = UnitChoice;
    // Set even without a change: the caller marks the sheet changed.
    param->Flags = 1;
  }
  EndDialog(dialog, TRUE);
}

}  // namespace

INT_PTR CALLBACK UnitDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitUnitDialog(dialog, reinterpret_cast<PageParam*>(lParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kInchButton:
          UnitChoice = 0;
          return TRUE;
        case kMmButton:
          // The notification code is not looked at, so the button's own state decides whether the
          // choice follows it.
          if (UnitChoice != 1 && IsDlgButtonChecked(dialog, kMmButton) == BST_CHECKED) UnitChoice = 1;
          return TRUE;
        case kPixelButton:
          if (UnitChoice != 2 && IsDlgButtonChecked(dialog, kPixelButton) == BST_CHECKED) UnitChoice = 2;
          return TRUE;
        case IDOK:
          ConfirmUnit(dialog);
          return TRUE;
        case IDCANCEL:
          // Leaves Unit and Flags as they were; the clicks changed only UnitChoice, which the next
          // opening sets again.
          EndDialog(dialog, FALSE);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_CTLCOLORSTATIC:
      // Only the group box caption gets the title bar colour; other statics return FALSE and keep
      // the default drawing.
      if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kUnitGroup) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_ACTIVECAPTION));
        // For this message the dialog procedure returns the brush directly, not through
        // DWLP_MSGRESULT. It is a system brush, so nobody has to delete it.
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
      }
      return FALSE;
    default:
      return FALSE;
  }
}
