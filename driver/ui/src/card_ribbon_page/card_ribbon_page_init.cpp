// The "Card && Ribbon" page's groups filled from the sheet's context: texts, card list and
// size, thickness, ribbon (with the printer's ribbon taken over), copies, print side,
// orientation and rotation; the reset and the no-permission state.
#include <windows.h>
#include <wide_string.h>
#include <commctrl.h>
#include <winspool.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <vector>

#include "card_forms.h"
#include "card_ribbon_page.h"
#include "devmode_call.h"
#include "dialog_controls.h"
#include "printer_queries.h"
#include "ribbon_rules.h"
#include "settings_access.h"
#include <strsafe.h>

using namespace card_page;

namespace {

// Fills the page's controls from the two devmodes in the context and corrects settings that the
// printer or ribbon does not allow, so filling also writes. The ribbon group comes before the
// print side and that before the rotation, because the ribbon query can change the ribbon and the
// duplex unit, and the print side can then force simplex. The card list and the ribbon group may
// apply the sheet while they are being filled. ResetCardPage puts defaults into the live devmodes
// and refills the ribbon group; its caller refreshes the other groups when something changed.
constexpr ControlText kCardPageTexts[] = {
    {kCardGroup, TEXT("Card")},
    {kCardNameLabel, TEXT("Name")},
    {kWidthLabel, TEXT("Width")},
    {kHeightLabel, TEXT("Height")},
    {kCreateCard, TEXT("Create")},
    {kDeleteCard, TEXT("Delete")},
    {kEditCard, TEXT("Edit")},
    {kThicknessLabel, TEXT("Card Thickness(&T)")},
    {kRibbonGroup, TEXT("Ribbon Option")},
    {kRibbonLabel, TEXT("Ribbon Type(&R)")},
    {kDetectRibbon, TEXT("Detect printer's Ribbon type every print job")},
    {kSplitPanels, TEXT("Split 1 Set of Ribbon Panels")},
    {kLayerButton, TEXT("H layer setting")},
    {kCopiesLabel, TEXT("Copies(&C)")},
    {kOrientationGroup, TEXT("Orientation")},
    {kPortrait, TEXT("Portrait(&P)")},
    {kLandscape, TEXT("Landscape(&L)")},
    {kLockOrientation, TEXT("Lock Orientation")},
    {kPrintSideGroup, TEXT("Print Side")},
    {kSimplex, TEXT("Simplex(&S)")},
    {kDuplex, TEXT("Duplex(&D)")},
    {kPrintBack, TEXT("Print to Back Side of Card")},
    {kBackImageFront, TEXT("The Back Image Print on Front Side of Card")},
    {kLockPrintSide, TEXT("Lock Print Side")},
    {kRotationGroup, TEXT("Rotation")},
    {kFrontRotate, TEXT("Front side rotate 180 deg(&1)")},
    {kBackRotate, TEXT("Back side rotate 180 deg(&8)")},
    {kSampleGroup, TEXT("Sample")},
    {kUnitButton, TEXT("Unit Setting(&U)")},
    {kResetButton, TEXT("Reset(&R)")},
};

// This flag is separate from the ones tested when duplex or a ribbon is chosen, so a ribbon row
// can refuse splitting on one path and allow it on another.
bool NoSplitAtInit(SHORT code) {
  return ribbon::RowOf(code).Has(ribbon::kNoSplitAtInit);
}

// The printer driver's paper names; empty when the printer or a call fails.
std::vector<WideString> DriverPaperNames(HANDLE printer) {
  std::vector<WideString> names;
  if (!printer || printer == INVALID_HANDLE_VALUE) return names;
  DWORD needed = 0;
  // Called without a buffer, the function fails but reports the bytes it needs; zero means the
  // printer could not be asked.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed == 0) return names;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return names;
  // The strings of PRINTER_INFO_2W lie inside buffer, so buffer must live as long as pPrinterName
  // is used.
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  if (!info->pPrinterName) return names;
  // Without an output buffer this returns the number of names, which sizes the slots for the
  // second call.
  const int count = DeviceCapabilitiesW(info->pPrinterName, nullptr, DC_PAPERNAMES, nullptr, nullptr);
  if (count <= 0) return names;
  std::vector<WCHAR> slots(static_cast<size_t>(count) * kPaperNameChars + 1);
  const int read =
      DeviceCapabilitiesW(info->pPrinterName, nullptr, DC_PAPERNAMES, slots.data(), nullptr);
  if (read <= 0) return names;
  // Both counts limit the loop: the second call may report a different number, and slots has room
  // for the first. A name that fills its slot has no terminator, so its length is searched within
  // the slot.
  for (int i = 0; i < read && i < count; ++i) {
    const WCHAR* slot = slots.data() + static_cast<size_t>(i) * kPaperNameChars;
    size_t length = 0;
    while (length < kPaperNameChars && slot[length]) ++length;
    names.emplace_back(slot, length);
  }
  return names;
}

// Compares at most kPaperNameChars characters, case included, and treats the end of a as a zero.
// It stops at the first difference or terminator, so a shorter b is not read past its end.
bool SameName(const WideString& a, const WCHAR* b) {
  for (size_t i = 0; i < kPaperNameChars; ++i) {
    const WCHAR ca = i < a.size() ? a[i] : 0;
    if (ca != b[i]) return false;
    if (ca == 0) return true;
  }
  return true;
}

// FORM_USER is 0 and cannot be tested as a bit, so a user's form is one with neither of the
// others.
bool IsUserForm(DWORD flags) { return (flags & (FORM_BUILTIN | FORM_PRINTER)) == 0; }

// Inserts the names and selects the current form's; its index or -1.
int InsertPaperNames(HWND page, SheetContext* context, const std::vector<WideString>& names,
                     const WCHAR* current, DWORD* flags) {
  HWND list = GetDlgItem(page, kCardList);
  int match = -1;
  for (size_t i = 0; i < names.size(); ++i) {
    // Inserting at i keeps the driver's order, so the index in names is also the list position
    // that the caller selects.
    SendMessageW(list, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(names[i].c_str()));
    // The first match decides the selection and the size shown; later names are still inserted.
    if (match >= 0 || !SameName(names[i], current)) continue;
    match = static_cast<int>(i);
    FormRecord form = {};
    const SHORT index = FindFormByName(context->Printer, names[i].c_str(),
                                       static_cast<int>(names[i].size()), &form);
    *flags = form.FormFlags;
    // The devmode keeps tenths of a millimetre and ShowCardSize takes thousandths: 540 becomes
    // 54000.
    LONG width = context->PublicDm->dmPaperWidth * 100L;
    LONG length = context->PublicDm->dmPaperLength * 100L;
    // A real form supplies its own size. Without one the devmode's size stays, and the flags are
    // set to built-in so that Delete and Edit are off.
    if (index != 0 && index != DMPAPER_USER) {
      width = form.Width;
      length = form.Length;
    } else {
      *flags = FORM_BUILTIN;
    }
    ShowCardSize(page, context, width, length);
  }
  return match;
}

void PutFallbackForm(SheetContext* context) {
  DEVMODEW* dm = context->PublicDm;
  FormRecord form = {};
  const SHORT index =
      FindFormByName(context->Printer, kFallbackFormName, lstrlenW(kFallbackFormName), &form);
  // Name, index, width and length go in together, so the devmode does not mix two forms. The sizes
  // are turned from thousandths into tenths of a millimetre.
  SetPublicDevmodeField(context, DM_FORMNAME, kFallbackFormName);
  WritePublicShort(context, DM_PAPERSIZE, index);
  WritePublicShort(context, DM_PAPERWIDTH, static_cast<SHORT>(form.Width / 100));
  WritePublicShort(context, DM_PAPERLENGTH, static_cast<SHORT>(form.Length / 100));
  (void)dm;
}

// Widens byte by byte, which is right for plain ASCII such as the numbers and units it is given.
// Text beyond 63 characters is cut, and the zeroed buffer keeps the terminator.
void SetText(HWND page, int id, const char* text) {
  WCHAR wide[64] = {};
  for (int i = 0; i < 63 && text[i]; ++i) wide[i] = static_cast<WCHAR>(text[i]);
  SetDlgItemTextW(page, id, wide);
}

}  // namespace

