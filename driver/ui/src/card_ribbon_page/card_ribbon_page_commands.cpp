// The "Card && Ribbon" page's commands: the card, thickness and ribbon lists, the print side,
// orientation and rotation boxes, the copies field and the buttons that open its dialogs.
#include <windows.h>
#include <commctrl.h>
#include <winspool.h>

#include <memory>

#include "card_dialogs.h"
#include "card_forms.h"
#include "card_ribbon_page.h"
#include "dialog_controls.h"
#include "layer_page.h"
#include "ribbon_rules.h"
#include "settings_access.h"

using namespace card_page;

namespace {

// Turns clicks, list choices and typed copies into stored settings, matching control states and
// the sheet's changed mark. CardPageCommand handles the copies field first, then reads the
// settings into a PageState and copies the private devmode before it calls a helper. The helpers
// compare the controls with that snapshot to find out whether something changed. Ribbon choices
// and the split box are edited in the copy and reach the live devmode through RunRibbonRules,
// while the other settings are written directly. Creating, editing or deleting a card also refills
// the card list and applies the sheet at once.
void RepaintSample(HWND page) { InvalidateRect(GetDlgItem(page, kSample), nullptr, TRUE); }

// The settings a command works on, read once; `ok` is false when one cannot be read.
struct PageState {
  SHORT duplex = DMDUP_SIMPLEX;
  SHORT orientation = DMORIENT_PORTRAIT;
  // Two bits: 1 prints the back side, 2 exchanges the sides, 3 does both and 0 neither.
  SHORT useBack = 0;
  // 3 turns both sides and 4 neither; 1 and 2 turn one side, and 0 is the duplex default that
  // follows the orientation, as InitRotation shows.
  SHORT rotate = 0;
  SHORT ribbon = 0;
  BYTE ribbonMode = 0;
  // Covers the four private settings; the two public fields have fallbacks and cannot make it
  // false.
  bool ok = false;
};

PageState ReadState(SheetContext* context) {
  PageState s;
  s.duplex = ReadPublicShort(context, DM_DUPLEX, DMDUP_SIMPLEX);
  s.orientation = ReadPublicShort(context, DM_ORIENTATION, DMORIENT_PORTRAIT);
  s.ok = ReadShortSetting(context, "UseBack", &s.useBack) &&
         ReadShortSetting(context, "Rotate", &s.rotate) &&
         ReadShortSetting(context, "Ribbon", &s.ribbon) && ReadRibbonMode(context, &s.ribbonMode);
  return s;
}

// Rotate from the two rotation boxes.
SHORT RotateFromBoxes(bool front, bool back, bool simplex, SHORT useBack) {
  // Neither box gives 4 and not 0, because in duplex portrait InitRotation shows 0 as a ticked
  // back box.
  if (front && back) return 3;
  if (!front && !back) return 4;
  // In simplex just the box of the printed side counts: the front box alone gives 1 with UseBack
  // 0, but 4 with UseBack 1, where the back is printed.
  if (simplex) {
    if (front) return BackBit(useBack) ? 4 : 1;
    return BackBit(useBack) ? 1 : 4;
  }
  // In duplex, exchanged sides swap 1 and 2. The front box alone gives 1 with UseBack 0 and 2 with
  // UseBack 2, and InitRotation turns both back into a ticked front box.
  if (front) return SwapBit(useBack) ? 2 : 1;
  return SwapBit(useBack) ? 1 : 2;
}

// The copy is the const source and PrivateDm the last argument, so callers must put their changes
// into the copy before this call and read the outcome from the live devmode after it.
void RunRibbonRules(SheetContext* context, const PrivateDevmode& copy) {
  ApplyRibbonRules(context->PublicDm, &copy, context->PrivateDm);
}

void ChooseSimplex(HWND page, SheetContext* context, const PageState& s, PrivateDevmode& copy) {
  // Clicking the radio button that is already chosen also sends BN_CLICKED; the stored value ends
  // that case without marking the page changed.
  if (!ControlChecked(page, kSimplex) || s.duplex == DMDUP_SIMPLEX) return;
  PrivateDevmode* dm = context->PrivateDm;
  EnableControl(page, kBackImageFront, false);
  EnableControl(page, kPrintBack, true);
  // The print side is kept twice, as the private Duplex (0 or 1) and the public dmDuplex. Both are
  // written, and so is the copy, which was taken before these writes and would otherwise hand the
  // old side to the rules.
  WriteShortSetting(context, "Duplex", 0);
  WritePublicShort(context, DM_DUPLEX, DMDUP_SIMPLEX);
  copy.Duplex = 0;
  RunRibbonRules(context, copy);
  if (dm->RibbonMode == 1) CheckControl(page, kSplitPanels, false);
  EnableControl(page, kSplitPanels, false);
  // One side is printed, so one rotation box is usable: the back one when UseBack has its back
  // bit, else the front one.
  EnableControl(page, kFrontRotate, !BackBit(s.useBack));
  EnableControl(page, kBackRotate, BackBit(s.useBack));
  CheckControl(page, kBackImageFront, SwapBit(s.useBack));
  CheckControl(page, kPrintBack, BackBit(s.useBack));
  // Portrait on the back side starts rotated: UseBack 1 in portrait gives 1 and ticks the back
  // box, while UseBack 1 in landscape or UseBack 0 gives 4 and clears both.
  SHORT rotate = 4;
  if (s.orientation != DMORIENT_LANDSCAPE && BackBit(s.useBack)) rotate = 1;
  CheckControl(page, kBackRotate, rotate == 1);
  CheckControl(page, kFrontRotate, false);
  WriteShortSetting(context, "Rotate", rotate);
  // InitPrintSide prefers the override to dmDuplex while it is on, so it has to follow the choice
  // or the old side would return at the next refill.
  if (dm->DuplexOverrideOn) dm->DuplexOverride = DMDUP_SIMPLEX;
  RepaintSample(page);
  MarkCardPageChanged(page);
}

void ChooseDuplex(HWND page, SheetContext* context, const PageState& s, PrivateDevmode& copy) {
  // IsDuplex accepts both binding edges, so a stored horizontal duplex is not overwritten with the
  // vertical one.
  if (!ControlChecked(page, kDuplex) || IsDuplex(s.duplex)) return;
  PrivateDevmode* dm = context->PrivateDm;
  EnableControl(page, kBackImageFront, true);
  EnableControl(page, kFrontRotate, true);
  EnableControl(page, kBackRotate, true);
  EnableControl(page, kPrintBack, false);
  WriteShortSetting(context, "Duplex", 1);
  WritePublicShort(context, DM_DUPLEX, DMDUP_VERTICAL);
  copy.Duplex = 1;
  // Such a ribbon cannot split its panels in duplex, so the mode is cleared in the copy before the
  // rules see it.
  if (ribbon::RowOf(s.ribbon).Has(ribbon::kNoSplitOnDuplex)) {
    EnableControl(page, kSplitPanels, false);
    CheckControl(page, kSplitPanels, false);
    copy.RibbonMode = 0;
  } else {
    if (s.ribbonMode == 1) CheckControl(page, kSplitPanels, false);
    EnableControl(page, kSplitPanels, true);
  }
  RunRibbonRules(context, copy);
  CheckControl(page, kBackImageFront, SwapBit(s.useBack));
  CheckControl(page, kPrintBack, BackBit(s.useBack));
  // The stored value must tick the same boxes when InitRotation reads it. In portrait the back box
  // is ticked: 0 says so with the sides in order, and 1 says so when they are exchanged. In
  // landscape 0 ticks neither.
  SHORT rotate = 0;
  if (s.orientation == DMORIENT_LANDSCAPE) {
    CheckControl(page, kFrontRotate, false);
    CheckControl(page, kBackRotate, false);
  } else {
    CheckControl(page, kFrontRotate, false);
    CheckControl(page, kBackRotate, true);
    rotate = SwapBit(s.useBack) ? 1 : 0;
  }
  WriteShortSetting(context, "Rotate", rotate);
  if (dm->DuplexOverrideOn) dm->DuplexOverride = DMDUP_VERTICAL;
  RepaintSample(page);
  MarkCardPageChanged(page);
}

void ChooseOrientation(HWND page, SheetContext* context, const PageState& s, SHORT orientation) {
  const int box = orientation == DMORIENT_PORTRAIT ? kPortrait : kLandscape;
  if (!ControlChecked(page, box) || s.orientation == orientation) return;
  PrivateDevmode* dm = context->PrivateDm;
  WritePublicShort(context, DM_ORIENTATION, orientation);
  // A locked orientation follows the user's own choice; the lock does not refuse it.
  if (dm->OrientationLocked == 1) dm->LockedOrientation = orientation;
  // In duplex with Rotate 0 these ticks agree with InitRotation: the back box in portrait, neither
  // in landscape. The Rotate setting itself is not written here.
  if (orientation == DMORIENT_PORTRAIT) {
    if (IsDuplex(s.duplex)) {
      CheckControl(page, kBackRotate, true);
      CheckControl(page, kFrontRotate, false);
    }
  } else {
    CheckControl(page, kFrontRotate, false);
    CheckControl(page, kBackRotate, false);
  }
  RepaintSample(page);
  MarkCardPageChanged(page);
}

// Rotate is saved together with a changed UseBack and not on its own: when UseBack is the same,
// the rotate passed in is dropped. Both are SHORT, so exchanged arguments would compile unnoticed.
void ChangeUseBack(HWND page, SheetContext* context, SHORT useBack, SHORT rotate,
                   const PageState& s) {
  if (useBack == s.useBack) return;
  WriteShortSetting(context, "UseBack", useBack);
  WriteShortSetting(context, "Rotate", rotate);
  MarkCardPageChanged(page);
  RepaintSample(page);
}

void BackImageFront(HWND page, SheetContext* context, const PageState& s) {
  const bool on = ControlChecked(page, kBackImageFront);
  SHORT rotate = s.rotate;
  SHORT useBack = 0;
  const bool portrait = s.orientation != DMORIENT_LANDSCAPE;
  // Exchanging the sides swaps 1 and 2 so that the same box stays ticked in duplex. UseBack 0 with
  // Rotate 1 ticks the front box; it becomes UseBack 2 with Rotate 2, which ticks the front box
  // too. A portrait 0 becomes 1, which keeps the back box ticked.
  if (on && (s.useBack == 0 || s.useBack == 1)) {
    if (rotate == 1) rotate = 2;
    else if (rotate == 2) rotate = 1;
    else if (rotate == 0 && portrait) rotate = 1;
    // Adds the exchange bit and keeps the back bit: 0 becomes 2 and 1 becomes 3.
    useBack = s.useBack == 0 ? 2 : 3;
  } else if (!on && SwapBit(s.useBack)) {
    // The way back swaps 1 and 2 again, so a portrait 0 that had become 1 ends as 2, which also
    // ticks the back box in duplex.
    if (rotate == 1) rotate = 2;
    else if (rotate == 2) rotate = 1;
    useBack = s.useBack == 2 ? 0 : 1;
  }
  ChangeUseBack(page, context, useBack, rotate, s);
}

void PrintBack(HWND page, SheetContext* context, const PageState& s) {
  const bool on = ControlChecked(page, kPrintBack);
  SHORT rotate = s.rotate;
  SHORT useBack = 0;
  if (on && (s.useBack == 0 || s.useBack == 2)) {
    EnableControl(page, kFrontRotate, false);
    EnableControl(page, kBackRotate, true);
    // The rotation moves from the front box to the back box with the printed side. A 3 shrinks to
    // 1, as there is one side left to turn.
    if (rotate == 1 || rotate == 3) {
      CheckControl(page, kBackRotate, true);
      CheckControl(page, kFrontRotate, false);
      if (rotate == 3) rotate = 1;
    } else {
      CheckControl(page, kBackRotate, false);
      CheckControl(page, kFrontRotate, false);
    }
    // Adds the back bit and keeps the exchange bit: 0 becomes 1 and 2 becomes 3.
    useBack = s.useBack == 0 ? 1 : 3;
  } else if (!on && BackBit(s.useBack)) {
    EnableControl(page, kFrontRotate, true);
    EnableControl(page, kBackRotate, false);
    // The reverse move: 1 or 3 puts the tick back on the front box, and the number stays as it is.
    CheckControl(page, kFrontRotate, rotate == 1 || rotate == 3);
    CheckControl(page, kBackRotate, false);
    useBack = s.useBack == 1 ? 0 : 2;
  }
  ChangeUseBack(page, context, useBack, rotate, s);
}

void ChooseRibbon(HWND page, SheetContext* context, const PageState& s, PrivateDevmode& copy) {
  const int item = static_cast<int>(SendDlgItemMessageW(page, kRibbonList, CB_GETCURSEL, 0, 0));
  // FindRibbonItem gives 0 for a ribbon that is not in the list, so choosing item 0 then counts as
  // no change.
  if (item == FindRibbonItem(page, s.ribbon)) return;
  const int chosen = RibbonTypeFromItem(page, item);
  // The new ribbon goes into the copy alone; the live devmode still holds the old one until the
  // rules run.
  copy.Ribbon = static_cast<SHORT>(chosen);
  const ribbon::Row& row = ribbon::RowOf(chosen);
  if (row.Has(ribbon::kNoSplitOnChoice)) {
    EnableControl(page, kSplitPanels, false);
    CheckControl(page, kSplitPanels, false);
    copy.RibbonMode = 0;
  } else {
    if (row.Has(ribbon::kSplitWhenTaken)) {
      copy.RibbonMode = 1;
      CheckControl(page, kSplitPanels, true);
    }
    // The split box is usable in duplex only, even for a ribbon that has just ticked it.
    EnableControl(page, kSplitPanels, IsDuplex(s.duplex));
  }
  RunRibbonRules(context, copy);
  MarkCardPageChanged(page);
}

void ChooseCard(HWND page, SheetContext* context) {
  HWND list = GetDlgItem(page, kCardList);
  const LRESULT item = SendMessageW(list, CB_GETCURSEL, 0, 0);
  if (item == CB_ERR) return;
  const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
  // Longer texts end the choice here, so CB_GETLBTEXT and its terminator fit into name.
  if (length == CB_ERR || length < 0 || length >= kPaperNameChars) return;
  WCHAR name[kPaperNameChars + 1] = {};
  SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(name));
  FormRecord form = {};
  const SHORT index = FindFormByName(context->Printer, name, lstrlenW(name), &form);
  LONG width = form.Width;
  LONG height = form.Length;
  // A user-defined size has no form to take it from. The devmode keeps tenths of a millimetre and
  // forms keep thousandths, so 540 becomes 54000 here and goes back to 540 when the paper width is
  // written.
  if (index == DMPAPER_USER) {
    width = static_cast<LONG>(context->PrivateDm->CustomCardWidth) * 100;
    height = static_cast<LONG>(context->PrivateDm->CustomCardLength) * 100;
  }
  // FORM_USER is 0, so a user's form is known by having neither of the other two bits. Just such a
  // form may be deleted or edited.
  const bool user = index != DMPAPER_USER && (form.FormFlags & (FORM_BUILTIN | FORM_PRINTER)) == 0;
  EnableControl(page, kDeleteCard, user);
  EnableControl(page, kEditCard, user);
  // Index, width, length and form name describe one card and must be written together. The
  // divisions cut off: 53980 is stored as 539.
  WritePublicShort(context, DM_PAPERSIZE, index);
  WritePublicShort(context, DM_PAPERWIDTH, static_cast<SHORT>(width / 100));
  WritePublicShort(context, DM_PAPERLENGTH, static_cast<SHORT>(height / 100));
  SetPublicDevmodeField(context, DM_FORMNAME, name);
  ShowCardSize(page, context, width, height);
  MarkCardPageChanged(page);
}

