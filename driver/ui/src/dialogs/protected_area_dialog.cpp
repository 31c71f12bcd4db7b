// The protected area dialog: whether a card side is left without print over an area, and
// which one. Edits a working copy of the settings per thread; OK stores it.
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>

#include <windows.h>

#include "graphics_dialogs.h"
#include "protected_area.h"
#include "protected_area_dialog_ids.h"
#include "sheets.h"
#include <strsafe.h>

namespace {

constexpr int kMaskTypeList = IDC_PROTECTED_MASK_LIST;
constexpr int kPrintAllButton = IDC_PROTECTED_PRINT_ALL;
constexpr int kBlockButton = IDC_PROTECTED_BLOCK;
constexpr int kBrowseButton = IDC_PROTECTED_BROWSE;
constexpr int kPathEdit = IDC_PROTECTED_PATH;
constexpr int kClearButton = IDC_PROTECTED_CLEAR;
constexpr int kOutputGroup = IDC_PROTECTED_OUTPUT_GROUP;
constexpr int kPreview = IDC_PROTECTED_PREVIEW;
constexpr int kOkButton = IDC_PROTECTED_OK;
constexpr int kCancelButton = IDC_PROTECTED_CANCEL;

// The order must match the NonPrintMaskType values, because the list index is stored as the type
// and the type is used as the index: "User Defined" is entry 3, kMaskUserBitmap.
const WCHAR* const kMaskTypeNames[] = {TEXT("ISO Magnetic Stripe"), TEXT("ISO 7816 IC Card"),
                                       TEXT("ISO 7816 IC Card 180\u00B0"), TEXT("User Defined")};
constexpr const WCHAR* kNotSupportedText =
    TEXT("The format of bitmap selected is not support. Select a monochrome bitmap and the size "
         "is 2112 x 1324 pixel.");

// The dialog's working copies of the settings, one per thread that shows it.
std::mutex AreaCopiesLock;
// Keyed by thread id, so that the separate WorkingCopy objects made for each message of one dialog
// find the same edits.
std::map<DWORD, std::unique_ptr<PrivateDevmode>> AreaCopies;

void EraseWorkingCopy() {
  // Erasing a missing entry does nothing, so this may run more than once for a dialog.
  std::lock_guard<std::mutex> lock(AreaCopiesLock);
  AreaCopies.erase(GetCurrentThreadId());
}

// The thread's working copy of the dialog's settings, made on first use; `fresh` replaces it
// with the sheet's settings. Null without settings.
class WorkingCopy {
 public:
  // Takes a private snapshot: the sheet's settings at first, overwritten by the thread's entry
  // when there is one and `fresh` is false. Changes to the snapshot reach other WorkingCopy
  // objects only through WriteBack. Without a context or PrivateDm record_ stays null, and callers
  // must test the object before they use Side or WriteBack.
  WorkingCopy(HWND dialog, bool fresh) : context_(DialogContext(dialog)) {
    if (!context_ || !context_->PrivateDm) return;
    record_ = std::make_unique<PrivateDevmode>(*context_->PrivateDm);
    std::lock_guard<std::mutex> lock(AreaCopiesLock);
    auto& entry = AreaCopies[GetCurrentThreadId()];
    if (entry && !fresh) {
      *record_ = *entry;
    } else {
      entry = std::make_unique<PrivateDevmode>(*record_);
    }
  }
  explicit operator bool() const { return record_ != nullptr; }
  SheetContext* Context() const { return context_; }
  // The edited side of the working copy.
  SideSettings& Side() const { return *ProtectedAreaSide(record_.get(), context_); }
  // Writes the local record back into the thread's entry.
  void WriteBack() const {
    // The lock covers just the copying. It is released on return, so a caller may construct
    // another WorkingCopy right after.
    std::lock_guard<std::mutex> lock(AreaCopiesLock);
    auto& entry = AreaCopies[GetCurrentThreadId()];
    if (entry) {
      *entry = *record_;
    } else {
      entry = std::make_unique<PrivateDevmode>(*record_);
    }
  }

