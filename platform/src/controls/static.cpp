// The "Static" class: text (left, centred, right, without prefix), icons and bitmaps (from
// the template's resource id or STM_SETIMAGE/STM_SETICON), owner-drawn, rectangles, frames
// and etched lines; SS_NOTIFY clicks.
#include "controls/common.h"
#include "controls/controls_internal.h"

#include <winplat/resources.h>

namespace winplat::controls {
namespace {

// Paints a label, picture, rectangle or line according to the type bits of its window style, and
// repaints when its text, image or enabled state changes. StaticProc attaches a StaticState in
// WM_NCCREATE, before which other messages get default handling; from then on FontedMessage sees
// each message first and calls PaintStatic for drawing. An image named at creation is loaded in
// WM_NCCREATE, but the window takes its size later, in WM_CREATE, through the same SetImage that
// the STM_ messages use.
struct StaticState {
  HFONT font = nullptr;
  // imageType tells how to read this handle, as an icon or a bitmap, so the two are set together.
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
};

void PaintImage(HDC dc, StaticState* s, const RECT& r, DWORD style) {
  if (!s->image) return;
  if (s->imageType == IMAGE_ICON) {
    // An icon is stretched over the control unless SS_REALSIZEIMAGE asks for 32 by 32.
    const int cx = (style & SS_REALSIZEIMAGE) ? 32 : r.right - r.left;
    const int cy = (style & SS_REALSIZEIMAGE) ? 32 : r.bottom - r.top;
    DrawIconEx(dc, r.left, r.top, static_cast<HICON>(s->image), cx, cy, 0, nullptr, DI_NORMAL);
    return;
  }
  BITMAP bm{};
  // A handle that does not describe a bitmap draws nothing.
  if (!GetObjectW(s->image, sizeof(bm), &bm)) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, s->image);
  int x = r.left, y = r.top;
  if (style & SS_CENTERIMAGE) {
    // A bitmap larger than the control is cut evenly on both sides: 140 pixels in a width of 100
    // start at -20.
    x = (r.left + r.right - bm.bmWidth) / 2;
    y = (r.top + r.bottom - bm.bmHeight) / 2;
  }
  BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
  // The image is taken out of the memory DC before that DC is deleted, so that it is free to be
  // selected again at the next paint.
  SelectObject(memory, old);
  DeleteDC(memory);
}

void PaintStatic(HWND hwnd, HDC dc, StaticState* s) {
  RECT r;
  GetClientRect(hwnd, &r);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  // The type is a number held in the low style bits, not a set of flags, so it is compared as a
  // whole. The cases of the switch that draw return at once: they skip the parent's background
  // brush and the sunken edge below.
  const UINT kind = style & SS_TYPEMASK;
  switch (kind) {
    case SS_OWNERDRAW: {
      DRAWITEMSTRUCT item{};
      item.CtlType = ODT_STATIC;
      item.CtlID = static_cast<UINT>(GetWindowLongPtrW(hwnd, GWLP_ID));
      item.itemAction = ODA_DRAWENTIRE;
      item.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
      item.hwndItem = hwnd;
      item.hDC = dc;
      item.rcItem = r;
      // The parent must draw during this call, since item lives on this stack frame.
      SendMessageW(GetParent(hwnd), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
      return;
    }
    case SS_BLACKRECT: Fill(dc, r, GetSysColor(COLOR_3DDKSHADOW)); return;
    case SS_GRAYRECT: Fill(dc, r, GetSysColor(COLOR_BTNSHADOW)); return;
    case SS_WHITERECT: Fill(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT)); return;
    case SS_BLACKFRAME: Frame(dc, r, GetSysColor(COLOR_3DDKSHADOW)); return;
    case SS_GRAYFRAME: Frame(dc, r, GetSysColor(COLOR_BTNSHADOW)); return;
    case SS_WHITEFRAME: Frame(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT)); return;
    case SS_ETCHEDHORZ:
      Fill(dc, {r.left, r.top, r.right, r.top + 1}, GetSysColor(COLOR_BTNSHADOW));
      Fill(dc, {r.left, r.top + 1, r.right, r.top + 2}, GetSysColor(COLOR_BTNHIGHLIGHT));
      return;
    case SS_ETCHEDVERT:
      Fill(dc, {r.left, r.top, r.left + 1, r.bottom}, GetSysColor(COLOR_BTNSHADOW));
      Fill(dc, {r.left + 1, r.top, r.left + 2, r.bottom}, GetSysColor(COLOR_BTNHIGHLIGHT));
      return;
    case SS_ETCHEDFRAME:
      Frame(dc, r, GetSysColor(COLOR_BTNSHADOW));
      Frame(dc, {r.left + 1, r.top + 1, r.right, r.bottom}, GetSysColor(COLOR_BTNHIGHLIGHT));
      return;
    default:
      break;
  }
  // The brush is asked for before the text is drawn because the parent may set the DC's text
  // colour while answering.
  FillRect(dc, &r, ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC));
  if (kind == SS_ICON || kind == SS_BITMAP) {
    PaintImage(dc, s, r, style);
  } else {
    UINT format = DT_WORDBREAK | DT_EXPANDTABS;
    if (kind == SS_CENTER) format |= DT_CENTER;
    else if (kind == SS_RIGHT) format |= DT_RIGHT;
    else if (kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP) format = DT_SINGLELINE;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    // DT_VCENTER works with DT_SINGLELINE alone, so word breaking has to go. Centred text with
    // SS_CENTERIMAGE ends up with DT_CENTER, DT_EXPANDTABS, DT_SINGLELINE and DT_VCENTER.
    if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    if (style & SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS;
    // The parent's WM_CTLCOLORSTATIC answer set the DC's text colour: keep it.
    Text(dc, s->font, TextOf(hwnd), r, format, IsWindowEnabled(hwnd) != FALSE,
         GetTextColor(dc));
  }
  if (style & SS_SUNKEN) Edge3D(dc, r, true);
}

