// MessageBoxW: a modal dialog built in code, with the caption, the text wrapped to a sensible
// width, the icon and the buttons the MB_ flags ask for.
#include "user/msgbox/msgbox_internal.h"

#include <winplat/controls.h>
#include <winplat/errors.h>
#include <winplat/gdi.h>
#include <winplat/gdi_text.h>
#include <winplat/kernel.h>
#include <winplat/resources.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace winplat::user::msgbox {
namespace {

// Layout measures in pixels, used by Build. The margin goes around the content and between text
// and buttons, the gap between neighbouring buttons.
constexpr int kMargin = 12;
constexpr int kGap = 8;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kIconSize = 32;
constexpr int kMaxTextWidth = 420;
constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 0x0014;

struct Button {
  int id;
  const char16_t* text;
};

// The order here is the order on screen, left to right, and also what the MB_DEFBUTTON flags count
// along. HasButton reads the same list to decide which ids may close the box. MB_OK and unknown
// types get a lone OK.
std::vector<Button> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}};
    case MB_CANCELTRYCONTINUE:
      return {{IDCANCEL, u"Cancel"}, {IDTRYAGAIN, u"&Try Again"}, {IDCONTINUE, u"&Continue"}};
    default: return {{IDOK, u"OK"}};
  }
}

// Null means no icon, and Build then leaves out the icon column altogether.
LPCWSTR IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
  }
}

struct Request {
  std::u16string text;
  std::u16string caption;
  UINT type = 0;
  HWND owner = nullptr;
};

// Guards the list from Boxes. Boxes can be open on several threads at once, and OpenBoxes may be
// called from yet another.
std::mutex& BoxesLock() {
  static std::mutex lock;
  return lock;
}
std::vector<OpenBox>& Boxes() {
  static std::vector<OpenBox> boxes;
  return boxes;
}

// Removing keeps the order of the remaining boxes, and a handle that isn't listed is ignored.
void Forget(HWND box) {
  std::lock_guard<std::mutex> lock(BoxesLock());
  auto& boxes = Boxes();
  boxes.erase(std::remove_if(boxes.begin(), boxes.end(),
                             [box](const OpenBox& b) { return b.hwnd == box; }),
              boxes.end());
}

HWND Child(HWND box, LPCWSTR cls, LPCWSTR text, DWORD style, const RECT& r, int id) {
  // The rectangle holds edges, while CreateWindowExW wants a size. For a child window the menu
  // argument carries the control id.
  HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, box,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  // Controls created by hand start with the system font, so pass on the one the dialog made from
  // its template.
  SendMessageW(c, WM_SETFONT, SendMessageW(box, WM_GETFONT, 0, 0), FALSE);
  return c;
}