void DeleteCard(HWND page, SheetContext* context) {
  WCHAR name[kPaperNameChars + 1] = {};
  // The name has to be read before FillCardList empties the list.
  GetDlgItemTextW(page, kCardList, name, kPaperNameChars);
  FormRecord form = {};
  // The devmode is moved to the fallback form before the deletion, so it does not go on naming a
  // form that is gone.
  const SHORT index =
      FindFormByName(context->Printer, kFallbackFormName, lstrlenW(kFallbackFormName), &form);
  WritePublicShort(context, DM_PAPERSIZE, index);
  WritePublicShort(context, DM_PAPERWIDTH, static_cast<SHORT>(form.Width / 100));
  WritePublicShort(context, DM_PAPERLENGTH, static_cast<SHORT>(form.Length / 100));
  SetPublicDevmodeField(context, DM_FORMNAME, kFallbackFormName);
  DeleteFormW(context->Printer, name);
  FillCardList(page, context);
  ApplyCardPage(page);
  MarkCardPageChanged(page);
}

void OpenCardEditor(HWND page, SheetContext* context, BYTE mode) {
  // Lives on this stack frame, which is enough because the dialog is modal and ends before the
  // function returns.
  PageParam param = {mode, context};
  const INT_PTR result = OpenCardPageDialog(page, kCardSizeEditorTemplate, CardSizeEditorProc,
                                            reinterpret_cast<LPARAM>(&param));
  if (!result) return;
  // For a change a nonzero result is not enough: Flags must also say that the form was stored, or
  // the list and sheet stay as they are.
  if (mode == kCardEditChange && param.Flags != kCardEditStored) return;
  SetCardPageTexts(page);
  FillCardList(page, context);
  ApplyCardPage(page);
  MarkCardPageChanged(page);
}

