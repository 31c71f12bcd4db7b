// The "Card && Ribbon" page: its procedure, its property-sheet notifications, the ribbon
// query's messages and the settings helpers its parts share.
#include "card_ribbon_page.h"

#include <commctrl.h>

#include "settings_access.h"
#include "ui_pages.h"

using namespace card_page;

namespace {

// Routes a property-sheet page's messages to the code that fills, changes, draws and applies it.
// WM_INITDIALOG puts the sheet page's lParam in DWLP_USER, and the handlers get the SheetContext
// back through CardPageContext, so nothing can be filled or saved before that. The small read and
// write helpers wrap the settings access with fixed sizes and fallbacks. ApplyCardPage sends the
// page its own PSN_APPLY, which comes back through WM_NOTIFY and CardPageNotify and ends in
// ApplySheet.
constexpr DWORD kCardRibbonPage = 1;

// The timer is killed before the box opens: MessageBoxW pumps messages, so a live timer would fire
// again and stack further boxes.
void ShowTimerMessage(HWND page, UINT_PTR timer) {
  KillTimer(page, timer);
  SheetContext* context = CardPageContext(page);
  const WCHAR* text = nullptr;
  switch (timer) {
    case kTimerNoPrinter:
      text = TEXT("Current port have no printer online.");
      break;
    case kTimerSyncFailed:
      text = TEXT("Ribbon type synchronized fail.");
      break;
    case kTimerSynced:
      text = TEXT("Ribbon type synchronized successful. ");
      break;
    default:
      return;
  }
  // One character longer than dmDeviceName and zeroed, so a name that fills the whole field still
  // ends in a terminator.
  WCHAR caption[CCHDEVICENAME + 1] = {};
  if (context && context->PublicDm)
    for (int i = 0; i < CCHDEVICENAME && context->PublicDm->dmDeviceName[i]; ++i)
      caption[i] = context->PublicDm->dmDeviceName[i];
  MessageBoxW(page, text, caption, MB_SYSTEMMODAL | MB_ICONINFORMATION);
}

// The copies the up-down asks for, kept within 1..250.
LRESULT CopiesDelta(HWND page, SheetContext* context, const NMHDR* header) {
  const auto* change = reinterpret_cast<const NMUPDOWN*>(header);
  const SHORT current = ReadPublicShort(context, DM_COPIES, 1);
  BOOL read = FALSE;
  int copies = static_cast<int>(GetDlgItemInt(page, kCopiesEdit, &read, FALSE));
  // An empty, unreadable or zero field counts as the stored copies, so the step starts from there.
  if (!read || copies == 0) copies = current;
  const int wanted = copies + change->iDelta;
  // With 250 in the field and a step of +1, wanted is 251 and both the field and the up-down go
  // back to the stored count.
  if (wanted < 1 || wanted > kMaxCopies) {
    SetDlgItemInt(page, kCopiesEdit, static_cast<UINT>(current), FALSE);
    SendDlgItemMessageW(page, kCopiesUpDown, UDM_SETPOS32, 0, current);
  } else if (wanted != current) {
    WritePublicShort(context, DM_COPIES, static_cast<SHORT>(wanted));
    SetDlgItemInt(page, kCopiesEdit, static_cast<UINT>(wanted), FALSE);
    MarkCardPageChanged(page);
  }
  // If the copies field held the focus, this takes it away and raises EN_KILLFOCUS, which
  // LeaveCopies handles.
  if (GetFocus() != GetDlgItem(page, kCopiesUpDown) && header->hwndFrom)
    SetFocus(header->hwndFrom);
  return 0;
}

}  // namespace

SheetContext* CardPageContext(HWND page) {
  return reinterpret_cast<SheetContext*>(GetWindowLongPtrW(page, DWLP_USER));
}

void MarkCardPageChanged(HWND page) {
  SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

// SendMessageW returns after the apply has run, so callers in the middle of filling the page go on
// with an applied sheet.
void ApplyCardPage(HWND page) {
  NMHDR header = {};
  header.hwndFrom = GetParent(page);
  header.idFrom = 0;
  header.code = PSN_APPLY;
  SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

bool ReadShortSetting(SheetContext* context, const char* name, SHORT* value) {
  return SUCCEEDED(GetPrivateSetting(context, name, value, sizeof(SHORT)));
}

void WriteShortSetting(SheetContext* context, const char* name, SHORT value) {
  SetPrivateSetting(context, name, &value, sizeof(value));
}

bool ReadRibbonMode(SheetContext* context, BYTE* value) {
  return SUCCEEDED(GetPrivateSetting(context, "RibbonMode", value, sizeof(BYTE)));
}

// The result of the read is not checked; value starts as the fallback and keeps it when the call
// writes nothing.
SHORT ReadPublicShort(SheetContext* context, DWORD field, SHORT fallback) {
  SHORT value = fallback;
  GetPublicDevmodeField(context, field, &value);
  return value;
}

void WritePublicShort(SheetContext* context, DWORD field, SHORT value) {
  SetPublicDevmodeField(context, field, &value);
}

LRESULT CardPageNotify(HWND page, const NMHDR* header) {
  SheetContext* context = CardPageContext(page);
  if (!header || !context) return 0;
  if (header->code == UDN_DELTAPOS && header->idFrom == kCopiesUpDown)
    return CopiesDelta(page, context, header);
  switch (header->code) {
    case PSN_HELP:
      ShowDriverHelp(page);
      return 1;
    case PSN_APPLY: {
      // This page's apply always pushes the features; the other pages' then no longer do.
      context->FeaturesPushed = 0;
      const int result = ApplySheet(page, context);
      context->FeaturesPushed = 1;
      SetFocus(page);
      return result;
    }
    case PSN_SETACTIVE:
      context->ActivePage = kCardRibbonPage;
      return 0;
    default:
      return 0;
  }
}

INT_PTR CALLBACK CardRibbonPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
      SetWindowLongPtrW(page, DWLP_USER, sheetPage ? sheetPage->lParam : 0);
      SheetContext* context = CardPageContext(page);
      if (!context) return 0;
      SetCardPageTexts(page);
      // The order matters: the ribbon query in InitRibbonGroup can change Ribbon and
      // HasDuplexUnit, which InitPrintSide reads, and InitPrintSide can force simplex, which
      // InitRotation reads.
      FillCardList(page, context);
      InitCardThickness(page, context);
      InitRibbonGroup(page, context);
      InitCopies(page, context);
      InitPrintSide(page, context);
      InitOrientation(page, context);
      InitRotation(page, context);
      ShowWindow(GetDlgItem(page, kDetectRibbon), SW_SHOW);
      // This changes the window class, so it holds for other windows of the same class too.
      SetClassLongPtrW(page, GCLP_HCURSOR, 0);
      return 0;
    }
    case WM_SHOWWINDOW:
      // Runs after WM_INITDIALOG, so it overrides the enabled states the groups have just set.
      if (SheetContext* context = CardPageContext(page)) DisableForNoPermission(page, context);
      return 0;
    case WM_DRAWITEM:
      DrawCardSample(page, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return 0;
    case WM_NOTIFY:
      // PSN_APPLY's 1 means handled, with PSNRET_NOERROR left in DWLP_MSGRESULT.
      return CardPageNotify(page, reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND:
      if (CardPageContext(page))
        CardPageCommand(page, LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_TIMER:
      ShowTimerMessage(page, wParam);
      return 0;
    default:
      return 0;
  }
}