void SetCardPageTexts(HWND page) {
  for (const ControlText& t : kCardPageTexts) SetDlgItemTextW(page, t.id, t.text);
  WCHAR version[64];
  StringCchPrintfW(version, 64, TEXT("%s(&N)"), TEXT("Driver Version"));
  SetDlgItemTextW(page, kVersionButton, version);
}

// Width and length are in thousandths of a millimetre, 25400 to the inch. A width of 85600 shows
// as 3.370 inch, 85.6 mm, or 1011 pixels at 300 dpi (1011.02 plus 0.5, cut off).
void ShowCardSize(HWND page, SheetContext* context, LONG width, LONG length) {
  EnableControl(page, kWidthLabel, true);
  EnableControl(page, kHeightLabel, true);
  char w[48];
  char l[48];
  switch (context->PrivateDm->Unit) {
    case 0:
      std::snprintf(w, sizeof(w), "%.03f %s", width / 25400.0, "inch");
      std::snprintf(l, sizeof(l), "%.03f %s", length / 25400.0, "inch");
      break;
    case 1:
      std::snprintf(w, sizeof(w), "%.01f %s", width / 1000.0, "mm");
      std::snprintf(l, sizeof(l), "%.01f %s", length / 1000.0, "mm");
      break;
    case 2: {
      const DEVMODEW* dm = context->PublicDm;
      // The width uses dmPrintQuality as its horizontal resolution and the length dmYResolution,
      // so the two may scale differently.
      std::snprintf(w, sizeof(w), "%d %s",
                    static_cast<int>(width * static_cast<double>(dm->dmPrintQuality) / 25400 + 0.5),
                    "pixels");
      std::snprintf(l, sizeof(l), "%d %s",
                    static_cast<int>(length * static_cast<double>(dm->dmYResolution) / 25400 + 0.5),
                    "pixels");
      break;
    }
    // An unknown unit leaves the old texts standing; w and l have not been filled in that case.
    default:
      return;
  }
  SetText(page, kWidthEdit, w);
  SetText(page, kHeightEdit, l);
}

