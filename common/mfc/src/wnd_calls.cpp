// CWnd's window calls that need more than one Win32 call, and data exchange.
#include <afxwin.h>

#include <vector>

// Completes CWnd with calls that convert between Win32 handles and class library objects or need
// some work around a system call. Text is read by asking for the length, allocating one more for
// the null and keeping the count actually copied, which may be smaller than announced. Controls,
// fonts and device contexts come back through FromHandle, so a returned pointer may be a temporary
// object. The style setters share one helper that writes only real changes.
void CWnd::GetWindowText(CString& text) const {
  const int length = ::GetWindowTextLengthW(m_hWnd);
  std::vector<WCHAR> buffer(static_cast<size_t>(length) + 1);
  const int n = ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
  text = CString(buffer.data(), n);
}

int CWnd::GetDlgItemText(int id, CString& text) const {
  HWND item = ::GetDlgItem(m_hWnd, id);
  if (!item) {
    // A missing control empties the text, so the caller does not see an old value.
    text.Empty();
    return 0;
  }
  FromHandle(item)->GetWindowText(text);
  return text.GetLength();
}

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }

CWnd* CWnd::GetTopLevelParent() const {
  return m_hWnd ? FromHandle(::GetAncestor(m_hWnd, GA_ROOT)) : nullptr;
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
  ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr),
                 redraw);
}

CFont* CWnd::GetFont() const {
  return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL,
                                                reinterpret_cast<LPARAM>(icon)));
}

namespace {

BOOL Modify(HWND hwnd, int index, DWORD remove, DWORD add, UINT flags) {
  const auto style = static_cast<DWORD>(::GetWindowLongW(hwnd, index));
  // Bits are removed before others are added, so a bit named in both ends up set: style 5 with
  // remove 1 and add 2 gives 6.
  const DWORD changed = (style & ~remove) | add;
  // An unchanged style returns FALSE and skips SetWindowPos as well, even when flags are given.
  if (changed == style) return FALSE;
  ::SetWindowLongW(hwnd, index, static_cast<LONG>(changed));
  // The fixed flags make the zero position and size ignored, so only the caller's flags, such as
  // SWP_FRAMECHANGED, take effect.
  if (flags)
    ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

}  // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  return Modify(m_hWnd, GWL_STYLE, remove, add, flags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
  return Modify(m_hWnd, GWL_EXSTYLE, remove, add, flags);
}

int CWnd::MessageBox(LPCWSTR text, LPCWSTR caption, UINT type) {
  return ::MessageBoxW(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}

// The rectangle is converted in place as two points, its top left and bottom right corners.
void CWnd::ClientToScreen(LPRECT rect) const {
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::ScreenToClient(LPRECT rect) const {
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2);
}

// Each successful call needs a matching ReleaseDC on the same window.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }

int CWnd::ReleaseDC(CDC* dc) {
  if (!dc) return 0;
  // Detaching first takes the handle out of the object, so the object no longer refers to a
  // context that has been given back.
  HDC hdc = dc->Detach();
  return ::ReleaseDC(m_hWnd, hdc);
}

void CWnd::DoDataExchange(CDataExchange* /*dx*/) {}
