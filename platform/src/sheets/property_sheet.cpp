// PropertySheetW: the sheet's pages from the header, the frame made from a template of its
// own, and the modal loop with the sheet's keyboard handling.
#include "sheets/sheet.h"

#include "user/dialogs/dialog_internal.h"
#include "user/window_internal.h"

#include <commctrl.h>
#include <winplat/errors.h>
#include <winplat/kernel.h>

#include <cstring>
#include <vector>

namespace winplat::sheets {
namespace {

// Runs a modal property sheet from header to result. PropertySheetW gathers the pages into a Sheet
// on its own stack, builds the frame's template in memory, creates the frame with FrameProc, and
// loops until the Sheet is marked done. Within the loop SheetDialogMessage sees messages first and
// handles page switching and Tab itself, leaving other keys to the dialog manager of the page or
// the frame. The Sheet has to outlive the frame, and the page handles are destroyed after the
// windows that use their records.
void Put(std::vector<unsigned char>& out, const void* data, size_t n) {
  const size_t at = out.size();
  out.resize(at + n);
  std::memcpy(out.data() + at, data, n);
}
// T sets how many bytes are written, so callers name it: Put<WORD>(t, 0) adds 2 bytes where a bare
// 0 would add 4.
template <typename T>
void Put(std::vector<unsigned char>& out, T value) {
  Put(out, &value, sizeof(value));
}
// The terminator is written too, so an empty text still takes 2 bytes.
void PutString(std::vector<unsigned char>& out, const std::u16string& text) {
  Put(out, text.c_str(), (text.size() + 1) * sizeof(char16_t));
}

// An empty DLGTEMPLATEEX for the frame: the frame lays its controls out itself.
std::vector<unsigned char> FrameTemplate(const Sheet& s) {
  // Without WS_VISIBLE the frame stays hidden until PropertySheetW shows it, after Init has laid
  // it out.
  DWORD style = DS_SETFONT | DS_FIXEDSYS | DS_MODALFRAME | DS_3DLOOK | WS_POPUP | WS_CAPTION |
                WS_SYSMENU | WS_CLIPCHILDREN;
  DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  if (!(s.flags & PSH_NOCONTEXTHELP)) exStyle |= WS_EX_CONTEXTHELP;
  std::vector<unsigned char> t;
  // Version and signature mark the extended form; from here the order and width of each Put is the
  // binary format itself.
  Put<WORD>(t, 1);
  Put<WORD>(t, 0xFFFF);
  Put<DWORD>(t, 0);  // help id
  Put<DWORD>(t, exStyle);
  Put<DWORD>(t, style);
  Put<WORD>(t, 0);  // no items
  Put<short>(t, 0);
  Put<short>(t, 0);
  // A placeholder size that Layout replaces.
  Put<short>(t, 100);
  Put<short>(t, 50);
  Put<WORD>(t, 0);  // menu
  Put<WORD>(t, 0);  // class
  PutString(t, s.caption);
  // Size, weight, italic, charset and face name have to follow because the style has DS_SETFONT.
  Put<WORD>(t, 8);
  Put<WORD>(t, FW_NORMAL);
  Put<BYTE>(t, 0);
  Put<BYTE>(t, 1);
  PutString(t, u"MS Shell Dlg");
  return t;
}

std::u16string SheetCaption(const PROPSHEETHEADERW& h) {
  std::u16string caption;
  if (IS_INTRESOURCE(h.pszCaption)) {
    // A null caption passes the test above as id 0; it loads nothing and leaves the text empty.
    if (h.pszCaption) {
      WCHAR buffer[256];
      const int n = LoadStringW(h.hInstance,
                                static_cast<UINT>(reinterpret_cast<ULONG_PTR>(h.pszCaption)),
                                buffer, 256);
      caption.assign(buffer, static_cast<size_t>(n > 0 ? n : 0));
    }
  } else {
    caption = h.pszCaption;
  }
  if (h.dwFlags & PSH_PROPTITLE) caption += u" Properties";
  return caption;
}

// Call it once the page windows are gone: their WM_INITDIALOG was given the address of the record
// freed here.
void DestroyPages(Sheet& s) {
  for (auto& p : s.pages)
    if (p.handle) DestroyPropertySheetPage(p.handle);
  s.pages.clear();
}

// The pages the header names, each with its template; false (and nothing kept) when one
// cannot be made.
bool TakePages(Sheet& s, const PROPSHEETHEADERW& h) {
  const auto* record = reinterpret_cast<const unsigned char*>(h.ppsp);
  for (UINT i = 0; i < h.nPages; ++i) {
    HPROPSHEETPAGE handle = nullptr;
    if (h.dwFlags & PSH_PROPSHEETPAGE) {
      // The records follow each other, each as long as its dwSize says.
      const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(record);
      handle = CreatePropertySheetPageW(page);
      // A record of 104 bytes puts the next one 104 further on. The step is taken after creation
      // has succeeded, which guarantees a dwSize of at least version 1.
      if (handle) record += page->dwSize;
    } else {
      handle = h.phpage ? h.phpage[i] : nullptr;
    }
    // Pages taken so far stay in s.pages, where the caller's DestroyPages finds them.
    if (!handle) return false;
    SheetPage p;
    p.handle = handle;
    s.pages.push_back(std::move(p));
  }
  // A second pass, so every handle is already in s.pages if a template fails and all of them get
  // destroyed.
  for (auto& p : s.pages) {
    auto layout = LoadPageTemplate(p.handle);
    if (!layout) return false;
    p.layout = std::move(*layout);
    p.title = PageTitle(p.handle, p.layout);
    if (p.handle->Page().dwFlags & PSP_HASHELP) s.hasHelp = true;
  }
  return true;
}

bool Usable(HWND c) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(c, GWL_STYLE));
  // One comparison covers three conditions: visible and a tab stop, with the disabled bit clear.
  return (style & (WS_VISIBLE | WS_DISABLED | WS_TABSTOP)) == (WS_VISIBLE | WS_TABSTOP);
}