// Lays the box out in pixels: icon and text above, the buttons centred below.
void Build(HWND box, const Request& request) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0));
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  // DT_CALCRECT draws nothing. It wraps at kMaxTextWidth and writes the needed size back into
  // text, with DT_NOPREFIX matching the label's SS_NOPREFIX so that ampersands measure as they are
  // shown.
  RECT text{0, 0, kMaxTextWidth, 0};
  DrawTextW(dc, request.text.c_str(), static_cast<int>(request.text.size()), &text,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  DeleteDC(dc);
  text.right += 2;  // room for the last glyph's overhang

  const LPCWSTR iconName = IconOf(request.type);
  const int iconWidth = iconName ? kIconSize + kMargin : 0;
  const auto buttons = ButtonsOf(request.type);
  const int count = static_cast<int>(buttons.size());
  // Three buttons take 3 * 75 + 2 * 8 = 241 pixels.
  const int buttonsWidth = count * kButtonWidth + (count - 1) * kGap;
  const int bodyHeight = std::max<int>(iconName ? kIconSize : 0, text.bottom);
  const int width =
      std::max(iconWidth + static_cast<int>(text.right), buttonsWidth) + 2 * kMargin;
  // Text 13 pixels high without an icon gives 12 + 13 + 12 + 23 + 12 = 72. With an icon the body
  // is at least 32 high, which makes it 91.
  const int height = kMargin + bodyHeight + kMargin + kButtonHeight + kMargin;

  if (iconName) {
    HWND icon = Child(box, WC_STATICW, u"", SS_ICON, {kMargin, kMargin, kMargin + kIconSize,
                                                      kMargin + kIconSize}, kIconId);
    SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, iconName)), 0);
  }
  // Centres short text beside the icon: 13 pixels in a body of 32 start at 12 + 19 / 2 = 21. Text
  // taller than the icon starts at the margin.
  const int textTop = kMargin + (bodyHeight - text.bottom) / 2;
  Child(box, WC_STATICW, request.text.c_str(), SS_LEFT | SS_NOPREFIX,
        {kMargin + iconWidth, textTop, kMargin + iconWidth + text.right, textTop + text.bottom},
        kTextId);

  // MB_DEFBUTTON2 is 0x100 and becomes index 1. The limit keeps a default beyond the last button
  // inside the list: MB_DEFBUTTON4 on a Yes/No box selects No.
  const UINT defIndex = std::min<UINT>((request.type & MB_DEFMASK) >> 8,
                                       static_cast<UINT>(count - 1));
  // A box 324 wide with two buttons (158) places them at x = 83 and 166.
  int x = (width - buttonsWidth) / 2;
  const int y = height - kMargin - kButtonHeight;
  HWND focus = nullptr;
  for (int i = 0; i < count; ++i) {
    const bool isDefault = static_cast<UINT>(i) == defIndex;
    HWND b = Child(box, WC_BUTTONW, buttons[static_cast<size_t>(i)].text,
                   WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                       (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                   {x, y, x + kButtonWidth, y + kButtonHeight}, buttons[static_cast<size_t>(i)].id);
    if (isDefault) focus = b;
    x += kButtonWidth + kGap;
  }
  // Tells the dialog which id the Enter key stands for; the button style alone changes just the
  // look.
  SendMessageW(box, DM_SETDEFID, static_cast<WPARAM>(buttons[defIndex].id), 0);

  // The frame around the client size, centred on the owner (the work area without one).
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(box, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(box, GWL_EXSTYLE)));
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  RECT around{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
  HWND owner = GetWindow(box, GW_OWNER);
  // A hidden or minimized owner has no useful position on screen, so the work area read above
  // stays in force.
  if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &around);
  int left = (around.left + around.right - w) / 2, top = (around.top + around.bottom - h) / 2;
  // Keeps the caption within reach when the owner is small or near the edge: a box 324 wide over
  // an owner at 0..200 would start at -62 and is moved to 0.
  left = std::max(0, left);
  top = std::max(0, top);
  SetWindowPos(box, (request.type & (MB_TOPMOST | MB_SYSTEMMODAL)) ? HWND_TOPMOST : nullptr,
               left, top, w, h,
               SWP_NOACTIVATE | ((request.type & (MB_TOPMOST | MB_SYSTEMMODAL)) ? 0
                                                                               : SWP_NOZORDER));
  // Comes after the controls exist. WM_INITDIALOG then returns FALSE so that the dialog manager
  // doesn't move the focus to the first button.
  if (focus) SendMessageW(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus), TRUE);
}

bool HasButton(UINT type, int id) {
  for (const auto& b : ButtonsOf(type))
    if (b.id == id) return true;
  return false;
}

