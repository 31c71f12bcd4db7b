// The page handles the mouse over its icon buttons itself: they are disabled, so presses and
// releases over them reach the page, which hit-tests each button's window rectangle.
#include "utility_page.h"

#include "sheet_context.h"
#include "system_helpers.h"
#include "ui_module.h"
#include "ui_pages.h"
#include "ui_resource_ids.h"
#include "updater_processes.h"

#include <map>
#include <mutex>

namespace {

constexpr int kIconSize = 256;

struct IconButton {
  int control;
  int normal;
  int pressed;
};
// The firmware button first; the other two stay hidden.
constexpr IconButton kButtons[] = {
    {IDC_FIRMWARE_UPDATE, IDI_FIRMWARE_NORMAL, IDI_FIRMWARE_PRESSED},
    {IDC_UTILITY_HIDDEN_ICON1, IDI_HIDDEN1_NORMAL, IDI_HIDDEN1_PRESSED},
    {IDC_UTILITY_HIDDEN_ICON2, IDI_HIDDEN2_NORMAL, IDI_HIDDEN2_PRESSED},
};
constexpr size_t kButtonCount = std::size(kButtons);

// The icon each button shows now.
struct PageIcons {
  HICON icon[kButtonCount] = {};
  // The resource id behind each icon, 0 where no icon is loaded; UtilityIconId reports it.
  int id[kButtonCount] = {};
};

std::mutex& IconsLock() {
  static std::mutex lock;
  return lock;
}
std::map<HWND, PageIcons>& Icons() {
  static std::map<HWND, PageIcons> icons;
  return icons;
}

// Null until WM_INITDIALOG has stored the pointer, and also when that message brought no page
// record, so callers check it.
SheetContext* ContextOf(HWND page) {
  return reinterpret_cast<SheetContext*>(GetWindowLongPtrW(page, DWLP_USER));
}

bool IsNetwork(HWND page) {
  SheetContext* context = ContextOf(page);
  return context && context->IsNetworkPrinter;
}

void SetIcon(HWND page, size_t button, int id) {
  // Loaded without LR_SHARED, so the page owns the icon and has to destroy it in SetIcon or
  // ForgetIcons.
  HICON icon = static_cast<HICON>(LoadImageW(ResourceLibrary, MAKEINTRESOURCEW(id), IMAGE_ICON,
                                             kIconSize, kIconSize, LR_DEFAULTCOLOR));
  HICON old = nullptr;
  {
    std::lock_guard guard(IconsLock());
    // The index operator creates the page's entry on first use, with null icons and zero ids, so
    // the first load finds nothing to destroy.
    PageIcons& icons = Icons()[page];
    old = icons.icon[button];
    icons.icon[button] = icon;
    // A failed load stores a null icon together with id 0, so the two arrays agree and drawing
    // skips the button.
    icons.id[button] = icon ? id : 0;
  }
  // Destroyed only after the map holds the new icon, so a lookup cannot find a handle that is
  // already gone.
  if (old) DestroyIcon(old);
}

void LoadNormalIcons(HWND page) {
  const bool network = IsNetwork(page);
  // Only the firmware button, index 0, has a separate icon for network printers; the others keep
  // their normal one.
  for (size_t i = 0; i < kButtonCount; ++i)
    SetIcon(page, i, i == 0 && network ? IDI_FIRMWARE_NETWORK : kButtons[i].normal);
}

void ForgetIcons(HWND page) {
  PageIcons icons;
  {
    std::lock_guard guard(IconsLock());
    auto found = Icons().find(page);
    if (found == Icons().end()) return;
    // The handles are copied out and the entry erased under the lock, so the icons can be
    // destroyed after it is released. A second call for the same page finds no entry and returns.
    icons = found->second;
    Icons().erase(found);
  }
  for (HICON icon : icons.icon)
    if (icon) DestroyIcon(icon);
}

void InitUtilityPage(HWND page) {
  SetDlgItemTextW(page, IDC_UTILITY_HEADING, TEXT("Updating firmware"));
  SetDlgItemTextW(page, IDC_UTILITY_HINT,
                  TEXT("Click on the button to perform a printer firmware update."));
  LoadNormalIcons(page);
}

void DrawUtilityIcon(HWND page, const DRAWITEMSTRUCT& item) {
  HICON icon = nullptr;
  {
    std::lock_guard guard(IconsLock());
    auto found = Icons().find(page);
    if (found == Icons().end()) return;
    for (size_t i = 0; i < kButtonCount; ++i)
      if (static_cast<UINT>(kButtons[i].control) == item.CtlID) icon = found->second.icon[i];
  }
  if (!icon) return;
  // The icon is stretched to the item's rectangle, whatever size it was loaded at.
  DrawIconEx(item.hDC, item.rcItem.left, item.rcItem.top, icon,
             item.rcItem.right - item.rcItem.left, item.rcItem.bottom - item.rcItem.top, 0, nullptr,
             DI_NORMAL);
}

// The button under the message's point (client coordinates of the page), or -1.
int ButtonAt(HWND page, LPARAM lParam) {
  // The casts keep the sign: a low word of 0xFFFB means -5, not 65531, which matters for points
  // left of or above the client area.
  POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  // GetWindowRect reports screen coordinates, so the point is converted before the rectangles are
  // tested.
  ClientToScreen(page, &point);
  for (size_t i = 0; i < kButtonCount; ++i) {
    RECT rect{};
    HWND button = GetDlgItem(page, kButtons[i].control);
    if (button && GetWindowRect(button, &rect) && PtInRect(&rect, point))
      return static_cast<int>(i);
  }
  return -1;
}

void SetHandCursor(bool hand) {
  SetCursor(LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW));
}