// Copies typed into the field, taken when it is left.
void LeaveCopies(HWND page, SheetContext* context) {
  WCHAR text[8] = {};
  const int length = GetDlgItemTextW(page, kCopiesEdit, text, 8);
  const SHORT current = ReadPublicShort(context, DM_COPIES, 1);
  int value = 0;
  // An empty field stands for the up-down's position, but that is accepted below only when the
  // focus went to the up-down.
  if (length == 0) {
    value = static_cast<int>(SendDlgItemMessageW(page, kCopiesUpDown, UDM_GETPOS32, 0, 0));
  } else {
    // Reading stops at the first character that is not a digit, and seven characters at most
    // cannot overflow an int.
    for (int i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
      value = value * 10 + (text[i] - '0');
  }
  const bool upDownFocused = GetFocus() == GetDlgItem(page, kCopiesUpDown);
  if (value >= 1 && value <= kMaxCopies && (length > 0 || upDownFocused)) {
    // Leading zeros are rewritten, so 007 shows as 7 even when the number itself has not changed.
    if (text[0] == '0') SetDlgItemInt(page, kCopiesEdit, static_cast<UINT>(value), FALSE);
    if (value != current) {
      WritePublicShort(context, DM_COPIES, static_cast<SHORT>(value));
      // Keeps the up-down in step, so its next click counts on from the typed number.
      SendDlgItemMessageW(page, kCopiesUpDown, UDM_SETPOS32, 0, value);
      MarkCardPageChanged(page);
    }
  } else {
    SetDlgItemInt(page, kCopiesEdit, static_cast<UINT>(current), FALSE);
    // Posted: the focus is still moving away while EN_KILLFOCUS is handled.
    PostMessageW(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(page, kCopiesEdit)),
                 TRUE);
  }
}

}  // namespace