 private:
  SheetContext* context_;
  std::unique_ptr<PrivateDevmode> record_;
};

// The public record's device name, which fills its field without a terminator at full length.
struct DeviceName {
  // The count of lstrcpynW includes the terminator, so a full field of 32 characters is copied
  // whole and Text still ends in a null. Without a public record Text stays empty.
  explicit DeviceName(SheetContext* context) {
    if (context && context->PublicDm)
      lstrcpynW(Text, context->PublicDm->dmDeviceName, CCHDEVICENAME + 1);
  }
  WCHAR Text[CCHDEVICENAME + 1] = {};
};

void ShowMessage(HWND dialog, const WCHAR* text) {
  MessageBoxW(dialog, text, DeviceName(DialogContext(dialog)).Text, MB_OK);
}

// This only marks the control for painting; the drawing follows in WM_DRAWITEM, which reads the
// thread's working copy again.
void RepaintPreview(HWND dialog) { InvalidateRect(GetDlgItem(dialog, kPreview), nullptr, TRUE); }

// The write must come first: ProtectedAreaShowPath and the later repaint each take their own
// snapshot from the thread's entry and would otherwise show the state before the edit.
void Commit(HWND dialog, const WorkingCopy& copy) {
  copy.WriteBack();
  ProtectedAreaShowPath(dialog);
  RepaintPreview(dialog);
}

// The path is checked before the working copy is touched, so a rejected file leaves the earlier
// path in place.
void ChooseMaskFile(HWND dialog) {
  WCHAR path[kImagePathChars] = {};
  const int chosen = ChooseImageFile(dialog, path, TEXT("bitmap files(*.bmp)\0*.bmp\0"));
  if (chosen == 0) return;
  if (chosen == kImagePathTooLong) {
    ShowMessage(dialog, kImagePathInvalidText);
    return;
  }
  if (!IsLayerBitmapFile(path)) {
    // Tells a file that exists but is not accepted from a path that leads nowhere, so that the
    // message fits.
    const bool exists = GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
    ShowMessage(dialog, exists ? kNotSupportedText : kImagePathInvalidText);
    return;
  }
  WorkingCopy copy(dialog, false);
  if (!copy) return;
  SetDlgItemTextW(dialog, kPathEdit, path);
  SideSettings& side = copy.Side();
  // The whole field is cleared, not just overwritten, because ConfirmProtectedArea compares it
  // with memcmp: characters left behind a shorter path would count as a change.
  std::memset(side.NonPrintMaskPath, 0, sizeof(side.NonPrintMaskPath));
  StringCchCopyW(side.NonPrintMaskPath, kSettingsPathChars, path);
  Commit(dialog, copy);
}

void ClearMaskFile(HWND dialog) {
  WorkingCopy copy(dialog, false);
  if (!copy) return;
  std::memset(copy.Side().NonPrintMaskPath, 0, sizeof(copy.Side().NonPrintMaskPath));
  SetDlgItemTextW(dialog, kPathEdit, TEXT(""));
  Commit(dialog, copy);
}

// Ends the dialog with the sheet's settings untouched. Flags 0 tells the owner of the PageParam
// that nothing was stored, even when the result is TRUE after an OK without changes.
void EndWithoutStoring(HWND dialog, INT_PTR result) {
  EraseWorkingCopy();
  if (PageParam* param = DialogParam(dialog)) param->Flags = 0;
  EndDialog(dialog, result);
}

// OK compares the edited side with the same side of the sheet's settings. If they are equal it
// ends without storing; otherwise it checks a needed bitmap, copies the mask fields over and sets
// Flags to 1.
void ConfirmProtectedArea(HWND dialog) {
  WorkingCopy copy(dialog, false);
  if (!copy) {
    EndWithoutStoring(dialog, TRUE);
    return;
  }
  const SideSettings& edited = copy.Side();
  // Refers into the sheet's live settings, while `edited` refers to the local snapshot; both are
  // picked by the same side rule, so front is compared with front and back with back.
  SideSettings& stored = *ProtectedAreaSide(copy.Context()->PrivateDm, copy.Context());
  if (edited.NonPrintMaskOn == stored.NonPrintMaskOn &&
      edited.NonPrintMaskType == stored.NonPrintMaskType &&
      std::memcmp(edited.NonPrintMaskPath, stored.NonPrintMaskPath,
                  sizeof(stored.NonPrintMaskPath)) == 0) {
    EndWithoutStoring(dialog, TRUE);
    return;
  }
  // The file matters only when the mask is on and user defined. With any other choice a stale path
  // is stored unchecked.
  if (edited.NonPrintMaskOn == 1 && edited.NonPrintMaskType == kMaskUserBitmap) {
    WCHAR path[kSettingsPathChars];
    std::memcpy(path, edited.NonPrintMaskPath, sizeof(path));
    path[kSettingsPathChars - 1] = 0;
    // The dialog stays open with its working copy kept, so the user can pick another file or type.
    if (!IsLayerBitmapFile(path)) return;
  }
  // Only these fields can differ from the sheet's settings.
  stored.NonPrintMaskOn = edited.NonPrintMaskOn;
  stored.NonPrintMaskType = edited.NonPrintMaskType;
  std::memcpy(stored.NonPrintMaskPath, edited.NonPrintMaskPath, sizeof(stored.NonPrintMaskPath));
  // `edited` points into the snapshot owned by `copy`, not into the map, so it outlives this
  // erase.
  EraseWorkingCopy();
  DialogParam(dialog)->Flags = 1;
  EndDialog(dialog, TRUE);
}

}  // namespace

