// Popup menus: the menu objects, TrackPopupMenu's window and modal loop, the window menu.
#include "user/geometry.h"
#include "user/user_state.h"

#include <winplat/errors.h>
#include <winplat/gdi.h>
#include <winplat/gdi_icons.h>
#include <winplat/gdi_text.h>

#include <algorithm>

namespace winplat::user {
namespace {

// Row heights in pixels. MeasureMenu adds them up for the window size and Layout for the row
// positions, so both must go on using the same two values.
constexpr int kItemHeight = 22;
constexpr int kSeparatorHeight = 9;

struct MenuItem {
  UINT flags = 0;
  UINT_PTR id = 0;
  std::u16string text;
};

struct Menu {
  std::vector<MenuItem> items;
  bool system = false;
  UINT defaultItem = static_cast<UINT>(-1);
};

// The open popup menu (one per process, as TrackPopupMenu allows).
struct Tracking {
  // Shares ownership of the menu, so a DestroyMenu call during the loop removes the table entry
  // but leaves the items on screen intact.
  std::shared_ptr<Menu> menu;
  // Stays null until CreateWindowExW has returned. TrackingOf compares handles with it, so
  // messages sent during creation fall through to DefWindowProcW.
  HWND window = nullptr;
  // Index of the highlighted row, or -1 for none. Mouse moves and arrow keys both set it, and it
  // may rest on a row that cannot be chosen.
  int hover = -1;
  bool done = false;
  // The id passed to Finish. Zero stands for "dismissed", so an item whose id is 0 closes the menu
  // without sending a command.
  UINT_PTR chosen = 0;
};

// Guarded by the user lock.
struct Menus {
  std::unordered_map<HMENU, std::shared_ptr<Menu>> table;
  uintptr_t next = 0x4010;
  // Points at a local variable of TrackPopupMenu, which sets it before creating the window and
  // clears it before the variable goes out of scope. Non-null also means that a second menu is
  // refused.
  Tracking* open = nullptr;
};

// The Locked parameter makes the caller prove that it holds the user lock. Don't keep the returned
// reference after releasing it.
Menus& TheMenus(const Locked&) {
  static auto* menus = new Menus;  // outlives every static destructor
  return *menus;
}

// Returns a shared pointer rather than a reference, so the menu outlives its table entry for as
// long as the caller needs it. An unknown handle gives null and sets the last error.
std::shared_ptr<Menu> MenuOf(const Locked& locked, HMENU handle) {
  auto& table = TheMenus(locked).table;
  auto it = table.find(handle);
  if (it == table.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return it->second;
}

HMENU NewMenu(bool system) {
  Locked locked;
  auto& menus = TheMenus(locked);
  auto handle = reinterpret_cast<HMENU>(menus.next);
  // Handles count up from 0x4010 in steps of 4 (0x4010, 0x4014, ...) and are not recycled by
  // DestroyMenu, so a stale handle fails the lookup instead of reaching a newer menu.
  menus.next += 4;
  auto menu = std::make_shared<Menu>();
  menu->system = system;
  menus.table.emplace(handle, std::move(menu));
  return handle;
}

// Turns a position or a command id into an index, -1 when there is no match. The search by id
// takes the first match and passes over separators, which often carry id 0 and would otherwise
// hide a real item with that id.
int FindItem(const Menu& menu, UINT item, UINT flags) {
  if (flags & MF_BYPOSITION) return item < menu.items.size() ? static_cast<int>(item) : -1;
  for (size_t i = 0; i < menu.items.size(); ++i)
    if (menu.items[i].id == item && !(menu.items[i].flags & MF_SEPARATOR)) return static_cast<int>(i);
  return -1;
}

// Item rectangles in the menu window's client coordinates.
std::vector<RECT> Layout(const Menu& menu, int width) {
  std::vector<RECT> rects;
  // Rows start 2 pixels down and follow each other without gaps. An item, a separator and an item
  // give 2..24, 24..33 and 33..55. Separators get a rectangle too, so an index here is also an
  // index into menu.items.
  int y = 2;
  for (const MenuItem& item : menu.items) {
    int h = (item.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    rects.push_back(RECT{2, y, width - 2, y + h});
    y += h;
  }
  return rects;
}

SIZE MeasureMenu(const Menu& menu) {
  // The height starts at 4 for 2 pixels above and below the rows: two items and a separator come
  // to 4 + 22 + 9 + 22 = 57. The width doesn't go below 80, even for an empty menu.
  int width = 80, height = 4;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = dc ? SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT)) : nullptr;
  for (const MenuItem& item : menu.items) {
    height += (item.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    // An estimate of 7 pixels per character, which stands when there is no DC to measure with.
    SIZE size{static_cast<LONG>(item.text.size() * 7), 14};
    if (dc) GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &size);
    // The 56 covers the 28-pixel column for the check mark, the 8 pixels on the right and the
    // 2-pixel edges that Layout leaves, with 16 to spare.
    width = std::max<int>(width, size.cx + 56);
  }
  if (old) SelectObject(dc, old);
  if (dc) ReleaseDC(nullptr, dc);
  return SIZE{width, height};
}

// Gives the tracking state if hwnd is the open popup, otherwise null. The pointer is used after
// the lock is released, which relies on the menu window's messages running inside TrackPopupMenu's
// call, while its local is alive.
Tracking* TrackingOf(HWND hwnd) {
  Locked locked;
  Tracking* t = TheMenus(locked).open;
  return t && t->window == hwnd ? t : nullptr;
}

// Hit test with the same Layout call that PaintMenu makes, so the row under the mouse is the row
// drawn there. The result may be a separator or a greyed item; callers ask Selectable before
// acting on it.
int ItemAt(const Tracking& t, HWND hwnd, POINT client) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  auto rects = Layout(*t.menu, rc.right);
  for (size_t i = 0; i < rects.size(); ++i)
    if (Contains(rects[i], client)) return static_cast<int>(i);
  return -1;
}

// The common test for highlighting, clicking, Enter and the arrow keys. Items that open a submenu
// fail it as well, so they are drawn but cannot be chosen.
bool Selectable(const MenuItem& item) {
  return !(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_POPUP));
}

