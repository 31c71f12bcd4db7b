// Dialogs from templates: the "#32770" class, creation with the dialog font and its units,
// WM_INITDIALOG and the first focus, modal loops, EndDialog and DefDlgProcW.
#include "user/dialogs/dialog_internal.h"
#include "user/dialogs/template.h"
#include "user/window_internal.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>
#include <winplat/controls.h>
#include <winplat/gdi.h>
#include <winplat/resources.h>

#include "gdi/surface.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace winplat::user::dialogs {
namespace {

// Builds dialogs from templates, runs the modal ones and gives dialog messages their default
// handling. A window's DialogState is handed to DefDlgProcW through a thread-local during
// CreateWindowExW, kept in a map under a mutex and removed at WM_NCDESTROY. Creation then adds the
// controls, sends WM_INITDIALOG, sets the focus and shows the window, in that order. For a modal
// dialog RunModal pumps messages until EndDialog sets the ended flag, then destroys the window and
// returns the stored result. Templates from resources and from memory share this one path.
constexpr const WCHAR* kDialogClass = u"#32770";

// Made on first use, so it is ready even when called while other statics are being set up.
std::mutex& StatesLock() {
  static std::mutex lock;
  return lock;
}
// Touched only with StatesLock held. The shared pointers let a caller go on using a state after
// its entry is erased.
std::unordered_map<HWND, std::shared_ptr<DialogState>>& States() {
  static std::unordered_map<HWND, std::shared_ptr<DialogState>> states;
  return states;
}

// The state and procedure of the dialog being made on this thread, taken up at WM_NCCREATE.
thread_local std::shared_ptr<DialogState> tPendingState;
thread_local DLGPROC tPendingProc = nullptr;

// a * b / c rounded half away from zero, as MulDiv gives it.
int Scale(int a, int b, int c) {
  // The product is taken in 64 bits so that it cannot overflow. Scale(7, 6, 4) is 44 / 4 = 11 for
  // 10.5, and Scale(-7, 6, 4) gives -11.
  const long long p = static_cast<long long>(a) * b;
  return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

// Null until DefDlgProcW or CreateFromTemplate fills the slot; messages that arrive before that
// get only the default handling.
DLGPROC ProcOf(HWND dialog) {
  return reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
}

// Messages whose dialog-procedure result is the message's result itself, not DWLP_MSGRESULT.
bool ResultIsReturnValue(UINT message) {
  switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      return true;
    default:
      return false;
  }
}

// On failure the two values are left as they were, so the caller must set usable defaults first.
void MeasureFont(HFONT font, int& baseX, int& baseY) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return;
  HGDIOBJ old = SelectObject(dc, font);
  static const WCHAR kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE size{};
  TEXTMETRICW tm{};
  if (GetTextExtentPoint32W(dc, kAlphabet, 52, &size) && GetTextMetricsW(dc, &tm)) {
    // The average width of the 52 letters, rounded: dividing by 26 gives twice the average, and
    // adding 1 before halving rounds up. A width of 338 gives 13, then 14 / 2 = 7.
    baseX = static_cast<int>((size.cx / 26 + 1) / 2);
    baseY = static_cast<int>(tm.tmHeight);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
}

// The owns flag tells WM_NCDESTROY whether to delete the font. The shared default font, used
// without DS_SETFONT or when creation fails, must not be deleted.
HFONT MakeDialogFont(const DialogTemplate& t, bool& owns) {
  owns = false;
  if (!(t.style & DS_SETFONT)) return static_cast<HFONT>(winplat::gdi::DefaultGuiFont());
  LOGFONTW lf{};
  // Points to pixels at 96 per inch, rounded: 8 points is 804 / 72 = 11. The minus sign asks for
  // character height, not cell height.
  lf.lfHeight = -static_cast<LONG>((t.pointSize * 96 + 36) / 72);
  lf.lfWeight = t.weight ? t.weight : FW_NORMAL;
  lf.lfItalic = t.italic;
  lf.lfCharSet = t.charset;
  // A long name is cut to leave one unit, already zero, as the terminator.
  const size_t n = std::min<size_t>(t.face.size(), LF_FACESIZE - 1);
  std::memcpy(lf.lfFaceName, t.face.data(), n * sizeof(WCHAR));
  HFONT font = CreateFontIndirectW(&lf);
  if (!font) return static_cast<HFONT>(winplat::gdi::DefaultGuiFont());
  owns = true;
  return font;
}

// Scales the edges and not the sizes, so items that touch in dialog units also touch in pixels.
// With baseX 7, x 3 and cx 3 give 5 to 11, a width of 6, while the width scaled alone would be 5.
RECT ToPixels(const DialogState& s, int x, int y, int cx, int cy) {
  RECT r{Scale(x, s.baseX, 4), Scale(y, s.baseY, 8), Scale(x + cx, s.baseX, 4),
         Scale(y + cy, s.baseY, 8)};
  return r;
}

// The pointer for a text name points into the template, so the parsed template must stay alive
// while it is used. An empty name gives null.
LPCWSTR NameArg(const TemplateName& name) {
  if (name.ordinal) return MAKEINTRESOURCEW(name.ordinal);
  if (name.text.empty()) return nullptr;
  return reinterpret_cast<LPCWSTR>(name.text.c_str());
}

// Where a popup dialog goes: DS_CENTER on its owner (the work area without one), DS_CENTERMOUSE
// on the cursor, else at its template position in its owner's client area.
POINT PlaceDialog(const DialogTemplate& t, HWND owner, const RECT& client, int width,
                  int height) {
  // The full screen stands in if the work area cannot be read.
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  POINT at{client.left, client.top};
  if (t.style & DS_CENTERMOUSE) {
    POINT cursor{};
    GetCursorPos(&cursor);
    at = {cursor.x - width / 2, cursor.y - height / 2};
  } else if (t.style & DS_CENTER) {
    RECT around = work;
    // A hidden or minimised owner has no useful place on the screen, so the dialog is then centred
    // on the work area.
    if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &around);
    // An owner from 100 to 500 and a width of 200 give (600 - 200) / 2 = 200.
    at = {(around.left + around.right - width) / 2, (around.top + around.bottom - height) / 2};
  } else {
    if (owner && !(t.style & DS_ABSALIGN)) {
      POINT origin{0, 0};
      ClientToScreen(owner, &origin);
      at.x += origin.x;
      at.y += origin.y;
    }
    // Returns before the limits below, so a template position is kept even if it lies partly off
    // the work area.
    return at;
  }
  // Centred dialogs stay on the work area.
  if (at.x + width > work.right) at.x = work.right - width;
  if (at.y + height > work.bottom) at.y = work.bottom - height;
  // Left and top are corrected last, so a dialog larger than the work area keeps its top left
  // corner in view.
  if (at.x < work.left) at.x = work.left;
  if (at.y < work.top) at.y = work.top;
  return at;
}

