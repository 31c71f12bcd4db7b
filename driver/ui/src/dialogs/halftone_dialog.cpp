// The halftone dialog: the halftoning method of a monochrome side, chosen on the black detail
// dialog's state, with the source picture and the picture that method makes of it.
#include <windows.h>

#include "black_detail.h"
#include "graphics_dialogs.h"
#include "halftone_dialog_ids.h"
#include "ui_module.h"
#include "ui_resource_ids.h"
#include <strsafe.h>

namespace {

// Runs a modal dialog on a BlackDetailState owned by the caller. WM_INITDIALOG stores its pointer
// in DWLP_USER and fills the controls from it; the other handlers fetch it from there. A new list
// selection goes straight into HalftoneMode and invalidates the result picture, whose WM_DRAWITEM
// then reads that mode back. The parameter is read from its edit control only on OK.
constexpr int kMethodLabel = IDC_HALFTONE_METHOD_LABEL;
constexpr int kMethodList = IDC_HALFTONE_METHOD_LIST;
constexpr int kSourceLabel = IDC_HALFTONE_SOURCE_LABEL;
constexpr int kSourceImage = IDC_HALFTONE_SOURCE_IMAGE;
constexpr int kResultLabel = IDC_HALFTONE_RESULT_LABEL;
constexpr int kResultImage = IDC_HALFTONE_RESULT_IMAGE;
constexpr int kParameterEdit = IDC_HALFTONE_PARAMETER;

constexpr int kSourceBitmap = IDB_HALFTONE_SOURCE;
constexpr int kImageWidth = 190;
constexpr int kImageHeight = 160;

struct HalftoneMethod {
  WCHAR Name[66];
  INT32 Id;
  int ResultBitmap;  // the source as this method prints it
};

// An entry's position is its list index, its Id and the HalftoneMode value at once, so the order
// must not change. The number 4 is repeated in the loops and range checks below. Modes 0 and 3
// show the same picture.
constexpr HalftoneMethod kHalftoneMethods[4] = {
    {TEXT("Default"), 0, IDB_HALFTONE_DITHER},
    {TEXT("Error Diffusion"), 1, IDB_HALFTONE_DIFFUSION},
    {TEXT("Threshold Value"), 2, IDB_HALFTONE_THRESHOLD},
    {TEXT("Ordered-Dithering"), 3, IDB_HALFTONE_DITHER},
};

// Null until InitHalftone has stored the pointer, and afterwards too if the dialog was opened
// without a state, so callers test it.
BlackDetailState* DialogState(HWND dialog) {
  return reinterpret_cast<BlackDetailState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Sets the size in pixels, whatever size the template's dialog units gave the control; the
// position stays.
void SizeImage(HWND dialog, int id) {
  SetWindowPos(GetDlgItem(dialog, id), nullptr, 0, 0, kImageWidth, kImageHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void InitHalftone(HWND dialog, BlackDetailState* state) {
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  SetWindowTextW(dialog, TEXT("Halftone Setting"));
  SetDlgItemTextW(dialog, kMethodLabel, TEXT("Halftone Method:"));
  SetDlgItemTextW(dialog, kSourceLabel, TEXT("Source Image:"));
  SetDlgItemTextW(dialog, kResultLabel, TEXT("Convert Result:"));
  SetDlgItemTextW(dialog, IDOK, TEXT("OK"));
  SetDlgItemTextW(dialog, IDCANCEL, TEXT("Cancel"));
  HWND list = GetDlgItem(dialog, kMethodList);
  for (int i = 0; i < 4; ++i) {
    // CB_INSERTSTRING does not sort, even in a list with the sort style, so item i stays at index
    // i.
    SendMessageW(list, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(kHalftoneMethods[i].Name));
    SendMessageW(list, CB_SETITEMDATA, i, kHalftoneMethods[i].Id);
  }
  const int mode = state ? state->HalftoneMode : -1;
  // A mode outside 0..3, or no state, clears the selection.
  SendMessageW(list, CB_SETCURSEL, mode >= 0 && mode < 4 ? mode : -1, 0);
  WCHAR text[16];
  // Shown unsigned, the form ReadParameter accepts: a stored -1 appears as 4294967295, whose 10
  // digits fit the buffer.
  StringCchPrintfW(text, 16, TEXT("%u"), state ? static_cast<UINT>(state->HalftoneParameter) : 0u);
  SetDlgItemTextW(dialog, kParameterEdit, text);
  SizeImage(dialog, kSourceImage);
  SizeImage(dialog, kResultImage);
}

void DrawImage(const DRAWITEMSTRUCT& item, int bitmapId) {
  if (!ResourceLibrary) return;
  // Loaded afresh for each paint and deleted at the end, so no bitmap is kept between paints.
  auto* bitmap = static_cast<HBITMAP>(
      LoadImageW(ResourceLibrary, MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  if (!bitmap) return;
  BITMAP info = {};
  GetObjectW(bitmap, sizeof(info), &info);
  HDC memory = CreateCompatibleDC(item.hDC);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // A two-colour picture takes its colours from the target's text and background.
  const COLORREF oldText = SetTextColor(item.hDC, RGB(0, 0, 0));
  const COLORREF oldBack = SetBkColor(item.hDC, RGB(255, 255, 255));
  const RECT& r = item.rcItem;
  // Stretches the whole bitmap over the item's rectangle without keeping its proportions.
  StretchBlt(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0,
             info.bmWidth, info.bmHeight, SRCCOPY);
  SetTextColor(item.hDC, oldText);
  SetBkColor(item.hDC, oldBack);
  // The bitmap must leave the memory DC before DeleteObject can free it.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

void DrawItem(HWND dialog, const DRAWITEMSTRUCT& item) {
  if (item.CtlID == kSourceImage) {
    DrawImage(item, kSourceBitmap);
  } else if (item.CtlID == kResultImage) {
    const BlackDetailState* state = DialogState(dialog);
    const int mode = state ? state->HalftoneMode : -1;
    // Without a valid mode nothing is drawn in the result control.
    if (mode >= 0 && mode < 4) DrawImage(item, kHalftoneMethods[mode].ResultBitmap);
  }
}

// CB_GETCURSEL gives -1 when nothing is selected, so callers check for a negative index before
// storing it.
int SelectedMethod(HWND dialog) {
  return static_cast<int>(SendDlgItemMessageW(dialog, kMethodList, CB_GETCURSEL, 0, 0));
}

// An unsigned 32-bit number of digits only, kept as the state's signed value.
bool ReadParameter(HWND dialog, INT32* value) {
  WCHAR text[16] = {};
  const int length = GetDlgItemTextW(dialog, kParameterEdit, text, 16);
  // The buffer holds up to 15 characters, so an 11-digit entry is seen as too long and not cut to
  // a shorter number. Leading zeros count towards the 10.
  if (length <= 0 || length > 10) return false;
  unsigned long long number = 0;
  for (int i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    number = number * 10 + static_cast<unsigned>(text[i] - '0');
  }
  // Ten digits can reach 9999999999, beyond 32 bits: 4294967295 passes and is stored as -1,
  // 4294967296 is refused.
  if (number > 0xFFFFFFFFull) return false;
  *value = static_cast<INT32>(static_cast<UINT32>(number));
  return true;
}

void Confirm(HWND dialog) {
  if (BlackDetailState* state = DialogState(dialog)) {
    const int selected = SelectedMethod(dialog);
    if (selected >= 0) state->HalftoneMode = static_cast<SHORT>(selected);
    // A refused text leaves the parameter as it was, and the dialog still closes with TRUE.
    ReadParameter(dialog, &state->HalftoneParameter);
  }
  EndDialog(dialog, TRUE);
}

}  // namespace

INT_PTR CALLBACK HalftoneDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitHalftone(dialog, reinterpret_cast<BlackDetailState*>(lParam));
      return TRUE;
    case WM_DRAWITEM:
      DrawItem(dialog, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kMethodList:
          if (HIWORD(wParam) == CBN_SELCHANGE) {
            const int selected = SelectedMethod(dialog);
            BlackDetailState* state = DialogState(dialog);
            // The caller's state follows the list at once, before OK.
            if (state && selected >= 0) state->HalftoneMode = static_cast<SHORT>(selected);
            // The repaint comes back as WM_DRAWITEM for this control, which picks the bitmap from
            // the mode just stored.
            InvalidateRect(GetDlgItem(dialog, kResultImage), nullptr, TRUE);
          }
          return TRUE;
        case IDOK:
          Confirm(dialog);
          return TRUE;
        case IDCANCEL:
          // Leaves the state alone, so a method already picked in the list remains in
          // HalftoneMode; the caller learns of the cancel from FALSE.
          EndDialog(dialog, FALSE);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}