void PaintMenu(HWND hwnd, const Tracking& t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_MENU));
    auto rects = Layout(*t.menu, rc.right);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < rects.size(); ++i) {
      const MenuItem& item = t.menu->items[i];
      RECT r = rects[i];
      if (item.flags & MF_SEPARATOR) {
        // A line one pixel high through the middle of the row: a separator at 24..33 is drawn at
        // 28..29.
        RECT line{r.left + 4, (r.top + r.bottom) / 2, r.right - 4, (r.top + r.bottom) / 2 + 1};
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
        continue;
      }
      const bool hot = static_cast<int>(i) == t.hover && Selectable(item);
      if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_MENUHILIGHT));
      if (item.flags & MF_CHECKED) {
        // The check mark is a filled square of 8 by 8 pixels: 16 - 8 across, and the row height of
        // 22 less 7 above and below.
        RECT mark{r.left + 8, r.top + 7, r.left + 16, r.bottom - 7};
        FillRect(dc, &mark, GetSysColorBrush(COLOR_MENUTEXT));
      }
      SetTextColor(dc, GetSysColor((item.flags & (MF_GRAYED | MF_DISABLED)) ? COLOR_GRAYTEXT
                                   : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
      RECT text{r.left + 28, r.top, r.right - 8, r.bottom};
      DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS);
    }
    if (old) SelectObject(dc, old);
  }
  EndPaint(hwnd, &ps);
}

// Records the outcome and raises the flag that the modal loop polls. It doesn't close the window;
// TrackPopupMenu does that once the loop has ended.
void Finish(Tracking& t, UINT_PTR chosen) {
  t.chosen = chosen;
  t.done = true;
}

