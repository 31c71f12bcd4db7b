// The property sheet's frame: layout sized to the largest page, the tab control, the buttons,
// the pages made when first shown, and the PSN_ notifications as Windows sends them.
#include "sheets/sheet.h"

#include "sheets/actctx_internal.h"
#include "user/dialogs/dialog_internal.h"

#include <commctrl.h>
#include <winplat/errors.h>
#include <winplat/kernel.h>

#include <algorithm>

namespace winplat::sheets {
namespace {

// Runs the sheet's frame window as a dialog procedure over one Sheet, whose address arrives with
// WM_INITDIALOG and stays in DWLP_USER. Init builds the controls, lays them out and shows a start
// page; from then on clicks, tab notifications and PSM_ messages enter through FrameProc and end
// in SelectPage, ApplyAll or Cancel. Pages are asked and told by Notify, and a nonzero answer to
// PSN_KILLACTIVE or PSN_QUERYCANCEL stops the step under way. The set of changed page windows
// drives the Apply button. Finish marks the sheet done and hides it, leaving destruction to
// PropertySheetW.
Sheet* SheetOf(HWND frame) {
  return reinterpret_cast<Sheet*>(GetWindowLongPtrW(frame, DWLP_USER));
}

// The return value of a dialog procedure says whether the message was handled; the sender gets
// what is stored in DWLP_MSGRESULT, so both have to be set.
INT_PTR Answer(HWND frame, LRESULT value) {
  SetWindowLongPtrW(frame, DWLP_MSGRESULT, value);
  return TRUE;
}

// WM_NOTIFY with a PSHNOTIFY to a page; the page's DWLP_MSGRESULT comes back.
LRESULT Notify(const Sheet& s, HWND page, UINT code, LPARAM lParam) {
  // A page that was not shown yet has no window. The 0 returned for it reads as consent, so
  // ApplyAll and Cancel can loop over every page without testing.
  if (!page) return 0;
  PSHNOTIFY n{};
  n.hdr.hwndFrom = s.frame;
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  n.lParam = lParam;
  return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

HWND Current(const Sheet& s) {
  return s.current >= 0 ? s.pages[static_cast<size_t>(s.current)].hwnd : nullptr;
}

// Needs the frame to exist, since the conversion depends on its dialog font. With x and y 0, right
// and bottom of the result are the width and height in pixels.
RECT DialogUnits(HWND frame, int x, int y, int cx, int cy) {
  RECT r{x, y, x + cx, y + cy};
  MapDialogRect(frame, &r);
  return r;
}

HWND MakeButton(Sheet& s, int id, const WCHAR* text, DWORD style) {
  // The 10 by 10 size is a placeholder until Layout runs.
  HWND b = CreateWindowExW(0, u"Button", text, WS_CHILD | WS_TABSTOP | style, 0, 0, 10, 10,
                           s.frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                           nullptr);
  SendMessageW(b, WM_SETFONT, SendMessageW(s.frame, WM_GETFONT, 0, 0), FALSE);
  return b;
}

// Lays the frame out around the largest page and places it on its owner.
void Layout(Sheet& s) {
  // Width and height are maximized separately: pages of 200x100 and 150x180 give 200x180.
  short cx = 0, cy = 0;
  for (const auto& p : s.pages) {
    cx = std::max(cx, p.layout.cx);
    cy = std::max(cy, p.layout.cy);
  }
  const RECT page = DialogUnits(s.frame, 0, 0, cx, cy);
  const RECT margin = DialogUnits(s.frame, 0, 0, 7, 7);
  const RECT button = DialogUnits(s.frame, 0, 0, 50, 14);
  const RECT gap = DialogUnits(s.frame, 0, 0, 4, 4);
  const int mx = margin.right, my = margin.bottom;
  const int bw = button.right, bh = button.bottom;

  // With TRUE, TCM_ADJUSTRECT grows a display area into the window that encloses it, so left and
  // top typically come back negative.
  RECT tab{0, 0, page.right, page.bottom};
  SendMessageW(s.tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tab));
  const int tabW = tab.right - tab.left, tabH = tab.bottom - tab.top;
  SetWindowPos(s.tabs, nullptr, mx, my, tabW, tabH, SWP_NOZORDER | SWP_NOACTIVATE);
  // Pages are children of the frame, not of the tab control, so this is in frame coordinates. With
  // mx 10 and tab.left -4 the page starts at 14.
  s.pageRect = {mx - tab.left, my - tab.top, mx - tab.left + page.right,
                my - tab.top + page.bottom};

  const int clientW = mx + tabW + mx;
  const int buttonsY = my + tabH + my;
  const int clientH = buttonsY + bh + my;
  // Buttons are placed from the right edge leftwards, and a hidden one takes no slot. With clientW
  // 400, mx 10, bw 75, a gap of 6 and no Help, Apply lands at 315, Cancel at 234 and OK at 153.
  int x = clientW - mx - bw;
  for (int id : {IDHELP, ID_APPLY_NOW, IDCANCEL, IDOK}) {
    HWND b = GetDlgItem(s.frame, id);
    // The style bit is read because IsWindowVisible also looks at the parent, and the frame is
    // still hidden during WM_INITDIALOG.
    if (!b || !(GetWindowLongW(b, GWL_STYLE) & WS_VISIBLE)) continue;
    SetWindowPos(b, nullptr, x, buttonsY, bw, bh, SWP_NOZORDER | SWP_NOACTIVATE);
    x -= bw + gap.right;
  }

  const DWORD style = static_cast<DWORD>(GetWindowLongW(s.frame, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(s.frame, GWL_EXSTYLE));
  RECT frame{0, 0, clientW, clientH};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  // The whole screen stands in if the work area cannot be read.
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT around = work;
  if (s.owner && IsWindowVisible(s.owner) && !IsIconic(s.owner)) GetWindowRect(s.owner, &around);
  int left = (around.left + around.right - w) / 2;
  int top = (around.top + around.bottom - h) / 2;
  // The lower bound is applied last, so a frame too large for the work area keeps its top left
  // corner in view: work 0 to 800 and w 1000 give -200, then 0.
  left = std::max(static_cast<int>(work.left), std::min(left, static_cast<int>(work.right) - w));
  top = std::max(static_cast<int>(work.top), std::min(top, static_cast<int>(work.bottom) - h));
  SetWindowPos(s.frame, nullptr, left, top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The order matters: Layout needs the tab control and finds the buttons by id, and SelectPage
// needs the pageRect that Layout computes.
void Init(Sheet& s) {
  const HFONT font = reinterpret_cast<HFONT>(SendMessageW(s.frame, WM_GETFONT, 0, 0));
  // WS_CLIPSIBLINGS keeps the tab control from painting over the pages, which are siblings lying
  // on top of it.
  s.tabs = CreateWindowExW(0, WC_TABCONTROLW, u"",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS |
                               TCS_FOCUSONBUTTONDOWN,
                           0, 0, 10, 10, s.frame,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(ID_PSTABCONTROL)),
                           nullptr, nullptr);
  SendMessageW(s.tabs, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // Tab i stands for s.pages[i]; SelectPage and TCN_SELCHANGE pass the index across unchanged.
  for (size_t i = 0; i < s.pages.size(); ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = s.pages[i].title.data();
    SendMessageW(s.tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  MakeButton(s, IDOK, u"OK", WS_VISIBLE | BS_DEFPUSHBUTTON);
  MakeButton(s, IDCANCEL, u"Cancel", WS_VISIBLE | BS_PUSHBUTTON);
  // Starts disabled because no page has reported a change. PSH_NOAPPLYNOW hides the button but
  // still creates it.
  MakeButton(s, ID_APPLY_NOW, u"&Apply",
             WS_DISABLED | BS_PUSHBUTTON | ((s.flags & PSH_NOAPPLYNOW) ? 0 : WS_VISIBLE));
  MakeButton(s, IDHELP, u"Help", BS_PUSHBUTTON | (s.hasHelp ? WS_VISIBLE : 0));
  SendMessageW(s.frame, DM_SETDEFID, IDOK, 0);
  Layout(s);
  // A start index past the end falls back to page 0. If no page can be made, s.current stays
  // negative and PropertySheetW gives up.
  const int start = s.startPage < s.pages.size() ? static_cast<int>(s.startPage) : 0;
  if (!SelectPage(s, start, false)) {
    // The start page cannot be made: the first one that can.
    for (int i = 0; i < static_cast<int>(s.pages.size()) && s.current < 0; ++i)
      SelectPage(s, i, false);
  }
}

// Makes a page's dialog inside the sheet, in the page's activation context.
HWND MakePage(Sheet& s, SheetPage& p) {
  PROPSHEETPAGEW& record = p.handle->Page();
  // Has to stay active across the creation below, so that the page's controls are made under its
  // context; it ends when this function returns.
  actctx::Scope scope(p.handle->actCtx);
  HWND page = CreateDialogIndirectParamW(
      record.hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(p.layout.bytes.data()), s.frame,
      record.pfnDlgProc, reinterpret_cast<LPARAM>(&record));
  if (!page) return nullptr;
  // HWND_TOP lifts the page above the tab control, and smaller pages are stretched to the common
  // rectangle. The page stays hidden until SelectPage shows it.
  SetWindowPos(page, HWND_TOP, s.pageRect.left, s.pageRect.top,
               s.pageRect.right - s.pageRect.left, s.pageRect.bottom - s.pageRect.top,
               SWP_NOACTIVATE);
  return page;
}

void UpdateHelp(Sheet& s) {
  HWND help = GetDlgItem(s.frame, IDHELP);
  if (!help || s.current < 0) return;
  const DWORD flags = s.pages[static_cast<size_t>(s.current)].handle->Page().dwFlags;
  // The button's visibility is fixed for the whole sheet in Init, while this follows the current
  // page.
  EnableWindow(help, (flags & PSP_HASHELP) || (s.flags & PSH_HASHELP));
}

void UpdateApply(Sheet& s) {
  if (HWND apply = GetDlgItem(s.frame, ID_APPLY_NOW)) {
    const bool enable = !s.changed.empty();
    // Focus moves before the button is disabled, otherwise the keyboard would be left on a
    // disabled window.
    if (!enable && GetFocus() == apply) user::dialogs::DlgSetFocus(s.frame, GetDlgItem(s.frame, IDOK));
    EnableWindow(apply, enable);
  }
}

// PSN_APPLY to every page made so far, after PSN_KILLACTIVE to the current one. False when a
// page refuses: the sheet stays, on that page for PSNRET_INVALID.
bool ApplyAll(Sheet& s, bool closing) {
  // The current page validates first, so a refusal here means no page has been asked to apply.
  if (Notify(s, Current(s), PSN_KILLACTIVE, 0)) return false;
  for (size_t i = 0; i < s.pages.size(); ++i) {
    const LRESULT r = Notify(s, s.pages[i].hwnd, PSN_APPLY, closing ? TRUE : FALSE);
    if (r == PSNRET_INVALID_NOCHANGEPAGE) return false;
    if (r == PSNRET_INVALID) {
      // The current page has already agreed to PSN_KILLACTIVE, so it is not asked again.
      SelectPage(s, static_cast<int>(i), false);
      return false;
    }
  }
  // Reached once no page has refused; a refusal leaves the changed set alone, so Apply stays
  // enabled. Cancel later reads applied to return 1 instead of 0.
  s.applied = true;
  s.changed.clear();
  UpdateApply(s);
  return true;
}

void Finish(Sheet& s, INT_PTR result) {
  s.result = result;
  // Set before the post below, so that the loop finds it true when it wakes.
  s.done = true;
  ShowWindow(s.frame, SW_HIDE);
  PostMessageW(s.frame, WM_NULL, 0, 0);  // wakes the modal loop
}

void Cancel(Sheet& s, bool closeBox) {
  // A nonzero answer keeps the sheet open, and no page has been reset by then.
  if (Notify(s, Current(s), PSN_QUERYCANCEL, 0)) return;
  for (const auto& p : s.pages) Notify(s, p.hwnd, PSN_RESET, closeBox ? TRUE : FALSE);
  Finish(s, s.applied ? 1 : 0);
}

void Command(Sheet& s, int id) {
  switch (id) {
    case IDOK:
      if (ApplyAll(s, true)) Finish(s, 1);
      break;
    case IDCANCEL:
      Cancel(s, false);
      break;
    case ID_APPLY_NOW:
      // Tested again here because PSM_PRESSBUTTON posts its command, and the button may have been
      // disabled before it arrives.
      if (IsWindowEnabled(GetDlgItem(s.frame, ID_APPLY_NOW))) ApplyAll(s, false);
      break;
    case IDHELP:
      if (IsWindowEnabled(GetDlgItem(s.frame, IDHELP))) Notify(s, Current(s), PSN_HELP, 0);
      break;
    default:
      break;
  }
}

int IndexOfHandle(const Sheet& s, HPROPSHEETPAGE handle) {
  for (size_t i = 0; i < s.pages.size(); ++i)
    if (s.pages[i].handle == handle) return static_cast<int>(i);
  // SelectPage rejects -1, so PSM_SETCURSEL with an unknown handle answers FALSE.
  return -1;
}

// A null window must not match: pages not made yet hold null too, and the first of them would be
// returned.
int IndexOfWindow(const Sheet& s, HWND page) {
  for (size_t i = 0; i < s.pages.size(); ++i)
    if (page && s.pages[i].hwnd == page) return static_cast<int>(i);
  return -1;
}

void SetTitle(Sheet& s, WPARAM flags, LPARAM text) {
  std::u16string title;
  // A null text also passes this test, so it does not reach the string assignment below.
  if (IS_INTRESOURCE(reinterpret_cast<LPCWSTR>(text))) {
    WCHAR buffer[256];
    const int n = LoadStringW(s.instance, static_cast<UINT>(text), buffer, 256);
    title.assign(buffer, static_cast<size_t>(n > 0 ? n : 0));
  } else {
    title = reinterpret_cast<LPCWSTR>(text);
  }
  if (flags & PSH_PROPTITLE) title += u" Properties";
  s.caption = title;
  SetWindowTextW(s.frame, title.c_str());
}

}  // namespace

// askCurrent is false where the current page has already agreed to leave or there is none yet.
// Choosing the page already shown succeeds without any notification.
bool SelectPage(Sheet& s, int index, bool askCurrent) {
  if (index < 0 || index >= static_cast<int>(s.pages.size())) return false;
  if (index == s.current) return true;
  HWND old = Current(s);
  if (askCurrent && old && Notify(s, old, PSN_KILLACTIVE, 0)) return false;
  SheetPage& p = s.pages[static_cast<size_t>(index)];
  // A new page's WM_INITDIALOG may take the focus; a switch leaves it where the user had it.
  const HWND focus = GetFocus();
  if (!p.hwnd) p.hwnd = MakePage(s, p);
  if (!p.hwnd) {
    // After a click the tab control has already moved to the new tab; this puts it back on the
    // page still shown.
    if (s.current >= 0) SendMessageW(s.tabs, TCM_SETCURSEL, s.current, 0);
    return false;
  }
  // Sent while the page is hidden, so it can fill its controls before they appear. s.current still
  // names the old page during the call.
  Notify(s, p.hwnd, PSN_SETACTIVE, 0);
  s.current = index;
  // TCM_SETCURSEL raises no TCN_SELCHANGE, so this does not come back into SelectPage.
  SendMessageW(s.tabs, TCM_SETCURSEL, index, 0);
  ShowWindow(p.hwnd, SW_SHOWNA);
  // Focus inside the old page would end up in a hidden window, so it goes to the tab control.
  // Focus elsewhere, say on OK, is put back if making the new page took it.
  if (old) {
    ShowWindow(old, SW_HIDE);
    if (focus && IsChild(old, focus)) user::dialogs::DlgSetFocus(s.frame, s.tabs);
    else if (focus && IsWindow(focus) && GetFocus() != focus) SetFocus(focus);
  }
  UpdateHelp(s);
  return true;
}

INT_PTR CALLBACK FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* s = reinterpret_cast<Sheet*>(lParam);
    // Stored before Init, whose controls and pages can send messages back here that need the
    // Sheet.
    SetWindowLongPtrW(frame, DWLP_USER, lParam);
    s->frame = frame;
    Init(*s);
    return FALSE;  // the start page set the focus
  }
  Sheet* s = SheetOf(frame);
  // Messages that arrive before WM_INITDIALOG find no Sheet yet and get default handling.
  if (!s) return FALSE;
  switch (message) {
    case WM_COMMAND:
      // BN_CLICKED is 0, so the commands the dialog manager sends for Enter and Esc pass as well.
      if (HIWORD(wParam) == BN_CLICKED) Command(*s, LOWORD(wParam));
      return TRUE;
    case WM_CLOSE:
      Cancel(*s, true);
      return TRUE;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      if (!hdr || hdr->hwndFrom != s->tabs) return FALSE;
      // TRUE forbids the switch. The page is asked here, which is why TCN_SELCHANGE below selects
      // without asking.
      if (hdr->code == TCN_SELCHANGING) return Answer(frame, Notify(*s, Current(*s), PSN_KILLACTIVE, 0) ? TRUE : FALSE);
      if (hdr->code == TCN_SELCHANGE) {
        SelectPage(*s, static_cast<int>(SendMessageW(s->tabs, TCM_GETCURSEL, 0, 0)), false);
        return TRUE;
      }
      return FALSE;
    }
    case PSM_CHANGED:
      // Keyed by window, so several changes from one page are undone by a single PSM_UNCHANGED.
      s->changed.insert(reinterpret_cast<HWND>(wParam));
      UpdateApply(*s);
      return Answer(frame, TRUE);
    case PSM_UNCHANGED:
      s->changed.erase(reinterpret_cast<HWND>(wParam));
      UpdateApply(*s);
      return Answer(frame, TRUE);
    case PSM_SETCURSEL: {
      // A page handle takes precedence over the index in wParam.
      const int index = lParam ? IndexOfHandle(*s, reinterpret_cast<HPROPSHEETPAGE>(lParam))
                               : static_cast<int>(wParam);
      return Answer(frame, SelectPage(*s, index, true) ? TRUE : FALSE);
    }
    case PSM_APPLY:
      return Answer(frame, ApplyAll(*s, false) ? TRUE : FALSE);
    case PSM_PRESSBUTTON: {
      const int id = wParam == PSBTN_OK         ? IDOK
                     : wParam == PSBTN_CANCEL   ? IDCANCEL
                     : wParam == PSBTN_APPLYNOW ? ID_APPLY_NOW
                     : wParam == PSBTN_HELP     ? IDHELP
                                                : 0;
      // Posted rather than run at once, so the sender's own handler returns before the button
      // acts. Unknown codes and disabled buttons do nothing.
      HWND button = id ? GetDlgItem(frame, id) : nullptr;
      if (button && IsWindowEnabled(button))
        PostMessageW(frame, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
      return Answer(frame, 0);
    }
    case PSM_GETCURRENTPAGEHWND:
      return Answer(frame, reinterpret_cast<LRESULT>(Current(*s)));
    case PSM_GETTABCONTROL:
      return Answer(frame, reinterpret_cast<LRESULT>(s->tabs));
    case PSM_INDEXTOHWND: {
      const size_t i = static_cast<size_t>(wParam);
      // Null for an index out of range and also for a page not made yet.
      return Answer(frame, i < s->pages.size() ? reinterpret_cast<LRESULT>(s->pages[i].hwnd) : 0);
    }
    case PSM_HWNDTOINDEX:
      return Answer(frame, IndexOfWindow(*s, reinterpret_cast<HWND>(wParam)));
    case PSM_SETTITLEW:
      SetTitle(*s, wParam, lParam);
      return Answer(frame, 0);
    case PSM_ISDIALOGMESSAGE: {
      auto* msg = reinterpret_cast<MSG*>(lParam);
      return Answer(frame, msg && SheetDialogMessage(*s, *msg) ? TRUE : FALSE);
    }
    default:
      return FALSE;
  }
}

}  // namespace winplat::sheets