// Replaces the handle without deleting the old one. A null image skips the resizing and leaves the
// control empty after the repaint.
void SetImage(HWND hwnd, StaticState* s, HANDLE image, UINT type) {
  s->image = image;
  s->imageType = type;
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  if (image && !(style & SS_REALSIZECONTROL) && !(style & SS_CENTERIMAGE)) {
    // The control takes the image's size, as Windows sizes it.
    int cx = 32, cy = 32;
    // Icons, and bitmaps that GetObjectW cannot read, keep the 32 by 32 set above.
    BITMAP bm{};
    if (type == IMAGE_BITMAP && GetObjectW(image, sizeof(bm), &bm)) {
      cx = bm.bmWidth;
      cy = bm.bmHeight;
    }
    SetWindowPos(hwnd, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  StaticState* s = StateOf<StaticState>(hwnd);
  // Messages can arrive before WM_NCCREATE or after WM_NCDESTROY, when there is no state to work
  // on.
  if (!s && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (s) {
    if (auto done = FontedMessage(hwnd, message, wParam, lParam, s->font,
                                  [&](HDC dc) { PaintStatic(hwnd, dc, s); }))
      return *done;
  }
  switch (message) {
    case WM_NCCREATE: {
      Attach(hwnd, new StaticState());
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      const UINT kind = static_cast<UINT>(cs->style) & SS_TYPEMASK;
      if ((kind == SS_ICON || kind == SS_BITMAP) && cs->lpszName) {
        // The template names the image: an ordinal "\xFFFF id" or a resource name.
        LPCWSTR name = cs->lpszName[0] == 0xFFFF ? MAKEINTRESOURCEW(cs->lpszName[1]) : cs->lpszName;
        // The ordinal test must come first: an ordinal is a small number in a pointer's place, and
        // reading name[0] from it would fault.
        if (IS_INTRESOURCE(name) || name[0]) {
          HANDLE image = kind == SS_ICON
                             ? static_cast<HANDLE>(LoadIconW(cs->hInstance, name))
                             : static_cast<HANDLE>(LoadBitmapW(cs->hInstance, name));
          // s was read before Attach and is still null here, so the state is looked up again.
          StateOf<StaticState>(hwnd)->image = image;
          StateOf<StaticState>(hwnd)->imageType = kind == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP;
        }
        // cs is read-only, so the changed name goes into a copy that has to last just for this
        // call.
        CREATESTRUCTW copy = *cs;
        copy.lpszName = u"";
        return DefWindowProcW(hwnd, message, wParam, reinterpret_cast<LPARAM>(&copy));
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_CREATE:
      if (s->image) SetImage(hwnd, s, s->image, s->imageType);
      return 0;
    case WM_NCDESTROY:
      // s is not used after this point.
      Detach<StaticState>(hwnd);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      // Without SS_NOTIFY the mouse passes through to the window beneath, so a label does not
      // swallow clicks meant for its parent.
      return (GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
      if (GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY) Notify(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY) Notify(hwnd, STN_DBLCLK);
      return 0;
    case WM_SETTEXT:
    case WM_ENABLE: {
      // The default handling runs first so that the repaint shows the new text or state.
      const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case STM_GETIMAGE:
      return reinterpret_cast<LRESULT>(s->image);
    case STM_GETICON:
      return s->imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(s->image) : 0;
    // The sender gets the previous handle back and can dispose of it if it is its own. wParam
    // carries the image type here, whereas STM_SETICON carries the handle in wParam and implies
    // the type.
    case STM_SETIMAGE: {
      HANDLE old = s->image;
      SetImage(hwnd, s, reinterpret_cast<HANDLE>(lParam), static_cast<UINT>(wParam));
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_SETICON: {
      HANDLE old = s->image;
      SetImage(hwnd, s, reinterpret_cast<HANDLE>(wParam), IMAGE_ICON);
      return reinterpret_cast<LRESULT>(old);
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterStatic() {
  RegisterControlClass(WC_STATICW, StaticProc, CS_DBLCLKS | CS_PARENTDC,
                       LoadCursorW(nullptr, IDC_ARROW), -1);
}

}  // namespace winplat::controls
