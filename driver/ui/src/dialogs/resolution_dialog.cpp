// The resolution dialog: 600 x 600 or 600 x 1200 dpi for the Y, M, C panels and for the K
// panel of a side, kept in the side's ResolutionModes word. Edits the settings directly.
#include <initializer_list>

#include "graphics_dialogs.h"
#include "protected_area.h"
#include "resolution_dialog_ids.h"
#include "sheets.h"

namespace {

constexpr int kKList = IDC_RESOLUTION_K_LIST;
constexpr int kYmcList = IDC_RESOLUTION_YMC_LIST;

const WCHAR* const kResolutionNames[] = {TEXT("600 x 600 dpi"), TEXT("600 x 1200 dpi")};

// The block the dialog edits: null for an ActivePage other than 2 and 3.
SideSettings* ResolutionSide(const SheetContext* context) {
  // UseBack and the active page together pick the block. With UseBack 0, page 2 edits FrontSide
  // and page 3 BackSide; with UseBack 2 it is the other way round.
  PrivateDevmode* dm = context->PrivateDm;
  if (context->ActivePage != 2 && context->ActivePage != 3) return nullptr;
  bool back = false;
  switch (dm->UseBack) {
    case 2:
      back = true;
      break;
    case 1:
    case 3:
      // A dmDuplex of 1 is DMDUP_SIMPLEX, so values 1 and 3 swap the sides only for one-sided
      // printing. Without a PublicDm the sides stay unswapped.
      back = context->PublicDm && context->PublicDm->dmDuplex == 1;
      break;
    default:
      break;
  }
  // The switch answers for page 2; page 3 takes the opposite, so the two pages never edit the same
  // block.
  if (context->ActivePage == 3) back = !back;
  return back ? &dm->BackSide : &dm->FrontSide;
}

// The two-bit field of a list's choice: 01 for index 0, 10 for index 1.
DWORD ResolutionBits(HWND dialog, int list) {
  // With no selection CB_GETCURSEL gives CB_ERR (-1), which is stored as 10, the same as index 1.
  return SendDlgItemMessageW(dialog, list, CB_GETCURSEL, 0, 0) == 0 ? 1u : 2u;
}

}  // namespace

// Copies the block out, so changes to `side` reach the settings only through
// SetEditedSideSettings. On a page other than 2 and 3 it still returns S_OK, with a zeroed block;
// on E_FAIL `side` is left untouched.
HRESULT GetEditedSideSettings(const SheetContext* context, SideSettings* side) {
  if (!context || !context->PrivateDm || !side) return E_FAIL;
  const SideSettings* edited = ResolutionSide(context);
  *side = edited ? *edited : SideSettings{};
  return S_OK;
}

// Returns S_FALSE when the active page has no block. That code passes SUCCEEDED, so a caller that
// needs to know whether anything was written must compare with S_OK.
HRESULT SetEditedSideSettings(const SheetContext* context, const SideSettings& side) {
  if (!context || !context->PrivateDm) return E_FAIL;
  SideSettings* edited = ResolutionSide(context);
  if (!edited) return S_FALSE;
  *edited = side;
  return S_OK;
}

void ResolutionDialogInit(HWND dialog) {
  SideSettings side = {};
  if (FAILED(GetEditedSideSettings(DialogContext(dialog), &side))) side = SideSettings{};
  for (int list : {kYmcList, kKList}) {
    SendDlgItemMessageW(dialog, list, CB_RESETCONTENT, 0, 0);
    for (const WCHAR* name : kResolutionNames)
      SendDlgItemMessageW(dialog, list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  // Only the low bit of each field is tested: 0x201 selects index 1 for YMC (0x100 clear) and
  // index 0 for K (0x1 set). A zeroed word therefore shows 600 x 1200 in both lists.
  SendDlgItemMessageW(dialog, kYmcList, CB_SETCURSEL, (side.ResolutionModes & 0x100) ? 0 : 1, 0);
  SendDlgItemMessageW(dialog, kKList, CB_SETCURSEL, (side.ResolutionModes & 0x1) ? 0 : 1, 0);
}

void ResolutionDialogCommand(HWND dialog, int controlId) {
  PageParam* param = DialogParam(dialog);
  if (controlId == IDOK) {
    SheetContext* context = DialogContext(dialog);
    SideSettings side = {};
    bool stored = false;
    if (SUCCEEDED(GetEditedSideSettings(context, &side))) {
      // 0x303 covers bits 0-1 (K) and 8-9 (YMC); the other bits of the word are kept. YMC at index
      // 0 and K at index 1 give 0x100 | 0x2 = 0x102.
      DWORD modes = side.ResolutionModes & ~0x303u;
      modes |= ResolutionBits(dialog, kYmcList) << 8;
      modes |= ResolutionBits(dialog, kKList);
      side.ResolutionModes = modes;
      stored = SetEditedSideSettings(context, side) == S_OK;
    }
    // Set only when a block was written.
    if (param) param->Flags = stored ? 1 : 0;
    // The result is TRUE for OK even when no block was written; Flags carries that difference.
    EndDialog(dialog, TRUE);
  } else if (controlId == IDCANCEL) {
    if (param) param->Flags = 0;
    EndDialog(dialog, FALSE);
  }
}

INT_PTR CALLBACK ResolutionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Must come before the init call, which gets only the window and has to reach its context
      // through it.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      ResolutionDialogInit(dialog);
      return TRUE;
    case WM_COMMAND:
      ResolutionDialogCommand(dialog, LOWORD(wParam));
      return 0;
    default:
      return 0;
  }
}