void FillCardList(HWND page, SheetContext* context) {
  HWND list = GetDlgItem(page, kCardList);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  if (!context->PublicDm || !context->PrivateDm) return;
  const std::vector<WideString> names = DriverPaperNames(context->Printer);
  context->PrivateDm->PaperNameCount = static_cast<DWORD>(names.size());
  // Starts as built-in, so Delete and Edit stay off when no form is matched.
  DWORD flags = FORM_BUILTIN;
  int match = -1;
  if (!names.empty()) {
    WCHAR current[kFormNameBufferChars + 1] = {};
    FORM_INFO_1W form = {};
    // When dmPaperSize leads to no form, the fallback form is set, and if that leaves a
    // user-defined size, the driver's first paper name. The calls get the address of PublicDm, so
    // it is read anew from the context afterwards.
    if (!GetFormByIndex(context->Printer, current, context->PublicDm->dmPaperSize, &form)) {
      SetPublicFormByName(context->Printer, kFallbackFormName, &context->PublicDm);
      if (context->PublicDm->dmPaperSize == DMPAPER_USER)
        SetPublicFormByName(context->Printer, names[0].c_str(), &context->PublicDm);
      ApplyCardPage(page);
      lstrcpynW(current, context->PublicDm->dmFormName, CCHFORMNAME);
    }
    match = InsertPaperNames(page, context, names, current, &flags);
    // The form exists but the driver does not list it. The names are already in the list by now,
    // so it is emptied before the second pass, or each would appear twice.
    if (match < 0) {
      PutFallbackForm(context);
      SendMessageW(list, CB_RESETCONTENT, 0, 0);
      ApplyCardPage(page);
      match = InsertPaperNames(page, context, names, kFallbackFormName, &flags);
    }
  }
  // A match of -1 leaves the list without a selection, as when the driver gave no names.
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(match), 0);
  const bool user = match >= 0 && IsUserForm(flags);
  EnableControl(page, kDeleteCard, user);
  EnableControl(page, kEditCard, user);
}