INT_PTR CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* request = reinterpret_cast<const Request*>(lParam);
      // WM_COMMAND needs the type to know which buttons exist, so it is kept in the dialog's own
      // storage.
      SetWindowLongPtrW(box, DWLP_USER, static_cast<LONG_PTR>(request->type));
      Build(box, *request);
      {
        // Listed after Build, so whoever finds the box in OpenBoxes finds its buttons in place.
        std::lock_guard<std::mutex> lock(BoxesLock());
        Boxes().push_back({box, request->text, request->caption, request->type, request->owner,
                           GetCurrentThreadId()});
      }
      if (request->type & MB_SETFOREGROUND) SetForegroundWindow(box);
      return FALSE;  // the focus is on the default button already
    }
    case WM_COMMAND: {
      const UINT type = static_cast<UINT>(GetWindowLongPtrW(box, DWLP_USER));
      const int id = LOWORD(wParam);
      // Escape and the close button arrive as IDCANCEL. A Yes/No or Abort/Retry/Ignore box has no
      // such button, so it ignores them and stays open.
      if (HasButton(type, id)) {
        EndDialog(box, id);
      } else if (id == IDCANCEL && (type & MB_TYPEMASK) == MB_OK) {
        // Closing a box with only OK answers OK.
        EndDialog(box, IDOK);
      }
      return TRUE;
    }
    case WM_DESTROY:
      Forget(box);
      return FALSE;
    default:
      return FALSE;
  }
}

// A template without items: the box's frame, caption and font; Build adds the rest.
std::vector<BYTE> BoxTemplate(const std::u16string& caption, UINT type) {
  std::vector<BYTE> t;
  // Words are written low byte first, and dword relies on that for its own order, low word first.
  auto word = [&t](WORD w) {
    t.push_back(static_cast<BYTE>(w & 0xFF));
    t.push_back(static_cast<BYTE>(w >> 8));
  };
  auto dword = [&word](DWORD d) {
    word(static_cast<WORD>(d & 0xFFFF));
    word(static_cast<WORD>(d >> 16));
  };
  auto text = [&word](const std::u16string& s) {
    for (char16_t c : s) word(static_cast<WORD>(c));
    word(0);
  };
  // These two words mark the extended template format (DLGTEMPLATEEX); the fields below must
  // follow in exactly its order.
  word(1);
  word(0xFFFF);
  dword(0);  // help id
  dword((type & (MB_TOPMOST | MB_SYSTEMMODAL)) ? WS_EX_TOPMOST : 0);
  // DS_SETFONT promises the font fields after the caption; the two have to be kept or dropped
  // together. WS_VISIBLE is left out so that Build can size the box before it appears.
  dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_NOIDLEMSG);
  word(0);  // no items
  // Position and size stay zero, as Build sets both in pixels.
  for (int i = 0; i < 4; ++i) word(0);
  word(0);  // menu
  word(0);  // class
  text(caption);
  word(8);    // points
  word(400);  // weight
  t.push_back(0);  // italic
  t.push_back(1);  // charset
  text(u"MS Shell Dlg");
  while (t.size() % 4) t.push_back(0);
  return t;
}

}  // namespace

// Returns a copy, so the caller can go through it without the lock while boxes open and close.
std::vector<OpenBox> OpenBoxes() {
  std::lock_guard<std::mutex> lock(BoxesLock());
  return Boxes();
}

}  // namespace winplat::user::msgbox

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  using namespace winplat::user::msgbox;
  Request request;
  request.text = text ? text : u"";
  request.caption = caption ? caption : u"Error";
  request.type = type;
  request.owner = owner;
  // A box owned by the desktop would disable the desktop while it is open, so it gets no owner.
  // The request keeps the handle as passed.
  HWND parent = owner == GetDesktopWindow() ? nullptr : owner;
  if (parent && !IsWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const auto t = BoxTemplate(request.caption, type);
  // The call returns when the box has closed, so the template and the request can be locals. A
  // negative result means the dialog could not be created, which MessageBoxW reports as 0.
  const INT_PTR result = DialogBoxIndirectParamW(
      nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), parent, BoxProc,
      reinterpret_cast<LPARAM>(&request));
  return result < 0 ? 0 : static_cast<int>(result);
}

int MessageBoxExW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, WORD) {
  return MessageBoxW(owner, text, caption, type);
}