// Returns null when the template is bad, when the window or a required control cannot be made, or
// when the dialog procedure destroys the window during WM_INITDIALOG.
HWND CreateFromTemplate(HINSTANCE instance, const void* data, size_t size, HWND parent,
                        DLGPROC proc, LPARAM param, bool modal) {
  const auto parsed = ParseDialogTemplate(data, size);
  if (!parsed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const DialogTemplate& t = *parsed;
  auto state = std::make_shared<DialogState>();
  state->modal = modal;
  state->font = MakeDialogFont(t, state->ownsFont);
  MeasureFont(state->font, state->baseX, state->baseY);

  const bool child = (t.style & WS_CHILD) != 0;
  HWND owner = parent;
  // A popup is owned by a top-level window, so a control passed as parent is replaced by its root.
  if (!child && parent) owner = GetAncestor(parent, GA_ROOT);
  state->owner = child ? nullptr : owner;

  // Visibility is held back so that the dialog appears complete, after its controls and
  // WM_INITDIALOG.
  DWORD style = t.style & ~static_cast<DWORD>(WS_VISIBLE);
  DWORD exStyle = t.exStyle;
  if (t.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  // Such a dialog sits inside another: it loses its caption, and WS_EX_CONTROLPARENT lets the Tab
  // key walk into its controls.
  if (t.style & DS_CONTROL) {
    style &= ~static_cast<DWORD>(WS_CAPTION | WS_SYSMENU);
    exStyle |= WS_EX_CONTROLPARENT;
  }
  RECT client = ToPixels(*state, t.x, t.y, t.cx, t.cy);
  // The template gives the client size, so the frame is added around it. This makes the frame's
  // left and top negative: a client at 10 with a frame of 4 puts the window at 6.
  RECT frame{0, 0, client.right - client.left, client.bottom - client.top};
  AdjustWindowRectEx(&frame, style, !t.menu.Empty(), exStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  POINT at{client.left + frame.left, client.top + frame.top};
  if (!child) {
    // PlaceDialog reads only the left and top of this rectangle; the size goes in separately.
    RECT origin{client.left + frame.left, client.top + frame.top, 0, 0};
    at = PlaceDialog(t, owner, origin, width, height);
  }

  HMENU menu = nullptr;  // Template menus are not loaded: no dialog of the package has one.
  LPCWSTR className = t.className.Empty() ? kDialogClass : NameArg(t.className);

  // CreateWindowExW calls the window procedure before it returns a handle, so state and procedure
  // have to be waiting here. They are cleared afterwards, so a failed creation leaves nothing for
  // the next dialog.
  tPendingState = state;
  tPendingProc = proc;
  HWND dialog = CreateWindowExW(exStyle, className, reinterpret_cast<LPCWSTR>(t.caption.c_str()),
                                style, at.x, at.y, width, height, child ? parent : owner, menu,
                                instance, reinterpret_cast<LPVOID>(param));
  tPendingState.reset();
  tPendingProc = nullptr;
  if (!dialog) return nullptr;
  if (!StateOf(dialog)) {
    // A class of the program's own whose procedure calls DefDlgProcW late: attach now.
    std::lock_guard<std::mutex> lock(StatesLock());
    States()[dialog] = state;
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  }

  SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
  for (const auto& item : t.items) {
    const RECT r = ToPixels(*state, item.x, item.y, item.cx, item.cy);
    std::u16string text;
    // A title given by ordinal is passed as 0xFFFF followed by the number, the template form of a
    // resource reference.
    if (item.text.ordinal) {
      text.push_back(u'\xFFFF');
      text.push_back(static_cast<char16_t>(item.text.ordinal));
    } else {
      text = item.text.text;
    }
    HWND control = CreateWindowExW(
        item.exStyle | WS_EX_NOPARENTNOTIFY, reinterpret_cast<LPCWSTR>(item.className.c_str()),
        reinterpret_cast<LPCWSTR>(text.c_str()), item.style | WS_CHILD, r.left, r.top,
        r.right - r.left, r.bottom - r.top, dialog,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance,
        item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data()));
    if (!control) {
      // With this style a missing control is skipped; otherwise one failure takes down the whole
      // dialog, and its destruction frees the state and font.
      if (t.style & DS_NOFAILCREATE) continue;
      DestroyWindow(dialog);
      return nullptr;
    }
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
    // The first control that reports itself as a default push button supplies the default id;
    // later ones do not replace it.
    if (!state->defId && (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
      state->defId = static_cast<WORD>(item.id);
  }

  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  const LRESULT wantsFocus =
      SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  // The dialog procedure may have destroyed the window while handling the message.
  if (!IsWindow(dialog)) return nullptr;
  // A nonzero answer asks for the focus to go to the first tab stop; zero means the procedure has
  // placed it itself.
  if (wantsFocus && !state->ended) {
    HWND target = first ? first : nullptr;
    if (target && IsWindow(target)) DlgSetFocus(dialog, target);
  }
  if (!state->savedFocus) state->savedFocus = GetFocus();
  UpdateDefaultButton(dialog, GetFocus());
  // A modal dialog is shown even without WS_VISIBLE, since the user must be able to end it. One
  // already ended in WM_INITDIALOG stays hidden.
  if (!state->ended && ((t.style & WS_VISIBLE) || modal)) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    if (t.style & DS_SETFOREGROUND) SetForegroundWindow(dialog);
  }
  return dialog;
}

HWND CreateFromResource(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc,
                        LPARAM param, bool modal) {
  HRSRC resource = FindResourceW(instance, name, RT_DIALOG);
  if (!resource) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const void* data = LockResource(LoadResource(instance, resource));
  return CreateFromTemplate(instance, data, SizeofResource(instance, resource), parent, proc,
                            param, modal);
}

INT_PTR RunModal(HWND dialog) {
  const auto state = StateOf(dialog);
  if (!state) return -1;
  if (!state->ended) {
    // Only an owner that was enabled is disabled and remembered, so one that was already disabled
    // stays so afterwards.
    if (state->owner && IsWindowEnabled(state->owner)) {
      EnableWindow(state->owner, FALSE);
      state->ownerDisabled = true;
    }
    // IsDialogMessageW sees each message first, for keys such as Tab and Enter. The end test holds
    // its own reference to the state, so it stays valid if the window dies in the loop.
    RunModalLoop(
        dialog, [state] { return state->ended.load(); },
        [dialog](MSG& msg) { return IsDialogMessageW(dialog, &msg) != FALSE; });
  }
  // The owner must be enabled before the dialog goes, or activation could pass to some other
  // window. EndDialog normally does this already and clears the flag.
  if (state->ownerDisabled) {
    EnableWindow(state->owner, TRUE);
    state->ownerDisabled = false;
  }
  if (state->owner && IsWindow(state->owner) && GetActiveWindow() == dialog)
    SetActiveWindow(state->owner);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  // The map entry is gone by now; the local reference keeps the result readable.
  return state->result;
}

// The default WM_CLOSE: a click of IDCANCEL, unless that button exists and is disabled.
void DefaultClose(HWND dialog) {
  HWND cancel = GetDlgItem(dialog, IDCANCEL);
  if (cancel && !IsWindowEnabled(cancel)) return;
  // Posted, so WM_CLOSE returns before the command is handled. Without a cancel button the command
  // still goes out, with a null control handle.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(cancel));
}

LRESULT DefaultDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto state = StateOf(dialog);
  switch (message) {
    case WM_CLOSE:
      DefaultClose(dialog);
      return 0;
    case DM_GETDEFID: {
      // Zero means there is no default button; otherwise DC_HASDEFID in the high word marks the id
      // as valid.
      if (!state || !state->defId) return 0;
      return MAKELRESULT(state->defId, DC_HASDEFID);
    }
    case DM_SETDEFID:
      if (state) {
        state->defId = static_cast<WORD>(wParam);
        UpdateDefaultButton(dialog, GetFocus());
      }
      return TRUE;
    case WM_NEXTDLGCTL: {
      HWND target = nullptr;
      // A nonzero low word makes wParam the control's handle; otherwise wParam only chooses the
      // direction, nonzero for the previous control.
      if (LOWORD(lParam)) target = reinterpret_cast<HWND>(wParam);
      else target = GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
      if (target) DlgSetFocus(dialog, target);
      return 0;
    }
    case WM_ACTIVATE:
      if (state) {
        if (LOWORD(wParam) == WA_INACTIVE) {
          HWND focus = GetFocus();
          // Remembered only when the focus is inside this dialog, so that activation can bring it
          // back.
          if (focus && IsChild(dialog, focus)) state->savedFocus = focus;
        } else if (state->savedFocus && IsWindow(state->savedFocus) &&
                   IsChild(dialog, state->savedFocus)) {
          SetFocus(state->savedFocus);
          // Returns here because DefWindowProcW would move the focus to the dialog window itself.
          return 0;
        }
      }
      return DefWindowProcW(dialog, message, wParam, lParam);
    case WM_SETFOCUS:
      // The dialog passes the focus on, to the remembered control if it still exists, else to the
      // first tab stop.
      if (state && state->savedFocus && IsWindow(state->savedFocus) &&
          IsChild(dialog, state->savedFocus)) {
        SetFocus(state->savedFocus);
      } else if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE)) {
        DlgSetFocus(dialog, first);
      }
      return 0;
    case WM_GETFONT:
      return state ? reinterpret_cast<LRESULT>(state->font)
                   : DefWindowProcW(dialog, message, wParam, lParam);
    // Runs once the controls are gone, so none of them still uses the font. The entry is taken out
    // under the lock, and the font is deleted after its release.
    case WM_NCDESTROY: {
      std::shared_ptr<DialogState> gone;
      {
        std::lock_guard<std::mutex> lock(StatesLock());
        auto it = States().find(dialog);
        if (it != States().end()) {
          gone = it->second;
          States().erase(it);
        }
      }
      if (gone && gone->ownsFont) DeleteObject(gone->font);
      return DefWindowProcW(dialog, message, wParam, lParam);
    }
    default:
      return DefWindowProcW(dialog, message, wParam, lParam);
  }
}

}  // namespace