// The path controls show only for a user-defined mask that is on, and Clear is enabled only when
// there is a path to clear. Without settings they are all hidden.
void ProtectedAreaShowPath(HWND dialog) {
  WorkingCopy copy(dialog, false);
  bool userDefined = false;
  bool hasPath = false;
  if (copy) {
    const SideSettings& side = copy.Side();
    userDefined = side.NonPrintMaskOn == 1 && side.NonPrintMaskType == kMaskUserBitmap;
    hasPath = side.NonPrintMaskPath[0] != 0;
  }
  for (int id : {kPathEdit, kBrowseButton, kClearButton})
    ShowWindow(GetDlgItem(dialog, id), userDefined ? SW_SHOW : SW_HIDE);
  EnableWindow(GetDlgItem(dialog, kClearButton), hasPath);
}

void ProtectedAreaSetTexts(HWND dialog) {
  WCHAR title[128] = {};
  StringCchPrintfW(title, 128, TEXT("%s_%s"), DeviceName(DialogContext(dialog)).Text,
                   TEXT("Protected Area Setting"));
  SetWindowTextW(dialog, title);
  SetDlgItemTextW(dialog, kPrintAllButton, TEXT("Print entire side of card."));
  SetDlgItemTextW(dialog, kBlockButton, TEXT("Block printing over this area:"));
  SetDlgItemTextW(dialog, kBrowseButton, TEXT("Browse(&W)"));
  SetDlgItemTextW(dialog, kClearButton, TEXT("Clear"));
  SetDlgItemTextW(dialog, kOutputGroup, TEXT("Output"));
  SetDlgItemTextW(dialog, kOkButton, TEXT("OK"));
  SetDlgItemTextW(dialog, kCancelButton, TEXT("Cancel"));
  HWND list = GetDlgItem(dialog, kMaskTypeList);
  // Emptied first, so that filling the list again would not double its entries.
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  for (const WCHAR* name : kMaskTypeNames)
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
}

