// The card size editor: a user form's size and printable area, entered in the user's unit,
// kept within the driver's card limits and stored on the print server.
#include <map>
#include <mutex>

#include <windows.h>

#include "card_dialogs.h"
#include "card_size_editor_ids.h"
#include <strsafe.h>

namespace {

constexpr int kNameLabel = IDC_CARD_SIZE_NAME_LABEL;
constexpr int kNameEdit = IDC_CARD_SIZE_NAME;
constexpr int kSizeGroup = IDC_CARD_SIZE_GROUP;
constexpr int kWidthLabel = IDC_CARD_SIZE_WIDTH_LABEL;
constexpr int kWidthEdit = IDC_CARD_SIZE_WIDTH;
constexpr int kHeightLabel = IDC_CARD_SIZE_HEIGHT_LABEL;
constexpr int kHeightEdit = IDC_CARD_SIZE_HEIGHT;
constexpr int kMarginGroup = IDC_CARD_SIZE_MARGIN_GROUP;
constexpr int kLeftLabel = IDC_CARD_SIZE_LEFT_LABEL;
constexpr int kLeftEdit = IDC_CARD_SIZE_LEFT;
constexpr int kUnitLabel = IDC_CARD_SIZE_UNIT_LABEL;
constexpr int kRightLabel = IDC_CARD_SIZE_RIGHT_LABEL;
constexpr int kRightEdit = IDC_CARD_SIZE_RIGHT;
constexpr int kTopLabel = IDC_CARD_SIZE_TOP_LABEL;
constexpr int kTopEdit = IDC_CARD_SIZE_TOP;
constexpr int kBottomLabel = IDC_CARD_SIZE_BOTTOM_LABEL;
constexpr int kBottomEdit = IDC_CARD_SIZE_BOTTOM;

// The driver's card limits in micrometres.
constexpr LONG kMinWidth = 50000;
constexpr LONG kMaxWidth = 60000;
constexpr LONG kMinLength = 80000;
constexpr LONG kMaxLength = 95000;

// Buffer for reading the name edit, larger than a stored name so that a long entry can be noticed.
constexpr int kNameChars = 64;
// Capacity of a form name with its terminator, so 31 characters at most.
constexpr int kFormNameChars = 32;

// Indexed by PrivateDevmode Unit; CardSizeEditorSetTexts checks the range before it does so.
const WCHAR* const kUnitNames[] = {TEXT("inch"), TEXT("mm"), TEXT("pixels")};

// The working form of each thread's open editor.
std::mutex CardFormLock;
// Keyed by thread id, so a thread can have one editor open at a time. CardSizeEditorInit makes the
// entry, and WM_DESTROY removes it.
std::map<DWORD, FormRecord> CardFormMap;

// Set while the editor writes its own edits, whose EN_CHANGE is then not a user's entry.
thread_local int WritingFields = 0;

// Counts instead of setting a flag, so that an inner scope's end doesn't lift the mark of an outer
// one. Copying is forbidden because a copy would decrement without having incremented.
struct WritingScope {
  WritingScope() { ++WritingFields; }
  ~WritingScope() { --WritingFields; }
  WritingScope(const WritingScope&) = delete;
  WritingScope& operator=(const WritingScope&) = delete;
};

// Hands out a copy made under the lock. A null form just asks whether the thread has an entry.
bool WorkingForm(FormRecord* form) {
  std::lock_guard<std::mutex> lock(CardFormLock);
  const auto found = CardFormMap.find(GetCurrentThreadId());
  if (found == CardFormMap.end()) return false;
  if (form) *form = found->second;
  return true;
}

// Changes to a copy from WorkingForm take effect only through this call; it replaces the thread's
// entry or adds one.
void StoreWorkingForm(const FormRecord& form) {
  std::lock_guard<std::mutex> lock(CardFormLock);
  CardFormMap[GetCurrentThreadId()] = form;
}

void EraseWorkingForm() {
  std::lock_guard<std::mutex> lock(CardFormLock);
  CardFormMap.erase(GetCurrentThreadId());
}

// Null until WM_INITDIALOG has stored the parameter, which is why the helpers below test for it.
PageParam* EditorParam(HWND dialog) {
  return reinterpret_cast<PageParam*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

SheetContext* EditorContext(HWND dialog) {
  PageParam* param = EditorParam(dialog);
  return param ? param->Context : nullptr;
}

HANDLE EditorPrinter(HWND dialog) {
  SheetContext* context = EditorContext(dialog);
  return context ? context->Printer : nullptr;
}

// Dots per inch across the card, or 0 without a public DEVMODE. In this file's own formatting it
// matters for the pixel unit alone.
int HorizontalDpi(HWND dialog) {
  SheetContext* context = EditorContext(dialog);
  return context && context->PublicDm ? context->PublicDm->dmPrintQuality : 0;
}

int VerticalDpi(HWND dialog) {
  SheetContext* context = EditorContext(dialog);
  return context && context->PublicDm ? context->PublicDm->dmYResolution : 0;
}

// The form holds Right and Bottom as edges measured from the card's left and top, while the edits
// show margins. A width of 54000 with Right at 53000 shows a right margin of 1000, which is "1.0"
// in mm.
void ShowAllLengths(HWND dialog, const FormRecord& form) {
  const int x = HorizontalDpi(dialog);
  const int y = VerticalDpi(dialog);
  ShowCardLength(dialog, kWidthEdit, x, form.Width);
  ShowCardLength(dialog, kHeightEdit, y, form.Length);
  ShowCardLength(dialog, kLeftEdit, x, form.Left);
  ShowCardLength(dialog, kRightEdit, x, form.Width - form.Right);
  ShowCardLength(dialog, kTopEdit, y, form.Top);
  ShowCardLength(dialog, kBottomEdit, y, form.Length - form.Bottom);
}

void OnNameChange(HWND dialog, FormRecord* form) {
  WCHAR text[kNameChars] = {};
  const int length = GetDlgItemTextW(dialog, kNameEdit, text, kNameChars);
  // The buffer takes 63 characters at most, so a full one may hold a cut-off text. Such an entry
  // is dropped and the last accepted name put back.
  if (length > kNameChars - 2) {
    WritingScope writing;
    SetDlgItemTextW(dialog, kNameEdit, form->FormName);
    return;
  }
  if (lstrcmpW(text, form->FormName) == 0) return;
  // Keeps the first 31 characters of a longer name; the edit itself isn't shortened here.
  StringCchCopyNW(form->FormName, kFormNameChars, text, kFormNameChars - 1);
}

// The field's length checked and taken: *value becomes what CheckLengthField gives back.
void TakeLength(HWND dialog, int id, int dpi, LONG* value, LONG maximum, LONG minimum) {
  LONG taken = *value;
  // CheckLengthField may rewrite the edit, which raises EN_CHANGE again while the first one is
  // still being handled. The scope makes the editor ignore that second one.
  WritingScope writing;
  CheckLengthField(dialog, id, dpi, *value, &taken, maximum, minimum, EditorContext(dialog));
  *value = taken;
}

// Clamps a card side to the card limits, moving its far edge of the printable area with it.
void ClampSide(LONG* side, LONG* farEdge, LONG minimum, LONG maximum) {
  // The far edge moves by the same amount as the side, so the margin survives: a side of 65000
  // with its edge at 64000 and a maximum of 60000 becomes 60000 and 59000, still 1000 apart.
  LONG clamped = *side < minimum ? minimum : *side;
  if (clamped > maximum) clamped = maximum;
  *farEdge += clamped - *side;
  *side = clamped;
}

// Turns a result of ApplyCardForm into a message. The dialog stays open behind it, so the user can
// correct the entry.
void ShowApplyFailure(HWND dialog, HRESULT result) {
  const PageParam* param = EditorParam(dialog);
  const WCHAR* mode = param && (param->Flags & kCardEditCreate) ? TEXT("Create") : TEXT("Edit");
  WCHAR text[256] = {};
  // StoreForm returns this code in create mode alone, hence the fixed "Create" in the text.
  if (result == E_NOTIMPL) {
    StringCchPrintfW(text, 256, TEXT("%s. [%s]%s"), TEXT("The card is exist"), TEXT("Create"),
                     TEXT("fail"));
    MessageBoxW(dialog, text, nullptr, MB_OK);
  } else if (result == E_ABORT) {
    HANDLE printer = EditorPrinter(dialog);
    DWORD largest = 0;
    DWORD smallest = 0;
    // Without a printer or its extents there is no range to show, and the function ends without a
    // message.
    if (!printer || !GetPaperExtents(printer, &largest, &smallest)) return;
    // Each extent packs the width in the low word and the length in the high word, in tenths of a
    // millimetre: 540 is shown as 54.0.
    const int minWidth = LOWORD(smallest);
    const int maxWidth = LOWORD(largest);
    const int minLength = HIWORD(smallest);
    const int maxLength = HIWORD(largest);
    StringCchPrintfW(text, 256, TEXT("%s.\n%s:%d.%01d ~ %d.%01d mm\n%s:%d.%d ~ %d.%d mm"),
                     TEXT("Range of card size"), TEXT("Width"), minWidth / 10, minWidth % 10,
                     maxWidth / 10, maxWidth % 10, TEXT("Height"), minLength / 10, minLength % 10,
                     maxLength / 10, maxLength % 10);
    MessageBoxW(dialog, text, TEXT("Card size error"), MB_OK);
  } else {
    StringCchPrintfW(text, 256, TEXT("[%s]%s"), mode, TEXT("fail"));
    MessageBoxW(dialog, text, nullptr, MB_OK);
  }
}

// Adds or changes the form on the print server, by the mode in Flags. Create is tested first and
// wins if both bits are set; with neither, the result is E_FAIL.
HRESULT StoreForm(PageParam* param, FormRecord* form) {
  SheetContext* context = param->Context;
  HANDLE printer = context ? context->Printer : nullptr;
  FORM_INFO_1W info = {};
  info.pName = form->FormName;
  // No conversion is needed: FORM_INFO_1 counts in thousandths of a millimetre, the same
  // micrometres the form holds.
  info.Size.cx = form->Width;
  info.Size.cy = form->Length;
  info.ImageableArea.left = form->Left;
  info.ImageableArea.top = form->Top;
  info.ImageableArea.right = form->Right;
  info.ImageableArea.bottom = form->Bottom;
  if (param->Flags & kCardEditCreate) {
    const int nameLength = lstrlenW(form->FormName);
    // DMPAPER_USER stands for a name that wasn't found. Any other result means the name is taken,
    // and that is reported before the size is looked at. Without a printer the test is passed over
    // and the size check below returns E_ABORT.
    if (FindFormByName(printer, form->FormName, nameLength, nullptr) != DMPAPER_USER &&
        printer) {
      return E_NOTIMPL;
    }
    // A new form is a user form, whose flag value is 0, whatever the form it was copied from had.
    form->FormFlags = 0;
    info.Flags = 0;
    if (!printer || !IsCardSizeWithinExtents(form, printer)) return E_ABORT;
    if (!AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&info))) return E_FAIL;
    return S_OK;
  }
  if (param->Flags & kCardEditChange) {
    if (!printer || !IsCardSizeWithinExtents(form, printer)) return E_ABORT;
    // A changed form keeps the flags it was found with.
    info.Flags = form->FormFlags;
    if (!SetFormW(printer, form->FormName, 1, reinterpret_cast<LPBYTE>(&info))) return E_FAIL;
    return S_OK;
  }
  return E_FAIL;
}

}  // namespace