void Repaint(HWND window) {
  InvalidateRect(window, nullptr, TRUE);
  // Paints at once instead of waiting for the queue to run empty, so the pressed icon shows while
  // the mouse button is still down.
  UpdateWindow(window);
}

// The folder of the resource library, with its trailing backslash; false when it cannot be
// named in full.
void OnButtonDown(HWND page, LPARAM lParam) {
  const int button = ButtonAt(page, lParam);
  // On a network printer a press changes no icon, which keeps the network icon in place.
  if (button < 0 || IsNetwork(page)) return;
  SetIcon(page, static_cast<size_t>(button), kButtons[button].pressed);
  Repaint(GetDlgItem(page, kButtons[button].control));
  SetHandCursor(true);
}

void OnButtonUp(HWND page, LPARAM lParam) {
  // Only the firmware button starts the program, and only when the release lands on it. Where the
  // press began is not checked.
  if (ButtonAt(page, lParam) == 0 && !IsNetwork(page)) {
    SheetContext* context = ContextOf(page);
    WCHAR folder[MAX_PATH] = {};
    if (context && DriverFolder(folder)) StartOrFrontUpdater(folder, context->PrinterName);
    SetHandCursor(true);
  }
  // Runs wherever on the page the release lands, so an icon pressed earlier goes back to normal
  // even when the pointer has moved off it.
  LoadNormalIcons(page);
  Repaint(page);
}

}  // namespace

int UtilityIconId(HWND page, int control) {
  std::lock_guard guard(IconsLock());
  auto found = Icons().find(page);
  if (found == Icons().end()) return 0;
  for (size_t i = 0; i < kButtonCount; ++i)
    if (kButtons[i].control == control) return found->second.id[i];
  return 0;
}

INT_PTR CALLBACK UtilityPageProc(HWND page, UINT message, WPARAM /*wParam*/, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
      // Must come before InitUtilityPage, which reads the context to choose between the normal and
      // the network icon.
      SetWindowLongPtrW(page, DWLP_USER, record ? record->lParam : 0);
      InitUtilityPage(page);
      break;
    }
    case WM_DRAWITEM:
      DrawUtilityIcon(page, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      break;
    case WM_MOUSEMOVE:
      SetHandCursor(ButtonAt(page, lParam) == 0);
      break;
    case WM_LBUTTONDOWN:
      OnButtonDown(page, lParam);
      break;
    case WM_LBUTTONUP:
      OnButtonUp(page, lParam);
      break;
    case WM_DESTROY:
      // Ends the program only if a click on this page's thread started it. ForgetIcons then frees
      // what SetIcon loaded for this window.
      EndUpdater();
      ForgetIcons(page);
      break;
    default:
      break;
  }
  return 0;
}