void ProtectedAreaShowValues(HWND dialog) {
  WorkingCopy copy(dialog, false);
  // Stands in when there are no settings: all zero, it shows the whole side as printed, the first
  // list entry and an empty path.
  SideSettings empty = {};
  const SideSettings& side = copy ? copy.Side() : empty;
  CheckDlgButton(dialog, kPrintAllButton, side.NonPrintMaskOn == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kBlockButton, side.NonPrintMaskOn != 0 ? BST_CHECKED : BST_UNCHECKED);
  // A stored type outside the list leaves it without a selection.
  SendDlgItemMessageW(dialog, kMaskTypeList, CB_SETCURSEL, static_cast<WPARAM>(side.NonPrintMaskType), 0);
  // The stored field may lack a terminator, so a copy with a forced one goes to the edit control.
  WCHAR path[kSettingsPathChars];
  std::memcpy(path, side.NonPrintMaskPath, sizeof(path));
  path[kSettingsPathChars - 1] = 0;
  SetDlgItemTextW(dialog, kPathEdit, path);
}

void ProtectedAreaInit(HWND dialog) {
  { WorkingCopy fresh(dialog, true); }
  // The fresh copy made above drops edits a former dialog left on this thread. The texts must
  // precede the values, because they fill the list in which ProtectedAreaShowValues selects an
  // entry.
  ProtectedAreaShowPath(dialog);
  ProtectedAreaSetTexts(dialog);
  ProtectedAreaShowValues(dialog);
  RepaintPreview(dialog);
}

void ProtectedAreaCommand(HWND dialog, int controlId, int notification) {
  switch (controlId) {
    case kMaskTypeList: {
      // Only a choice by the user sends CBN_SELCHANGE; the CB_SETCURSEL in ProtectedAreaShowValues
      // does not, so showing values never writes them back.
      if (notification != CBN_SELCHANGE) return;
      const LRESULT selection = SendDlgItemMessageW(dialog, kMaskTypeList, CB_GETCURSEL, 0, 0);
      WorkingCopy copy(dialog, false);
      if (!copy || selection == CB_ERR) return;
      copy.Side().NonPrintMaskType = static_cast<SHORT>(selection);
      Commit(dialog, copy);
      return;
    }
    case kPrintAllButton:
    case kBlockButton: {
      // Only the radio button that is now checked writes the setting; a notification from one that
      // is not checked is ignored.
      if (notification != BN_CLICKED || IsDlgButtonChecked(dialog, controlId) != BST_CHECKED) return;
      WorkingCopy copy(dialog, false);
      if (!copy) return;
      copy.Side().NonPrintMaskOn = controlId == kBlockButton ? 1 : 0;
      Commit(dialog, copy);
      return;
    }
    case kBrowseButton:
      ChooseMaskFile(dialog);
      return;
    case kClearButton:
      ClearMaskFile(dialog);
      return;
    case kOkButton:
      ConfirmProtectedArea(dialog);
      return;
    case kCancelButton:
    // Escape and the title bar's close button arrive as IDCANCEL and discard the edits just as the
    // Cancel button does.
    case IDCANCEL:
      EndWithoutStoring(dialog, FALSE);
      return;
    default:
      return;
  }
}

void ProtectedAreaDrawPreview(HWND dialog, const DRAWITEMSTRUCT* item) {
  if (!item || item->CtlID != kPreview) return;
  HDC dc = item->hDC;
  HBRUSH grey = CreateSolidBrush(RGB(130, 130, 130));
  HGDIOBJ oldBrush = SelectObject(dc, grey);
  const RECT& r = item->rcItem;
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  // The grey brush must leave the DC before it is deleted, as GDI objects may not be deleted while
  // selected.
  SelectObject(dc, oldBrush);
  DeleteObject(grey);
  // Without settings the preview stays a plain grey rectangle.
  WorkingCopy copy(dialog, false);
  if (copy) PaintProtectedArea(dc, r, copy.Side());
}

INT_PTR CALLBACK ProtectedAreaDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      ProtectedAreaInit(dialog);
      return TRUE;  // the first control takes the focus
    case WM_COMMAND:
      ProtectedAreaCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_DRAWITEM:
      ProtectedAreaDrawPreview(dialog, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return 0;
    case WM_DESTROY:
      // Catches a dialog destroyed without OK or Cancel, and an entry that a repaint made again
      // after they erased theirs.
      EraseWorkingCopy();
      return 0;
    default:
      return 0;
  }
}