LRESULT CALLBACK MenuProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Tracking* t = TrackingOf(hwnd);
  if (!t) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      PaintMenu(hwnd, *t);
      return 0;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_MOUSEMOVE: {
      int item = ItemAt(*t, hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // Repaint only when the row changes, or each mouse move within a row would redraw the whole
      // menu.
      if (item != t->hover) {
        t->hover = item;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      RECT rc;
      GetClientRect(hwnd, &rc);
      // The popup holds the capture, so presses elsewhere arrive here with coordinates outside the
      // client area, negative ones included, and dismiss the menu. A press inside does nothing
      // yet, because the choice is made on release.
      if (!Contains(rc, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) Finish(*t, 0);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      int item = ItemAt(*t, hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // A release on a separator, a greyed row or no row leaves the menu open.
      if (item >= 0 && Selectable(t->menu->items[static_cast<size_t>(item)]))
        Finish(*t, t->menu->items[static_cast<size_t>(item)].id);
      return 0;
    }
    case WM_KEYDOWN: {
      const int count = static_cast<int>(t->menu->items.size());
      if (wParam == VK_ESCAPE) {
        Finish(*t, 0);
      } else if (wParam == VK_RETURN) {
        if (t->hover >= 0 && Selectable(t->menu->items[static_cast<size_t>(t->hover)]))
          Finish(*t, t->menu->items[static_cast<size_t>(t->hover)].id);
      } else if ((wParam == VK_DOWN || wParam == VK_UP) && count > 0) {
        // Going up is written as adding count - 1, which keeps the remainder from turning
        // negative. With 3 items, Up from row 0 gives (0 + 2) % 3 = 2.
        int step = wParam == VK_DOWN ? 1 : count - 1;
        // With no row highlighted, start one step before the wanted end: Down from count - 1 wraps
        // to row 0, Up from row 0 wraps to the last row.
        int item = t->hover < 0 ? (wParam == VK_DOWN ? count - 1 : 0) : t->hover;
        // At most one full round, so a menu with nothing to choose ends the loop too. In item,
        // separator, item, Down from row 0 passes 1 and stops at 2.
        for (int n = 0; n < count; ++n) {
          item = (item + step) % count;
          if (Selectable(t->menu->items[static_cast<size_t>(item)])) break;
        }
        t->hover = item;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing the capture to another window dismisses the menu, since clicks outside it would no
      // longer be seen.
      if (reinterpret_cast<HWND>(lParam) != hwnd) Finish(*t, 0);
      return 0;
    case WM_CANCELMODE:
      Finish(*t, 0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

const WCHAR kMenuClass[] = u"#32768";

void RegisterMenuClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_GLOBALCLASS | CS_SAVEBITS;
    wc.lpfnWndProc = MenuProc;
    wc.lpszClassName = kMenuClass;
    RegisterClassExW(&wc);
  });
}

}  // namespace

HWND OpenPopupMenuWindow() {
  Locked locked;
  Tracking* t = TheMenus(locked).open;
  return t ? t->window : nullptr;
}

// Picks an item of the open menu by simulated mouse input, so the choice takes the same path
// through MenuProc as a user's click. With text given, id is ignored. False means no open menu or
// no such item; true means the clicks were posted, not that the item was enabled.
bool ChoosePopupMenuItem(const WCHAR* text, UINT id) {
  POINT at{};
  {
    Locked locked;
    Tracking* t = TheMenus(locked).open;
    if (!t || !t->window) return false;
    auto window = FindWindowObject(locked, t->window);
    if (!window) return false;
    RECT client = ScreenClientRect(locked, *window);
    auto rects = Layout(*t->menu, client.right - client.left);
    int found = -1;
    for (size_t i = 0; i < t->menu->items.size(); ++i) {
      const MenuItem& item = t->menu->items[i];
      if (item.flags & MF_SEPARATOR) continue;
      if (text) {
        // Compare the label as the user reads it, without mnemonic marks and the shortcut after
        // the tab: "&Close\tAlt+F4" matches "Close".
        std::u16string plain;
        for (char16_t c : item.text) {
          if (c == u'\t') break;
          if (c != u'&') plain += c;
        }
        if (plain != text) continue;
      } else if (item.id != id) {
        continue;
      }
      found = static_cast<int>(i);
      break;
    }
    if (found < 0) return false;
    const RECT& r = rects[static_cast<size_t>(found)];
    // Aim at the middle of the row, converted from client to screen coordinates.
    at = POINT{client.left + (r.left + r.right) / 2, client.top + (r.top + r.bottom) / 2};
  }
  // The lock has been released by now, because the menu's thread needs it to handle these
  // messages. Waiting after the move and the press lets each be handled before the next is posted.
  DWORD thread = PostMouseInput(at, WM_MOUSEMOVE, 0);
  WaitThreadIdle(thread, 5000);
  PostMouseInput(at, WM_LBUTTONDOWN, MK_LBUTTON);
  WaitThreadIdle(thread, 5000);
  PostMouseInput(at, WM_LBUTTONUP, 0);
  return true;
}

}  // namespace winplat::user

using namespace winplat::user;

HMENU CreatePopupMenu() { return NewMenu(false); }
HMENU CreateMenu() { return NewMenu(false); }

BOOL DestroyMenu(HMENU menu) {
  Locked locked;
  if (!MenuOf(locked, menu)) return FALSE;
  TheMenus(locked).table.erase(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) {
  Locked locked;
  return TheMenus(locked).table.count(menu) ? TRUE : FALSE;
}

BOOL InsertMenuW(HMENU handle, UINT position, UINT flags, UINT_PTR id, LPCWSTR text) {
  Locked locked;
  auto menu = MenuOf(locked, handle);
  if (!menu) return FALSE;
  // MF_BYPOSITION says how to read the position argument and isn't a property of the item, so it
  // is not stored. Separators drop their text.
  MenuItem item{flags & ~static_cast<UINT>(MF_BYPOSITION), id,
                (flags & MF_SEPARATOR) || !text ? u"" : text};
  // Append unless a target is found. With 3 items, position 1 inserts before the second item,
  // while position 7 or an unknown id adds at the end.
  size_t at = menu->items.size();
  if (position != static_cast<UINT>(-1)) {
    int found = FindItem(*menu, position, flags);
    if (found >= 0) at = static_cast<size_t>(found);
  }
  menu->items.insert(menu->items.begin() + static_cast<ptrdiff_t>(at), std::move(item));
  return TRUE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text) {
  return InsertMenuW(menu, static_cast<UINT>(-1), flags & ~static_cast<UINT>(MF_BYPOSITION), id, text);
}

BOOL DeleteMenu(HMENU handle, UINT position, UINT flags) {
  Locked locked;
  auto menu = MenuOf(locked, handle);
  if (!menu) return FALSE;
  int found = FindItem(*menu, position, flags);
  if (found < 0) return FALSE;
  menu->items.erase(menu->items.begin() + found);
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return DeleteMenu(menu, position, flags); }

int GetMenuItemCount(HMENU handle) {
  Locked locked;
  auto menu = MenuOf(locked, handle);
  return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU handle, int position) {
  Locked locked;
  auto menu = MenuOf(locked, handle);
  if (!menu || position < 0 || static_cast<size_t>(position) >= menu->items.size())
    return static_cast<UINT>(-1);
  return static_cast<UINT>(menu->items[static_cast<size_t>(position)].id);
}

int GetMenuStringW(HMENU handle, UINT item, LPWSTR text, int maxCount, UINT flags) {
  Locked locked;
  auto menu = MenuOf(locked, handle);
  if (!menu) return 0;
  int found = FindItem(*menu, item, flags);
  if (found < 0) return 0;
  // The raw label, with its ampersand and shortcut text. Without a usable buffer the full length
  // is returned; otherwise the copy is cut to leave room for the terminator, so "&Close" with
  // maxCount 4 gives "&Cl" and returns 3.
  const std::u16string& s = menu->items[static_cast<size_t>(found)].text;
  if (!text || maxCount <= 0) return static_cast<int>(s.size());
  int count = std::min<int>(static_cast<int>(s.size()), maxCount - 1);
  std::copy_n(s.begin(), count, text);
  text[count] = 0;
  return count;
}

DWORD CheckMenuItem(HMENU handle, UINT item, UINT check) {
  Locked locked;
  auto menu = MenuOf(locked, handle);
  if (!menu) return static_cast<DWORD>(-1);
  // The check argument carries both the new state and MF_BYPOSITION, so it doubles as the lookup
  // flags.
  int found = FindItem(*menu, item, check);
  if (found < 0) return static_cast<DWORD>(-1);
  UINT& flags = menu->items[static_cast<size_t>(found)].flags;
  DWORD old = flags & MF_CHECKED;
  flags = (flags & ~static_cast<UINT>(MF_CHECKED)) | (check & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU handle, UINT item, UINT enable) {
  Locked locked;
  auto menu = MenuOf(locked, handle);
  if (!menu) return -1;
  int found = FindItem(*menu, item, enable);
  if (found < 0) return -1;
  UINT& flags = menu->items[static_cast<size_t>(found)].flags;
  BOOL old = static_cast<BOOL>(flags & (MF_GRAYED | MF_DISABLED));
  // Both disabling bits are replaced together, so enabling an item clears whichever of them was
  // set. The return value is the old pair, or -1 when the menu or item is not found.
  flags = (flags & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

BOOL SetMenuDefaultItem(HMENU handle, UINT item, UINT byPosition) {
  Locked locked;
  auto menu = MenuOf(locked, handle);
  if (!menu) return FALSE;
  int found = FindItem(*menu, item, byPosition ? MF_BYPOSITION : 0);
  menu->defaultItem = found < 0 ? static_cast<UINT>(-1) : static_cast<UINT>(found);
  return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  DWORD style;
  HMENU existing;
  {
    Locked locked;
    auto window = LiveWindow(locked, hwnd);
    if (!window) return nullptr;
    style = window->style;
    existing = window->systemMenu;
  }
  if (existing && !revert) return existing;
  if (revert) return nullptr;
  // Built on first request and then kept on the window. With both boxes the menu has five rows,
  // with only a minimize box four, and with neither just Close.
  HMENU menu = NewMenu(true);
  if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) {
    AppendMenuW(menu, MF_STRING, SC_RESTORE, u"&Restore");
    AppendMenuW(menu, MF_STRING, SC_MINIMIZE, u"Mi&nimize");
    if (style & WS_MAXIMIZEBOX) AppendMenuW(menu, MF_STRING, SC_MAXIMIZE, u"Ma&ximize");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  }
  AppendMenuW(menu, MF_STRING, SC_CLOSE, u"&Close\tAlt+F4");
  Locked locked;
  // The lock was released while the menu was filled, so the window has to be looked up again
  // before the handle is stored on it.
  auto window = LiveWindow(locked, hwnd);
  if (!window) return nullptr;
  window->systemMenu = menu;
  return menu;
}

BOOL TrackPopupMenu(HMENU handle, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
  std::shared_ptr<Menu> menu;
  {
    Locked locked;
    menu = MenuOf(locked, handle);
    if (!menu) return FALSE;
    auto owner = LiveWindow(locked, hwnd);
    if (!owner) return FALSE;
    if (TheMenus(locked).open) return FALSE;
  }
  RegisterMenuClass();
  if (!(flags & TPM_NONOTIFY)) {
    // Sent without the lock, since the owner's procedure may call back into the menu functions.
    // The owner can fill in or change the menu here, so measuring has to come afterwards.
    SendMessageW(hwnd, WM_ENTERMENULOOP, TRUE, 0);
    SendMessageW(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(handle), 0);
  }
  SIZE size = MeasureMenu(*menu);
  if (flags & TPM_CENTERALIGN) x -= size.cx / 2;
  else if (flags & TPM_RIGHTALIGN) x -= size.cx;
  if (flags & TPM_VCENTERALIGN) y -= size.cy / 2;
  else if (flags & TPM_BOTTOMALIGN) y -= size.cy;
  // Shift the menu so that it fits on the screen: 200 pixels wide at x = 1000 on a 1024-pixel
  // screen moves to 824. The inner max keeps the upper bound from dropping below 0 for a menu
  // larger than the screen, which std::clamp doesn't allow.
  x = std::clamp<int>(x, 0, std::max<int>(0, GetSystemMetrics(SM_CXSCREEN) - size.cx));
  y = std::clamp<int>(y, 0, std::max<int>(0, GetSystemMetrics(SM_CYSCREEN) - size.cy));
  Tracking tracking;
  tracking.menu = menu;
  {
    Locked locked;
    TheMenus(locked).open = &tracking;
  }
  HWND popup = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kMenuClass, u"",
                               WS_POPUP | WS_BORDER, x, y, size.cx, size.cy, hwnd, nullptr,
                               nullptr, nullptr);
  {
    Locked locked;
    tracking.window = popup;
  }
  if (popup) {
    ShowWindow(popup, SW_SHOWNA);
    SetCapture(popup);
    RunModalLoop(popup, [&] { return tracking.done; }, [&](MSG& msg) {
      // The popup is shown without being activated, so key messages come in for another window.
      // Key presses are passed to MenuProc by hand.
      if (msg.message == WM_KEYDOWN || msg.message == WM_CHAR || msg.message == WM_KEYUP) {
        if (msg.message == WM_KEYDOWN) SendMessageW(popup, WM_KEYDOWN, msg.wParam, msg.lParam);
        return true;
      }
      return false;
    });
  }
  {
    Locked locked;
    // Clear this before giving up the capture. Otherwise the WM_CAPTURECHANGED that follows would
    // reach Finish with 0 and wipe out the chosen id, which is read further down.
    TheMenus(locked).open = nullptr;
  }
  if (popup) {
    if (GetCapture() == popup) ReleaseCapture();
    DestroyWindow(popup);
  }
  if (!(flags & TPM_NONOTIFY)) SendMessageW(hwnd, WM_EXITMENULOOP, TRUE, 0);
  const UINT_PTR chosen = tracking.chosen;
  // With TPM_RETURNCMD the result is the id itself, 0 if dismissed, and no command is posted.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen) {
    // Posted rather than sent, so the owner handles the command after this call has returned.
    // Window menu commands go out as WM_SYSCOMMAND.
    if (menu->system) PostMessageW(hwnd, WM_SYSCOMMAND, chosen, 0);
    else PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  }
  return TRUE;
}

BOOL EndMenu() {
  HWND window;
  {
    Locked locked;
    Tracking* t = TheMenus(locked).open;
    if (!t) return FALSE;
    window = t->window;
  }
  // Posting lets the thread that runs the menu end its own loop, so EndMenu can be called from
  // another thread and returns before the menu has closed.
  PostMessageW(window, WM_CANCELMODE, 0, 0);
  return TRUE;
}