// Formats the length in the current unit and writes it without the editor taking it for an entry.
// The form therefore keeps its exact value: 53980 shows as "54.0" mm and stays 53980.
void ShowCardLength(HWND dialog, int controlId, int dpi, LONG length) {
  SheetContext* context = EditorContext(dialog);
  // With no private DEVMODE the unit is -1, no case applies and the edit is emptied.
  const SHORT unit = context && context->PrivateDm ? context->PrivateDm->Unit : -1;
  WCHAR text[64] = {};
  switch (unit) {
    case 0:
      // 25400 micrometres make an inch, so 54000 shows as "2.126".
      StringCchPrintfW(text, 64, TEXT("%.03f"), length / 25400.0);
      break;
    case 1:
      StringCchPrintfW(text, 64, TEXT("%.01f"), length / 1000.0);
      break;
    case 2:
      // Rounded to the nearest dot by adding one half: 54000 at 300 dpi is 637.8, shown as 638.
      StringCchPrintfW(text, 64, TEXT("%d"),
                       static_cast<int>(length * static_cast<double>(dpi) / 25400.0 + 0.5));
      break;
    default:
      break;
  }
  WritingScope writing;
  SetDlgItemTextW(dialog, controlId, text);
}

void CardSizeEditorSetTexts(HWND dialog) {
  const PageParam* param = EditorParam(dialog);
  const BYTE flags = param ? param->Flags : 0;
  // With neither mode bit the caption stays as it is.
  if (flags & (kCardEditCreate | kCardEditChange)) {
    WCHAR caption[64] = {};
    StringCchPrintfW(caption, 64, TEXT("%s_%s"), TEXT("Card"),
                     flags & kCardEditCreate ? TEXT("Create") : TEXT("Edit"));
    SetWindowTextW(dialog, caption);
  }
  const struct {
    int id;
    const WCHAR* text;
  } labels[] = {{kNameLabel, TEXT("Name")},    {kSizeGroup, TEXT("Card size")},
                {kWidthLabel, TEXT("Width")},  {kHeightLabel, TEXT("Height")},
                {kMarginGroup, TEXT("Print magin")}, {kLeftLabel, TEXT("Left")},
                {kRightLabel, TEXT("Right")},  {kTopLabel, TEXT("Top")},
                {kBottomLabel, TEXT("Bottom")}, {IDOK, TEXT("OK")},
                {IDCANCEL, TEXT("Cancel")}};
  for (const auto& label : labels) SetDlgItemTextW(dialog, label.id, label.text);
  SheetContext* context = param ? param->Context : nullptr;
  const SHORT unit = context && context->PrivateDm ? context->PrivateDm->Unit : -1;
  WCHAR unitText[64] = {};
  // A unit outside 0 to 2 leaves the space between the brackets blank instead of reading past the
  // table.
  StringCchPrintfW(unitText, 64, TEXT("%s( %s )"), TEXT("Unit"),
                   unit >= 0 && unit <= 2 ? kUnitNames[unit] : TEXT(""));
  SetDlgItemTextW(dialog, kUnitLabel, unitText);
  // The name can be typed in create mode alone, because in change mode StoreForm uses it to
  // address the existing form.
  EnableWindow(GetDlgItem(dialog, kNameEdit), (flags & kCardEditCreate) ? TRUE : FALSE);
}