// The tab order of the sheet: the tab control, the current page's controls, the buttons.
std::vector<HWND> TabOrder(const Sheet& s) {
  std::vector<HWND> order;
  if (Usable(s.tabs)) order.push_back(s.tabs);
  const HWND page = s.current >= 0 ? s.pages[static_cast<size_t>(s.current)].hwnd : nullptr;
  // Direct children are enough here; MoveFocus matches deeper windows through IsChild.
  if (page)
    for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (Usable(c)) order.push_back(c);
  for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP})
    if (HWND b = GetDlgItem(s.frame, id); b && Usable(b)) order.push_back(b);
  return order;
}

void MoveFocus(const Sheet& s, bool back) {
  const auto order = TabOrder(s);
  if (order.empty()) return;
  const HWND focus = GetFocus();
  const int n = static_cast<int>(order.size());
  // Focus inside a composite control, such as the edit of a combo box, counts as that control. It
  // stays -1 when focus is outside the order, and the move then starts at the first or last entry.
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (order[static_cast<size_t>(i)] == focus || IsChild(order[static_cast<size_t>(i)], focus))
      at = i;
  // The added n is needed because % keeps the sign: with 5 entries, back from 0 gives -1, then 4;
  // forward from 4 gives 0.
  const int next = at < 0 ? (back ? n - 1 : 0) : ((at + (back ? -1 : 1)) % n + n) % n;
  const HWND target = order[static_cast<size_t>(next)];
  // The parent is the page for a page's control and the frame for a button or the tabs.
  user::dialogs::DlgSetFocus(GetParent(target), target);
}

}  // namespace