void InitCardThickness(HWND page, SheetContext* context) {
  HWND list = GetDlgItem(page, kThicknessList);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  // The position is the stored CardType, 0 for thick and 1 for thin, so these items must keep
  // their order.
  SendMessageW(list, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(TEXT("Thick(\u22650.5mm)")));
  SendMessageW(list, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(TEXT("Thin(<0.5mm)")));
  SHORT type = 0;
  if (!ReadShortSetting(context, "CardType", &type)) type = 0;
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(type), 0);
}

// CB_FINDSTRING ignores case and takes the first item that begins with the name. The result 0 can
// mean the first item or no match, and callers cannot tell them apart.
int FindRibbonItem(HWND page, int ribbon) {
  const WCHAR* name = RibbonTypeName(ribbon);
  if (!name) return 0;
  const LRESULT item = SendDlgItemMessageW(page, kRibbonList, CB_FINDSTRING,
                                           static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
  return item == CB_ERR ? 0 : static_cast<int>(item);
}

int RibbonTypeFromItem(HWND page, int index) {
  if (index < 0) index = 0;
  HWND list = GetDlgItem(page, kRibbonList);
  const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  // Up to 63 characters fit into text with the terminator; anything longer counts as no ribbon.
  if (length == CB_ERR || length < 0 || length > 63) return 0;
  WCHAR text[64] = {};
  SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  // The ribbon is found by its text because the list leaves out ribbons that are not allowed: if
  // code 0 is missing, item 0 holds a later code. The lowest code wins when two names are equal.
  for (int code = 0; code < kRibbonTypeCount; ++code)
    if (lstrcmpW(RibbonTypeName(code), text) == 0) return code;
  return 0;
}

void InitRibbonGroup(HWND page, SheetContext* context) {
  PrivateDevmode* dm = context->PrivateDm;
  SHORT ribbon = 0;
  if (!ReadShortSetting(context, "Ribbon", &ribbon)) ribbon = 0;
  BYTE mode = 0;
  if (!ReadRibbonMode(context, &mode)) mode = 0;
  // Taken before the query and the rules run, so the network branch below sees the setting the
  // page came in with.
  const DWORD autoCheck = dm->AutoRbCheck;
  HWND list = GetDlgItem(page, kRibbonList);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);

  if (!context->IsNetworkPrinter && dm->AutoRbCheck == 1) {
    // The query works on a copy, so an answer of no printer or a failure leaves the live devmode's
    // settings as they were.
    auto copy = std::make_unique<PrivateDevmode>(*dm);
    WCHAR deviceName[CCHDEVICENAME + 1] = {};
    const WCHAR* name = context->PrinterName;
    if (!name[0]) {
      // The limit of CCHDEVICENAME + 1 lets a device name that fills its whole field through and
      // still adds the terminator.
      lstrcpynW(deviceName, context->PublicDm->dmDeviceName, CCHDEVICENAME + 1);
      name = deviceName;
    }
    const int answer = QueryPrinterRibbon(copy.get(), context->PublicDm, name, context->Printer);
    if (answer == 1) {
      if (copy->AutoRbCheck == 1 && copy->Ribbon != ribbon) {
        // Set in the copy before the rules run, since they take the new ribbon and its mode from
        // there.
        if (ribbon::RowOf(copy->Ribbon).Has(ribbon::kSplitWhenTaken)) copy->RibbonMode = 1;
        ApplyRibbonRules(context->PublicDm, copy.get(), dm);
        // The message is shown from a timer, because a modal box opened here would hold up the
        // rest of the filling until it was closed.
        SetTimer(page, kTimerSynced, 0, nullptr);
      }
      // These facts about the printer are taken over even when the ribbon is the same;
      // InitPrintSide relies on HasDuplexUnit.
      dm->HasDuplexUnit = copy->HasDuplexUnit;
      dm->PrinterRibbonMask = copy->PrinterRibbonMask;
      dm->LaminatorConfig = copy->LaminatorConfig;
      ApplyCardPage(page);
    } else if (answer == 0) {
      // Answer 0 means no printer; anything other than 0 and 1 is reported as a failed query.
      SetTimer(page, kTimerNoPrinter, 0, nullptr);
    } else {
      SetTimer(page, kTimerSyncFailed, 0, nullptr);
    }
    // The later steps work on the ribbon the take-over left.
    ribbon = dm->Ribbon;
    mode = dm->RibbonMode;
  }

  for (int code = 0; code < kRibbonTypeCount; ++code)
    if (RibbonMaskHas(dm->AllowedRibbonMask, code))
      SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(RibbonTypeName(code)));
  // Comes after the filling, as the search needs the items. A ribbon outside the allowed mask
  // shows as item 0.
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(FindRibbonItem(page, ribbon)), 0);

  // Corrects a stored split the ribbon does not allow, in the devmode as well as in mode, which
  // sets the box below.
  if (NoSplitAtInit(ribbon) && mode == 1) {
    dm->RibbonMode = 0;
    mode = 0;
  }

  // A network printer is not queried, so the ribbon must be chosen by hand. Detection is hidden,
  // and if it was on, it is switched off and applied at once.
  if (context->IsNetworkPrinter) {
    EnableControl(page, kRibbonLabel, true);
    EnableControl(page, kRibbonList, true);
    CheckControl(page, kDetectRibbon, false);
    EnableControl(page, kDetectRibbon, false);
    ShowWindow(GetDlgItem(page, kDetectRibbon), SW_HIDE);
    if (autoCheck == 1) {
      dm->AutoRbCheck = 0;
      ApplyCardPage(page);
    }
  } else {
    // While detection is on the printer decides the ribbon, so the list is locked.
    EnableControl(page, kRibbonLabel, dm->AutoRbCheck != 1);
    EnableControl(page, kRibbonList, dm->AutoRbCheck != 1);
    CheckControl(page, kDetectRibbon, dm->AutoRbCheck == 1);
  }
  CheckControl(page, kSplitPanels, mode == 1);

  HWND order = GetDlgItem(page, kColorOrderList);
  // The list is hidden but still filled and set, so position 0 stands for YMC and 1 for CMY.
  ShowWindow(order, SW_HIDE);
  ShowWindow(GetDlgItem(page, kColorOrderLabel), SW_HIDE);
  SendMessageW(order, CB_RESETCONTENT, 0, 0);
  SendMessageW(order, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(TEXT("YMC")));
  SendMessageW(order, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(TEXT("CMY")));
  SendMessageW(order, CB_SETCURSEL, static_cast<WPARAM>(dm->ColorOrder), 0);
}