void CardPageCommand(HWND page, int id, int notification) {
  SheetContext* context = CardPageContext(page);
  if (!context || !context->PrivateDm || !context->PublicDm) return;
  if (id == kCopiesEdit) {
    if (notification == EN_KILLFOCUS) {
      LeaveCopies(page, context);
    } else if (notification == EN_CHANGE) {
      // Typing marks the page but stores nothing; LeaveCopies stores the number. Filling the field
      // in code raises EN_CHANGE too, but with the stored number, so it marks nothing.
      BOOL read = FALSE;
      const UINT value = GetDlgItemInt(page, kCopiesEdit, &read, FALSE);
      if (read && value != static_cast<UINT>(ReadPublicShort(context, DM_COPIES, 1)))
        MarkCardPageChanged(page);
    }
    return;
  }
  const bool list = id == kCardList || id == kThicknessList || id == kRibbonList ||
                    id == kColorOrderList;
  // Lists act on a new selection and the other controls on a click; focus and drop-down
  // notifications end here.
  if (list ? notification != CBN_SELCHANGE : notification != BN_CLICKED) return;

  PageState s = ReadState(context);
  if (!s.ok) return;
  // Taken before a helper writes, so later writes to the live devmode do not show in it.
  auto copy = std::make_unique<PrivateDevmode>(*context->PrivateDm);
  PrivateDevmode* dm = context->PrivateDm;
  switch (id) {
    case kVersionButton:
      OpenCardPageDialog(page, kVersionDialogTemplate, VersionDialogProc,
                         reinterpret_cast<LPARAM>(context));
      FocusControl(page, kVersionButton);
      break;
    case kUnitButton: {
      PageParam param = {0, context};
      if (OpenCardPageDialog(page, kUnitDialogTemplate, UnitDialogProc,
                             reinterpret_cast<LPARAM>(&param))) {
        // The card sizes are shown in the chosen unit, so the list is filled again to print them
        // anew.
        SetCardPageTexts(page);
        FillCardList(page, context);
        MarkCardPageChanged(page);
      }
      FocusControl(page, kUnitButton);
      break;
    }
    case kResetButton:
      if (ResetCardPage(page, context)) {
        RefreshCardPage(page, context);
        MarkCardPageChanged(page);
      }
      FocusControl(page, kResetButton);
      break;
    case kPortrait:
      ChooseOrientation(page, context, s, DMORIENT_PORTRAIT);
      break;
    case kLandscape:
      ChooseOrientation(page, context, s, DMORIENT_LANDSCAPE);
      break;
    case kSimplex:
      ChooseSimplex(page, context, s, *copy);
      break;
    case kDuplex:
      ChooseDuplex(page, context, s, *copy);
      break;
    case kFrontRotate:
    case kBackRotate: {
      // Rotate describes both boxes at once, so either click reads the pair.
      const SHORT rotate =
          RotateFromBoxes(ControlChecked(page, kFrontRotate), ControlChecked(page, kBackRotate),
                          s.duplex == DMDUP_SIMPLEX, s.useBack);
      if (rotate != s.rotate) {
        WriteShortSetting(context, "Rotate", rotate);
        MarkCardPageChanged(page);
      }
      RepaintSample(page);
      break;
    }
    case kLockOrientation:
      if (ControlChecked(page, kLockOrientation)) {
        // Locking captures the orientation of this moment; unlocking clears the flag and leaves
        // LockedOrientation alone.
        if (!dm->OrientationLocked) {
          dm->OrientationLocked = 1;
          dm->LockedOrientation = s.orientation;
        }
      } else if (dm->OrientationLocked) {
        dm->OrientationLocked = 0;
      }
      MarkCardPageChanged(page);
      break;
    case kLockPrintSide: {
      const DWORD on = ControlChecked(page, kLockPrintSide) ? 1 : 0;
      if (on != dm->DuplexOverrideOn) {
        dm->DuplexOverrideOn = on;
        // Switching the lock on takes over the current side, so InitPrintSide does not pick up an
        // older override.
        if (on) dm->DuplexOverride = s.duplex;
        MarkCardPageChanged(page);
      }
      break;
    }
    case kCardList:
      ChooseCard(page, context);
      break;
    case kThicknessList: {
      SHORT type = 0;
      if (!ReadShortSetting(context, "CardType", &type)) return;
      // The list position is the stored value: InitCardThickness puts thick at 0 and thin at 1.
      const SHORT chosen =
          static_cast<SHORT>(SendDlgItemMessageW(page, kThicknessList, CB_GETCURSEL, 0, 0));
      if (chosen != type) {
        WriteShortSetting(context, "CardType", chosen);
        MarkCardPageChanged(page);
      }
      break;
    }
    case kRibbonList:
      ChooseRibbon(page, context, s, *copy);
      break;
    case kColorOrderList:
      dm->ColorOrder =
          static_cast<SHORT>(SendDlgItemMessageW(page, kColorOrderList, CB_GETCURSEL, 0, 0));
      MarkCardPageChanged(page);
      break;
    case kBackImageFront:
      BackImageFront(page, context, s);
      break;
    case kPrintBack:
      PrintBack(page, context, s);
      break;
    case kSplitPanels: {
      const BYTE on = ControlChecked(page, kSplitPanels) ? 1 : 0;
      if (on != s.ribbonMode) {
        // Split mode goes through the rules and is not written to dm directly, as with a ribbon
        // choice.
        copy->RibbonMode = on;
        RunRibbonRules(context, *copy);
        MarkCardPageChanged(page);
      }
      break;
    }
    case kDetectRibbon: {
      const DWORD on = ControlChecked(page, kDetectRibbon) ? 1 : 0;
      if (on != dm->AutoRbCheck) {
        dm->AutoRbCheck = on;
        // The refill runs InitRibbonGroup, so ticking the box queries a local printer's ribbon
        // straight away.
        RefreshCardPage(page, context);
        MarkCardPageChanged(page);
      }
      break;
    }
    case kCreateCard:
      OpenCardEditor(page, context, kCardEditCreate);
      break;
    case kDeleteCard:
      DeleteCard(page, context);
      break;
    case kEditCard:
      OpenCardEditor(page, context, kCardEditChange);
      break;
    case kLayerButton: OpenHLayerSetting(page, context); break;
    default:
      break;
  }
}