bool SheetDialogMessage(Sheet& s, MSG& msg) {
  // Messages for windows outside the sheet are left to the loop.
  if (!msg.hwnd || (msg.hwnd != s.frame && !IsChild(s.frame, msg.hwnd))) return false;
  const HWND page = s.current >= 0 ? s.pages[static_cast<size_t>(s.current)].hwnd : nullptr;
  const HWND focus = GetFocus();
  const bool inPage = page && focus && IsChild(page, focus);
  if (msg.message == WM_KEYDOWN) {
    // The control sees the message itself, so its answer can depend on the key.
    const UINT code = focus ? static_cast<UINT>(SendMessageW(focus, WM_GETDLGCODE, msg.wParam,
                                                             reinterpret_cast<LPARAM>(&msg)))
                            : 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const int n = static_cast<int>(s.pages.size());
    // Checked before the control's own wishes, so an edit that wants all keys cannot block page
    // switching.
    if (ctrl && (msg.wParam == VK_TAB || msg.wParam == VK_NEXT || msg.wParam == VK_PRIOR)) {
      const bool back = msg.wParam == VK_PRIOR || (msg.wParam == VK_TAB && shift);
      // Wraps around: with 3 pages, back from 0 gives 2. The key is consumed even if the current
      // page refuses to leave.
      if (n > 1) SelectPage(s, ((s.current + (back ? -1 : 1)) % n + n) % n, true);
      return true;
    }
    const bool wantsAll = (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) != 0;
    if (msg.wParam == VK_TAB && !wantsAll && !(code & DLGC_WANTTAB)) {
      MoveFocus(s, shift);
      return true;
    }
    if (inPage && !wantsAll) {
      const bool arrow = msg.wParam == VK_LEFT || msg.wParam == VK_RIGHT ||
                         msg.wParam == VK_UP || msg.wParam == VK_DOWN;
      const bool pushButton = (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
      // The page's own dialog handling keeps arrows among the page's controls and lets Enter press
      // the focused button there instead of the sheet's OK.
      if (arrow || (msg.wParam == VK_RETURN && pushButton)) return IsDialogMessageW(page, &msg);
    }
  }
  // Enter elsewhere and Esc reach the frame here and become its IDOK and IDCANCEL commands.
  return IsDialogMessageW(s.frame, &msg) != FALSE;
}

}  // namespace winplat::sheets

using namespace winplat::sheets;

INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header) {
  if (!header ||
      (header->dwSize != PROPSHEETHEADERW_V1_SIZE && header->dwSize != PROPSHEETHEADERW_V2_SIZE) ||
      header->nPages == 0 || (header->dwFlags & PSH_MODELESS) ||
      ((header->dwFlags & PSH_PROPSHEETPAGE) ? !header->ppsp : !header->phpage)) {
    // Modeless sheets are not offered: nothing here makes one.
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  Sheet s;
  s.flags = header->dwFlags;
  s.instance = header->hInstance;
  // A child window may be passed as parent; the top-level window above it is the one to disable
  // and centre on.
  s.owner = header->hwndParent ? GetAncestor(header->hwndParent, GA_ROOT) : nullptr;
  s.caption = SheetCaption(*header);
  s.startPage = (header->dwFlags & PSH_USEPSTARTPAGE) ? 0 : header->nStartPage;
  if (header->dwFlags & PSH_HASHELP) s.hasHelp = true;
  if (!TakePages(s, *header)) {
    DestroyPages(s);
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  // Titles exist once TakePages has run. With equal titles the last match wins, and with none page
  // 0 remains.
  if (header->dwFlags & PSH_USEPSTARTPAGE) {
    for (size_t i = 0; i < s.pages.size(); ++i)
      if (header->pStartPage && s.pages[i].title == header->pStartPage)
        s.startPage = static_cast<UINT>(i);
  }

  const auto frameTemplate = FrameTemplate(s);
  HWND frame = CreateDialogIndirectParamW(
      header->hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(frameTemplate.data()), s.owner,
      FrameProc, reinterpret_cast<LPARAM>(&s));
  // Init has run inside the creation call, so a negative s.current means no page could be made.
  // The frame goes before the pages.
  if (!frame || s.current < 0) {
    if (frame) DestroyWindow(frame);
    DestroyPages(s);
    return -1;
  }
  // An owner that was already disabled, say by another modal window, must not be enabled on the
  // way out.
  bool ownerDisabled = false;
  if (s.owner && IsWindowEnabled(s.owner)) {
    EnableWindow(s.owner, FALSE);
    ownerDisabled = true;
  }
  ShowWindow(frame, SW_SHOWNORMAL);
  winplat::user::RunModalLoop(
      frame, [&s] { return s.done; }, [&s](MSG& msg) { return SheetDialogMessage(s, msg); });
  // Enabled before the frame is destroyed; with the owner still disabled, activation could pass to
  // some other window.
  if (ownerDisabled) EnableWindow(s.owner, TRUE);
  if (s.owner && IsWindow(s.owner) && GetActiveWindow() == frame) SetActiveWindow(s.owner);
  if (IsWindow(frame)) DestroyWindow(frame);
  DestroyPages(s);
  return s.result;
}
