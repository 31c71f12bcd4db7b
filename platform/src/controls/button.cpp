// The "Button" class: push and default push buttons, check boxes (two and three states,
// automatic or not), radio buttons, group boxes, owner-drawn buttons, icon and bitmap faces.
#include "controls/common.h"
#include "controls/controls_internal.h"

#include <winplat/dialogs.h>

namespace winplat::controls {
namespace {

// One per window, attached in WM_NCCREATE and detached in WM_NCDESTROY. The font and the image
// belong to whoever set them; nothing here deletes them.
struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;   // held down by the mouse or the space bar
  bool focused = false;
  bool tracking = false;  // the mouse was pressed on it and holds the capture
  HFONT font = nullptr;
  HANDLE image = nullptr;
};

// The kind is a number in the low style bits, not a set of flags, so it has to be compared whole
// with ==.
UINT ButtonKind(HWND hwnd) { return Style(hwnd) & BS_TYPEMASK; }
bool IsCheck(UINT k) {
  return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE;
}
bool IsRadio(UINT k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }
bool IsPush(UINT k) { return k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON; }

// Unchecks the other auto radio buttons of the group: the siblings between the WS_GROUP items.
void UncheckGroup(HWND self) {
  HWND parent = GetParent(self);
  HWND first = self;
  // Walks back to the nearest item with WS_GROUP, the button itself included, or to the first
  // sibling when none has it.
  for (HWND c = self; c; c = GetWindow(c, GW_HWNDPREV)) {
    first = c;
    if (GetWindowLongW(c, GWL_STYLE) & WS_GROUP) break;
  }
  for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
    // The next WS_GROUP item opens another group. The first item is exempt because it normally
    // carries the style itself.
    if (c != first && (GetWindowLongW(c, GWL_STYLE) & WS_GROUP)) break;
    // The low style bits mean something else in other window classes, so the dialog code is asked
    // as well before a sibling is taken for a radio button.
    if (c != self && GetParent(c) == parent && ButtonKind(c) == BS_AUTORADIOBUTTON &&
        SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
      SendMessageW(c, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// A click as a user gives it: automatic states change first, then BN_CLICKED.
void Click(HWND hwnd, ButtonState* s) {
  // Kinds that are not automatic fall to the default: their check stays as it is and the parent
  // decides what to do on BN_CLICKED.
  switch (ButtonKind(hwnd)) {
    case BS_AUTOCHECKBOX:
      SendMessageW(hwnd, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE:
      // Steps from unchecked (0) to checked (1) to indeterminate (2) and back to 0.
      SendMessageW(hwnd, BM_SETCHECK, (s->check + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
      UncheckGroup(hwnd);
      break;
    default:
      break;
  }
  // Sent last, so a parent that asks for BM_GETCHECK here reads the new state. The callers return
  // straight afterwards without using s, which matters when the parent destroys the button in its
  // answer.
  Notify(hwnd, BN_CLICKED);
}

void SetPushed(HWND hwnd, ButtonState* s, bool pushed) {
  // Repeated mouse moves and key repeats end here without another repaint.
  if (s->pushed == pushed) return;
  s->pushed = pushed;
  InvalidateRect(hwnd, nullptr, FALSE);
}

void DrawImage(HDC dc, HWND hwnd, ButtonState* s, const RECT& r, DWORD style) {
  if (!s->image) return;
  if (style & BS_ICON) {
    // Icons are drawn at 32 by 32 whatever their own size; bitmaps below keep theirs.
    const int cx = 32, cy = 32;
    DrawIconEx(dc, (r.left + r.right - cx) / 2, (r.top + r.bottom - cy) / 2,
               static_cast<HICON>(s->image), cx, cy, 0, nullptr, DI_NORMAL);
    return;
  }
  BITMAP bm{};
  // A handle that is not a bitmap gives no size, and nothing is drawn.
  if (!GetObjectW(s->image, sizeof(bm), &bm)) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, s->image);
  BitBlt(dc, (r.left + r.right - bm.bmWidth) / 2, (r.top + r.bottom - bm.bmHeight) / 2,
         bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
  // The bitmap has to leave the memory DC before that is deleted: it can be selected into only one
  // DC at a time, and its owner may want to use or delete it.
  SelectObject(memory, old);
  DeleteDC(memory);
  (void)hwnd;
}

void PaintOwnerDrawn(HWND hwnd, HDC dc, ButtonState* s, const RECT& r) {
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = static_cast<UINT>(GetWindowLongPtrW(hwnd, GWLP_ID));
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = (s->pushed ? ODS_SELECTED : 0) | (s->focused ? ODS_FOCUS : 0) |
                   (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
  item.hwndItem = hwnd;
  item.hDC = dc;
  item.rcItem = r;
  // SendMessageW returns only when the parent has finished drawing, so the structure can live on
  // the stack.
  SendMessageW(GetParent(hwnd), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

// Takes one of four ways: the parent draws an owner-drawn button, then come push-like faces, then
// group boxes, and what is left is a check box or radio button. The first three return early.
void PaintButton(HWND hwnd, HDC dc, ButtonState* s) {
  RECT r;
  GetClientRect(hwnd, &r);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  const UINT kind = style & BS_TYPEMASK;
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  const std::u16string text = TextOf(hwnd);
  if (kind == BS_OWNERDRAW) {
    PaintOwnerDrawn(hwnd, dc, s, r);
    return;
  }
  // A check box or radio button with BS_PUSHLIKE takes this way too, so it never reaches the mark
  // drawing below.
  if (IsPush(kind) || (style & BS_PUSHLIKE)) {
    FillRect(dc, &r, ParentBrush(hwnd, dc, WM_CTLCOLORBTN));
    Fill(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, GetSysColor(COLOR_BTNFACE));
    RECT face = r;
    // The default button gives up one pixel all round for its dark frame, and the edge goes inside
    // it.
    if (kind == BS_DEFPUSHBUTTON) {
      Frame(dc, face, GetSysColor(COLOR_WINDOWFRAME));
      InflateRect(&face, -1, -1);
    }
    // A push-like check box stays down for as long as it is checked, not only while it is held.
    const bool down = s->pushed || ((style & BS_PUSHLIKE) && s->check == BST_CHECKED);
    if (down) Frame(dc, face, GetSysColor(COLOR_BTNSHADOW));
    else Edge3D(dc, face, false);
    RECT content = face;
    InflateRect(&content, -3, -3);
    // The face moves one pixel right and down with the button, which makes it look pressed.
    if (down) OffsetRect(&content, 1, 1);
    if (style & (BS_ICON | BS_BITMAP)) DrawImage(dc, hwnd, s, content, style);
    else Text(dc, s->font, text, content, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled);
    if (s->focused) FocusFrame(dc, content);
    return;
  }
  // Must come before GetTextColor is read below, because the parent's answer may change the text
  // colour of the DC.
  HBRUSH background = ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &r, background);
  if (kind == BS_GROUPBOX) {
    TEXTMETRICW tm{};
    // The font has to be selected for the measuring calls, which work on the DC's current font.
    HGDIOBJ old = SelectObject(dc, FontOr(s->font));
    GetTextMetricsW(dc, &tm);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    // The top line of the frame runs through the middle of the caption's row: a text height of 16
    // puts it 8 pixels down.
    const int mid = tm.tmHeight / 2;
    const RECT box{r.left, r.top + mid, r.right, r.bottom};
    Frame(dc, box, GetSysColor(COLOR_BTNSHADOW));
    // The light frame sits one pixel off the dark one drawn after it, which gives the etched look.
    Frame(dc, {box.left + 1, box.top + 1, box.right, box.bottom},
          GetSysColor(COLOR_BTNHIGHLIGHT));
    Frame(dc, {box.left, box.top, box.right - 1, box.bottom - 1},
          GetSysColor(COLOR_BTNSHADOW));
    if (!text.empty()) {
      const RECT label{r.left + 8, r.top, r.left + 8 + size.cx + 4, r.top + tm.tmHeight};
      // Clears the piece of frame behind the caption, with two pixels to spare at each side.
      // Without it the line would run through the text.
      FillRect(dc, &label, background);
      // The caption in the text colour the parent's WM_CTLCOLORSTATIC answer set; the
      // frame keeps the system's.
      Text(dc, s->font, text, {label.left + 2, label.top, label.right, label.bottom},
           DT_LEFT | DT_SINGLELINE, enabled, GetTextColor(dc));
    }
    return;
  }
  // Check boxes and radio buttons: a 13-pixel mark, its label beside it.
  const int mark = 13;
  const bool leftText = (style & BS_LEFTTEXT) != 0;
  // Centres the mark in the height: 20 pixels leave 7 over, so it starts at 3.
  const int top = (r.top + r.bottom - mark) / 2;
  const RECT box = leftText ? RECT{r.right - mark, top, r.right, top + mark}
                            : RECT{r.left, top, r.left + mark, top + mark};
  // The parent's text colour draws the mark and the label; the focus frame keeps the system's.
  const COLORREF textColour = GetTextColor(dc);
  const COLORREF ink = enabled ? textColour : GetSysColor(COLOR_GRAYTEXT);
  if (IsRadio(kind)) {
    HBRUSH white = CreateSolidBrush(s->pushed ? GetSysColor(COLOR_BTNFACE)
                                              : GetSysColor(COLOR_WINDOW));
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    // The old brush and pen are kept to be put back, since a GDI object should not be deleted
    // while a DC still has it selected.
    HGDIOBJ oldBrush = SelectObject(dc, white);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    if (s->check == BST_CHECKED) {
      HBRUSH dot = CreateSolidBrush(ink);
      HPEN dotPen = CreatePen(PS_SOLID, 1, ink);
      SelectObject(dc, dot);
      SelectObject(dc, dotPen);
      // Four pixels off each side of the 13-pixel mark leave a dot five pixels wide.
      Ellipse(dc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
      // Swaps the dot's brush and pen out so that they can be deleted while drawing goes on with
      // the same DC.
      SelectObject(dc, white);
      SelectObject(dc, pen);
      DeleteObject(dot);
      DeleteObject(dotPen);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(white);
    DeleteObject(pen);
  } else {
    Fill(dc, box, s->pushed || s->check == BST_INDETERMINATE ? GetSysColor(COLOR_BTNFACE)
                                                               : GetSysColor(COLOR_WINDOW));
    Edge3D(dc, box, true);
    if (s->check != BST_UNCHECKED) {
      // A tick of three-pixel strokes: down from (3,5) to (5,7), then up to (9,3).
      const COLORREF tick = s->check == BST_INDETERMINATE ? GetSysColor(COLOR_BTNSHADOW) : ink;
      for (int i = 0; i < 7; ++i) {
        const int x = box.left + 3 + i;
        const int y = box.top + (i < 3 ? 5 + i : 9 - i);
        Fill(dc, {x, y, x + 1, y + 3}, tick);
      }
    }
  }
  RECT label = r;
  if (leftText) label.right = box.left - 4;
  else label.left = box.right + 4;
  UINT format = DT_SINGLELINE | DT_VCENTER;
  // BS_CENTER is BS_LEFT and BS_RIGHT together, so both bits are compared, and this test comes
  // before the one for BS_RIGHT alone.
  if ((style & BS_CENTER) == BS_CENTER) format |= DT_CENTER;
  else if (style & BS_RIGHT) format |= DT_RIGHT;
  if (style & BS_MULTILINE) {
    // Word-wrapped lines, the block centred in the height.
    format = (format & ~(DT_SINGLELINE | DT_VCENTER)) | DT_WORDBREAK;
    // DT_VCENTER works for single lines only, so the wrapped height is measured first with
    // DT_CALCRECT. In a label 40 high a block of 26 moves down by 7; a block taller than the label
    // starts at its top.
    RECT block = label;
    HGDIOBJ old = SelectObject(dc, FontOr(s->font));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &block, format | DT_CALCRECT);
    SelectObject(dc, old);
    const int height = block.bottom - block.top;
    if (height < label.bottom - label.top) {
      label.top += (label.bottom - label.top - height) / 2;
      label.bottom = label.top + height;
    }
  }
  Text(dc, s->font, text, label, format, enabled, textColour);
  if (s->focused && !text.empty()) {
    HGDIOBJ old = SelectObject(dc, FontOr(s->font));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    const int h = size.cy + 2;
    // The frame goes round the text, not the whole label, and stops at the label's right edge when
    // the text is longer.
    const RECT focus{label.left - 1, (r.top + r.bottom - h) / 2,
                     std::min<LONG>(label.right, label.left + size.cx + 2),
                     (r.top + r.bottom + h) / 2};
    FocusFrame(dc, focus);
  }
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ButtonState* s = StateOf<ButtonState>(hwnd);
  // Messages can arrive before WM_NCCREATE and after WM_NCDESTROY, when no state is attached; they
  // get the default handling.
  if (!s && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (s) {
    // Sees each message before the switch. When it returns a value the message is done and the
    // cases below are skipped.
    if (auto done = FontedMessage(hwnd, message, wParam, lParam, s->font,
                                  [&](HDC dc) { PaintButton(hwnd, dc, s); }))
      return *done;
  }
  switch (message) {
    case WM_NCCREATE:
      Attach(hwnd, new ButtonState());
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
      Detach<ButtonState>(hwnd);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    // The dialog manager goes by these codes to move the default button and to treat radio groups;
    // UncheckGroup relies on the radio code as well.
    case WM_GETDLGCODE: {
      const UINT kind = ButtonKind(hwnd);
      if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (kind == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    }
    case WM_NCHITTEST:
      // Lets the mouse through to the controls that lie inside the group box.
      if (ButtonKind(hwnd) == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SETTEXT:
    case WM_ENABLE: {
      // The default handling stores the new text or state first, so the repaint shows it.
      const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click.
    // Treating it as a press keeps fast clicking from losing every other click.
    case WM_LBUTTONDBLCLK:
      if (ButtonKind(hwnd) == BS_GROUPBOX) return 0;
      SetFocus(hwnd);
      // The capture keeps moves and the release coming here when the pointer leaves the button.
      SetCapture(hwnd);
      s->tracking = true;
      SetPushed(hwnd, s, true);
      return 0;
    case WM_MOUSEMOVE:
      if (s->tracking) {
        RECT r;
        GetClientRect(hwnd, &r);
        // The button comes up when the pointer is dragged off it and goes down again on return, so
        // a release outside is no click.
        SetPushed(hwnd, s, PtInRect(&r, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->tracking) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back here; that handler
        // would otherwise treat the release as a lost capture.
        s->tracking = false;
        const bool click = s->pushed;
        SetPushed(hwnd, s, false);
        ReleaseCapture();
        if (click) Click(hwnd, s);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Something else took the capture in mid-press: the press is dropped without a click.
      if (s->tracking) {
        s->tracking = false;
        SetPushed(hwnd, s, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && ButtonKind(hwnd) != BS_GROUPBOX) SetPushed(hwnd, s, true);
      return 0;
    case WM_KEYUP:
      // A release counts only if the button was pushed, so a space bar pressed while another
      // window had the focus does not click.
      if (wParam == VK_SPACE && s->pushed) {
        SetPushed(hwnd, s, false);
        Click(hwnd, s);
      }
      return 0;
    case WM_CHAR:
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      if (GetWindowLongW(hwnd, GWL_STYLE) & BS_NOTIFY) Notify(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      // A space bar held while the focus leaves is forgotten, since its release goes elsewhere. A
      // mouse press is left to the capture handling.
      if (s->pushed && !s->tracking) s->pushed = false;
      InvalidateRect(hwnd, nullptr, FALSE);
      if (GetWindowLongW(hwnd, GWL_STYLE) & BS_NOTIFY) Notify(hwnd, BN_KILLFOCUS);
      return 0;
    case BM_GETCHECK:
      return IsCheck(ButtonKind(hwnd)) || IsRadio(ButtonKind(hwnd)) ? s->check : BST_UNCHECKED;
    case BM_SETCHECK: {
      const UINT kind = ButtonKind(hwnd);
      UINT check = static_cast<UINT>(wParam);
      // Kinds with two states take the indeterminate value as checked.
      if (check == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE)
        check = BST_CHECKED;
      if (!IsCheck(kind) && !IsRadio(kind)) return 0;
      if (check != s->check) {
        s->check = check;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      // A checked radio button becomes the tab stop of its group, as Windows keeps it.
      if (IsRadio(kind) && GetParent(hwnd)) {
        LONG style = GetWindowLongW(hwnd, GWL_STYLE);
        const LONG want = check == BST_CHECKED ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
        // Only automatic radio buttons have the style written; a plain BS_RADIOBUTTON keeps the
        // tab stop it has.
        if (want != style && kind == BS_AUTORADIOBUTTON) SetWindowLongW(hwnd, GWL_STYLE, want);
      }
      return 0;
    }
    case BM_GETSTATE:
      return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      // Changes the look only: no click and no notification follow.
      SetPushed(hwnd, s, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
      // The button styles are the low 16 bits. The upper half, with WS_VISIBLE, WS_CHILD and the
      // like, is kept.
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((style & ~0xFFFFL) | (wParam & 0xFFFF)));
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK:
      if (IsWindowEnabled(hwnd)) Click(hwnd, s);
      return 0;
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(s->image);
    case BM_SETIMAGE: {
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      // The previous image goes back to the caller, who can then delete it.
      return reinterpret_cast<LRESULT>(old);
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterButton() {
  RegisterControlClass(WC_BUTTONW, ButtonProc, CS_DBLCLKS | CS_PARENTDC,
                       LoadCursorW(nullptr, IDC_ARROW), -1);
}

}  // namespace winplat::controls