// Gives null for a window that is not a known dialog; callers use this as their test.
std::shared_ptr<DialogState> StateOf(HWND dialog) {
  std::lock_guard<std::mutex> lock(StatesLock());
  auto it = States().find(dialog);
  return it == States().end() ? nullptr : it->second;
}

void RegisterDialogClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
  wc.lpfnWndProc = DefDlgProcW;
  // Reserves the extra bytes that hold the DWLP_ slots for the message result and the dialog
  // procedure.
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = kDialogClass;
  RegisterClassExW(&wc);
}

}  // namespace winplat::user::dialogs

using winplat::user::dialogs::Scale;
using winplat::user::dialogs::StateOf;

// Offers each message to the dialog procedure first and falls back to the default handling when it
// declines. The state is attached before that call, so the procedure can already use it during
// WM_NCCREATE.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace winplat::user::dialogs;
  if (message == WM_NCCREATE && tPendingState) {
    {
      std::lock_guard<std::mutex> lock(StatesLock());
      States()[dialog] = tPendingState;
    }
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(tPendingProc));
    tPendingState.reset();
  }
  if (DLGPROC proc = ProcOf(dialog)) {
    // Cleared so that a procedure which handles the message without setting a result returns zero
    // and not an older value.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
    const INT_PTR handled = proc(dialog, message, wParam, lParam);
    // The procedure may have destroyed the dialog, and then its slots can no longer be read.
    if (!IsWindow(dialog)) return handled;
    if (ResultIsReturnValue(message)) {
      // The result of WM_INITDIALOG is passed on even when zero, because creation decides the
      // focus by it. A zero for the other messages means unhandled.
      if (handled || message == WM_INITDIALOG) return handled;
    } else if (handled) {
      return GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
    }
  }
  return DefaultDialogMessage(dialog, message, wParam, lParam);
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                DLGPROC proc, LPARAM param) {
  // A template in memory comes without a length, so zero is passed; the resource path passes the
  // real size.
  return winplat::user::dialogs::CreateFromTemplate(instance, dialogTemplate, 0, parent, proc,
                                                     param, false);
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM param) {
  return winplat::user::dialogs::CreateFromResource(instance, templateName, parent, proc, param,
                                                     false);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                DLGPROC proc, LPARAM param) {
  HWND dialog = winplat::user::dialogs::CreateFromTemplate(instance, dialogTemplate, 0, parent,
                                                            proc, param, true);
  // A dialog that could not be made gives -1, which a caller must tell apart from results passed
  // to EndDialog.
  return dialog ? winplat::user::dialogs::RunModal(dialog) : -1;
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM param) {
  HWND dialog = winplat::user::dialogs::CreateFromResource(instance, templateName, parent, proc,
                                                            param, true);
  return dialog ? winplat::user::dialogs::RunModal(dialog) : -1;
}