// Starts the working form from the form named in the public DEVMODE. Create mode thus begins with
// that form's size and margins under a new name. Without a parameter or a mode bit no working form
// is made.
void CardSizeEditorInit(HWND dialog) {
  const PageParam* param = EditorParam(dialog);
  if (!param || !(param->Flags & (kCardEditCreate | kCardEditChange))) return;
  SheetContext* context = param->Context;
  HANDLE printer = context ? context->Printer : nullptr;
  const WCHAR* formName =
      context && context->PublicDm ? context->PublicDm->dmFormName : TEXT("");
  FormRecord form = {};
  // dmFormName can fill its array without a terminator, so the count below stops at CCHFORMNAME.
  int nameLength = 0;
  while (nameLength < CCHFORMNAME && formName[nameLength]) ++nameLength;
  FindFormByName(printer, formName, nameLength, &form);
  if (param->Flags & kCardEditCreate) {
    StringCchCopyW(form.FormName, kFormNameChars, TEXT("Create"));
    form.FormFlags = 0;
  } else {
    StringCchCopyNW(form.FormName, kFormNameChars, formName, nameLength);
  }
  // Must come before the edits are written. Their EN_CHANGE reaches CardSizeEditorCommand, which
  // calls this function again as long as the thread has no working form, and the two would call
  // each other without end.
  StoreWorkingForm(form);
  {
    WritingScope writing;
    SetDlgItemTextW(dialog, kNameEdit, form.FormName);
  }
  ShowAllLengths(dialog, form);
}