void InitCopies(HWND page, SheetContext* context) {
  // Three digits are enough for 250 but also let 251 to 999 be typed; LeaveCopies turns those
  // away.
  SendDlgItemMessageW(page, kCopiesEdit, EM_LIMITTEXT, 3, 0);
  // The single acceleration entry has a step of 1, so holding an arrow down does not speed up the
  // count.
  UDACCEL accel = {200, 1};
  HWND upDown = GetDlgItem(page, kCopiesUpDown);
  SendMessageW(upDown, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
  SendMessageW(upDown, UDM_SETRANGE32, 1, kMaxCopies);
  // The range starts at 1, so a position of 0 is set to 1. The field is written after this and
  // therefore shows the stored copies whatever the up-down did to it.
  SendMessageW(upDown, UDM_SETPOS32, 0, 0);
  SetDlgItemInt(page, kCopiesEdit, static_cast<UINT>(ReadPublicShort(context, DM_COPIES, 1)),
                FALSE);
}

void InitPrintSide(HWND page, SheetContext* context) {
  PrivateDevmode* dm = context->PrivateDm;
  SHORT duplex = dm->DuplexOverrideOn == 1 ? dm->DuplexOverride
                                           : ReadPublicShort(context, DM_DUPLEX, DMDUP_SIMPLEX);
  // The private Duplex is brought in line with the side in use: 1 for either binding edge, else 0.
  WriteShortSetting(context, "Duplex", IsDuplex(duplex) ? 1 : 0);
  // Without a duplex unit simplex is written to the public field, the override and the private
  // Duplex alike; if one were left, a later read could bring duplex back.
  if (dm->HasDuplexUnit == 0) {
    if (duplex != DMDUP_SIMPLEX) {
      duplex = DMDUP_SIMPLEX;
      WritePublicShort(context, DM_DUPLEX, DMDUP_SIMPLEX);
      dm->DuplexOverride = DMDUP_SIMPLEX;
      WriteShortSetting(context, "Duplex", 0);
    }
    EnableControl(page, kDuplex, false);
  } else {
    EnableControl(page, kDuplex, true);
  }
  SHORT useBack = 0;
  ReadShortSetting(context, "UseBack", &useBack);
  SHORT ribbon = 0;
  ReadShortSetting(context, "Ribbon", &ribbon);
  if (IsDuplex(duplex)) {
    CheckRadioButton(page, kSimplex, kDuplex, kDuplex);
    EnableControl(page, kPrintBack, false);
    EnableControl(page, kFrontRotate, true);
    EnableControl(page, kBackRotate, true);
    EnableControl(page, kBackImageFront, true);
    EnableControl(page, kSplitPanels, !NoSplitAtInit(ribbon));
  } else {
    CheckRadioButton(page, kSimplex, kDuplex, kSimplex);
    EnableControl(page, kPrintBack, true);
    // In simplex one rotation box is usable, the one of the printed side, just as ChooseSimplex
    // leaves it.
    EnableControl(page, kFrontRotate, !BackBit(useBack));
    EnableControl(page, kBackRotate, BackBit(useBack));
    EnableControl(page, kSplitPanels, false);
    EnableControl(page, kBackImageFront, false);
  }
  CheckControl(page, kPrintBack, BackBit(useBack));
  CheckControl(page, kBackImageFront, SwapBit(useBack));
  CheckControl(page, kLockPrintSide, dm->DuplexOverrideOn != 0);
  ShowWindow(GetDlgItem(page, kLockPrintSide), SW_HIDE);
}

void InitOrientation(HWND page, SheetContext* context) {
  CheckControl(page, kLockOrientation, context->PrivateDm->OrientationLocked != 0);
  const SHORT orientation = ReadPublicShort(context, DM_ORIENTATION, DMORIENT_PORTRAIT);
  CheckRadioButton(page, kPortrait, kLandscape,
                   orientation == DMORIENT_LANDSCAPE ? kLandscape : kPortrait);
}

void InitRotation(HWND page, SheetContext* context) {
  const SHORT duplex = ReadPublicShort(context, DM_DUPLEX, DMDUP_SIMPLEX);
  const bool landscape = ReadPublicShort(context, DM_ORIENTATION, 1) == DMORIENT_LANDSCAPE;
  SHORT rotate = 0;
  SHORT useBack = 0;
  ReadShortSetting(context, "Rotate", &rotate);
  ReadShortSetting(context, "UseBack", &useBack);
  bool front = false;
  bool back = false;
  // In simplex 1 and 3 tick the box of the printed side and other values tick none: Rotate 1 with
  // UseBack 1 ticks the back box.
  if (!IsDuplex(duplex)) {
    if (rotate == 1 || rotate == 3) {
      front = !BackBit(useBack);
      back = BackBit(useBack);
    }
  } else {
    // The inverse of RotateFromBoxes for duplex. Rotate 1 ticks the front box with UseBack 0 and
    // the back box with UseBack 2; Rotate 2 does the opposite. Only 0 depends on the orientation.
    switch (rotate) {
      case 0:
        back = !landscape;
        break;
      case 1:
        front = !SwapBit(useBack);
        back = SwapBit(useBack);
        break;
      case 2:
        front = SwapBit(useBack);
        back = !SwapBit(useBack);
        break;
      case 3:
        front = back = true;
        break;
      case 4:
        break;
      // An unknown value leaves the boxes as they are.
      default:
        return;
    }
  }
  CheckControl(page, kFrontRotate, front);
  CheckControl(page, kBackRotate, back);
}

int ResetCardPage(HWND page, SheetContext* context) {
  auto defaults = std::make_unique<PrivateDevmode>();
  SetPrivateDevmodeDefaults(nullptr, defaults.get());
  DEVMODEW publicDefaults = {};
  SetPublicDevmodeDefaults(nullptr, &publicDefaults);
  PrivateDevmode* dm = context->PrivateDm;
  DEVMODEW* pub = context->PublicDm;
  int changed = 0;
  // Copies a default only where it differs, so changed tells the caller whether the page needs
  // refreshing and marking.
  auto take = [&changed](auto& field, const auto& value) {
    if (field != value) {
      field = value;
      changed = 1;
    }
  };
  // Fields not listed from here on keep their values, among them the card form, ColorOrder,
  // LockedOrientation and the duplex override.
  take(pub->dmCopies, publicDefaults.dmCopies);
  take(pub->dmDuplex, publicDefaults.dmDuplex);
  take(pub->dmOrientation, publicDefaults.dmOrientation);
  take(dm->Duplex, defaults->Duplex);
  take(dm->UseBack, defaults->UseBack);
  take(dm->Rotate, defaults->Rotate);
  take(dm->CardType, defaults->CardType);
  take(dm->Ribbon, defaults->Ribbon);
  take(dm->RibbonMode, defaults->RibbonMode);
  take(dm->AutoRbCheck, defaults->AutoRbCheck);
  take(dm->SpcPrnSide, defaults->SpcPrnSide);
  take(dm->Unit, defaults->Unit);
  take(dm->OrientationLocked, defaults->OrientationLocked);
  // Runs even when nothing differed, so detection may query the printer again; what that changes
  // is not counted in the result.
  InitRibbonGroup(page, context);
  return changed;
}

// Card list and card size are not part of this; a command that changes them calls FillCardList
// itself.
void RefreshCardPage(HWND page, SheetContext* context) {
  InitCardThickness(page, context);
  InitRibbonGroup(page, context);
  InitCopies(page, context);
  InitPrintSide(page, context);
  InitOrientation(page, context);
  InitRotation(page, context);
  InvalidateRect(GetDlgItem(page, kSample), nullptr, TRUE);
}

void DisableForNoPermission(HWND page, SheetContext* context) {
  if (context->NoPermission != 1) return;
  static constexpr int kLocked[] = {
      kCardNameLabel, kCardList,      kCopiesLabel, kCopiesEdit,   kCopiesUpDown,   kOrientationGroup,
      kPortrait,      kLandscape,     kSample,      kPrintSideGroup, kSimplex,      kDuplex,
      kRotationGroup, kFrontRotate,   kBackRotate,  kUnitButton,   kResetButton,    kDetectRibbon,
      kRibbonList,    kPrintBack,     kSplitPanels, kBackImageFront};
  for (int id : kLocked) EnableControl(page, id, false);
  EnableControl(page, kVersionButton, true);
  // Must follow the loop, which has just disabled this box: with a duplex value (2 or 3, simplex
  // being 1) it is enabled again.
  if (ReadPublicShort(context, DM_DUPLEX, DMDUP_SIMPLEX) > DMDUP_SIMPLEX)
    EnableControl(page, kBackRotate, true);
}