// Does not destroy the window. A modal dialog is hidden and its loop told to stop, and RunModal
// destroys it; for a modeless one only the result and the flag are recorded.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  const auto state = StateOf(dialog);
  if (!state) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  state->result = result;
  state->ended = true;
  if (state->modal) {
    // The owner is enabled before the dialog is hidden, so that activation can return to it.
    if (state->ownerDisabled) {
      EnableWindow(state->owner, TRUE);
      state->ownerDisabled = false;
    }
    ShowWindow(dialog, SW_HIDE);
    PostMessageW(dialog, WM_NULL, 0, 0);  // wakes the modal loop
  }
  return TRUE;
}

// Converts in place using this dialog's own font units. With baseX 6 and baseY 13, a right and
// bottom of 10 become 15 and 16.
BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  const auto state = StateOf(dialog);
  if (!state || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  rect->left = Scale(rect->left, state->baseX, 4);
  rect->right = Scale(rect->right, state->baseX, 4);
  rect->top = Scale(rect->top, state->baseY, 8);
  rect->bottom = Scale(rect->bottom, state->baseY, 8);
  return TRUE;
}

// Measured once from the default GUI font and then kept, with the width in the low word and the
// height in the high word. If measuring fails, 4 and 8 remain.
LONG GetDialogBaseUnits() {
  static const LONG units = [] {
    int x = 4, y = 8;
    winplat::user::dialogs::MeasureFont(static_cast<HFONT>(winplat::gdi::DefaultGuiFont()), x,
                                        y);
    return static_cast<LONG>(MAKELONG(x, y));
  }();
  return units;
}