// Handles the buttons, then each keystroke (EN_CHANGE) and each edit left (EN_KILLFOCUS). Typing
// updates the working form and leaving an edit tidies its text.
void CardSizeEditorCommand(HWND dialog, int controlId, int notification) {
  // A notification can arrive before WM_INITDIALOG. The parameter is then still null, no form is
  // made, and the haveForm test below ends the call.
  if (!WorkingForm(nullptr)) CardSizeEditorInit(dialog);
  FormRecord form = {};
  const bool haveForm = WorkingForm(&form);
  if (controlId == IDCANCEL) {
    // Tells the owner that nothing was stored.
    if (PageParam* param = EditorParam(dialog)) param->Flags &= static_cast<BYTE>(~kCardEditStored);
    EndDialog(dialog, 0);
    return;
  }
  if (controlId == IDOK) {
    // Works on the form in the map, which already has the last keystroke, and not on the copy read
    // above.
    const HRESULT result = ApplyCardForm(EditorParam(dialog));
    if (result == S_OK) {
      EndDialog(dialog, IDOK);
    } else {
      ShowApplyFailure(dialog, result);
    }
    return;
  }
  if (!haveForm) return;
  const int x = HorizontalDpi(dialog);
  const int y = VerticalDpi(dialog);
  if (notification == EN_CHANGE) {
    // The change comes from the editor's own writing. Taking it would replace exact micrometres by
    // the rounded text.
    if (WritingFields) return;
    switch (controlId) {
      case kNameEdit:
        OnNameChange(dialog, &form);
        break;
      case kWidthEdit: {
        LONG width = form.Width;
        TakeLength(dialog, kWidthEdit, x, &width, kMaxWidth, kMinWidth);
        // The right edge follows the width so that the margin stays the same. This has to precede
        // the assignment to Width, whose old value gives the difference.
        form.Right += width - form.Width;
        form.Width = width;
        break;
      }
      case kHeightEdit: {
        LONG length = form.Length;
        TakeLength(dialog, kHeightEdit, y, &length, kMaxLength, kMinLength);
        // Same order as for the width: the bottom edge moves while Length still holds the old
        // value.
        form.Bottom += length - form.Length;
        form.Length = length;
        break;
      }
      case kLeftEdit:
        // The right edge is the upper limit, so the left edge can't pass it.
        TakeLength(dialog, kLeftEdit, x, &form.Left, form.Right, 0);
        break;
      case kRightEdit: {
        // The edit holds a margin and the form an edge, so the value is converted before and
        // after. With a width of 54000 and Left at 1000 the margin may be at most 53000, which
        // puts Right on Left.
        LONG margin = form.Width - form.Right;
        TakeLength(dialog, kRightEdit, x, &margin, form.Width - form.Left, 0);
        form.Right = form.Width - margin;
        break;
      }
      case kTopEdit:
        TakeLength(dialog, kTopEdit, y, &form.Top, form.Bottom, 0);
        break;
      case kBottomEdit: {
        // The vertical counterpart: the margin is limited to what lies below Top, then turned back
        // into an edge.
        LONG margin = form.Length - form.Bottom;
        TakeLength(dialog, kBottomEdit, y, &margin, form.Length - form.Top, 0);
        form.Bottom = form.Length - margin;
        break;
      }
      default:
        // Other controls leave the form as it was, so nothing is stored.
        return;
    }
    StoreWorkingForm(form);
    return;
  }
  if (notification != EN_KILLFOCUS) return;
  HANDLE printer = EditorPrinter(dialog);
  switch (controlId) {
    case kWidthEdit:
      // Limits are enforced on leaving the edit, not during typing, where a value is often half
      // finished. The fixed limits apply when the size is outside the printer's extents or there
      // is no printer to ask.
      if (!printer || !IsCardSizeWithinExtents(&form, printer)) {
        ClampSide(&form.Width, &form.Right, kMinWidth, kMaxWidth);
        StoreWorkingForm(form);
      }
      // Written even if nothing was clamped, to bring the typed text into the unit's format, such
      // as "54" into "54.0".
      ShowCardLength(dialog, kWidthEdit, x, form.Width);
      ShowCardLength(dialog, kRightEdit, x, form.Width - form.Right);
      break;
    case kHeightEdit:
      if (!printer || !IsCardSizeWithinExtents(&form, printer)) {
        ClampSide(&form.Length, &form.Bottom, kMinLength, kMaxLength);
        StoreWorkingForm(form);
      }
      ShowCardLength(dialog, kHeightEdit, y, form.Length);
      ShowCardLength(dialog, kBottomEdit, y, form.Length - form.Bottom);
      break;
    // Margins were already limited while being typed, so the four margin edits just have their
    // text rewritten from the form.
    case kLeftEdit:
      ShowCardLength(dialog, kLeftEdit, x, form.Left);
      break;
    case kRightEdit:
      ShowCardLength(dialog, kRightEdit, x, form.Width - form.Right);
      break;
    case kTopEdit:
      ShowCardLength(dialog, kTopEdit, y, form.Top);
      break;
    case kBottomEdit:
      ShowCardLength(dialog, kBottomEdit, y, form.Length - form.Bottom);
      break;
    default:
      break;
  }
}

// Stores the form on the server first and then points the public DEVMODE at it, so the DEVMODE
// doesn't name a form that failed to store.
HRESULT ApplyCardForm(PageParam* param) {
  if (!param) return E_FAIL;
  // Clears the stored bit on failure, so that a success from an earlier attempt isn't reported to
  // the owner.
  const auto fail = [param](HRESULT result) {
    param->Flags &= static_cast<BYTE>(~kCardEditStored);
    return result;
  };
  FormRecord form = {};
  if (!WorkingForm(&form)) return fail(E_FAIL);
  // A printable area turned inside out by a smaller card is refused.
  if (form.Right < form.Left || form.Bottom < form.Top) return fail(E_FAIL);
  const HRESULT stored = StoreForm(param, &form);
  if (stored != S_OK) return fail(stored);
  // StoreForm may have reset FormFlags, so the working form is updated with what was stored.
  StoreWorkingForm(form);

  SheetContext* context = param->Context;
  HANDLE printer = context ? context->Printer : nullptr;
  FormRecord found = {};
  // Looked up again because dmPaperSize needs the form's index, which a new form has only once the
  // server knows it. If this lookup fails the result is E_FAIL, although the form itself has been
  // stored.
  const SHORT index = FindFormByName(printer, form.FormName, lstrlenW(form.FormName), &found);
  if (index == DMPAPER_USER || !context || !context->PublicDm) return fail(E_FAIL);
  DEVMODEW* dm = context->PublicDm;
  dm->dmPaperSize = index;
  // DEVMODE sizes are in tenths of a millimetre: 54000 micrometres become 540.
  dm->dmPaperWidth = static_cast<SHORT>(found.Width / 100);
  dm->dmPaperLength = static_cast<SHORT>(found.Length / 100);
  // Clears the whole array, so no characters of a longer earlier name remain behind the new one.
  for (WCHAR& c : dm->dmFormName) c = 0;
  StringCchCopyNW(dm->dmFormName, CCHFORMNAME, found.FormName, kFormNameChars - 1);
  // Set last, after the DEVMODE is complete, since it tells the owner that both were updated.
  param->Flags |= kCardEditStored;
  return S_OK;
}

INT_PTR CALLBACK CardSizeEditorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Has to come first: the two calls below find their parameter through the window's user
      // data.
      SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
      CardSizeEditorInit(dialog);
      CardSizeEditorSetTexts(dialog);
      break;
    case WM_COMMAND:
      CardSizeEditorCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      break;
    case WM_DESTROY:
      // Runs for OK and Cancel alike. A form left behind would be taken by the next editor's early
      // notifications on this thread as its own.
      EraseWorkingForm();
      break;
    default:
      break;
  }
  // Zero for WM_INITDIALOG also keeps the dialog manager from setting the default focus.
  return 0;
}
