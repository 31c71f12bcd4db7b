// The Maintenance page's icon buttons. They are disabled, so presses and releases over them
// reach the page, which hit-tests each button's window rectangle and runs the action itself.
#include <strsafe.h>

#include <iterator>
#include <map>
#include <mutex>

#include "maintenance_page.h"
#include "print_test.h"
#include "sheets.h"
#include "system_helpers.h"
#include "system_info.h"
#include "ui_module.h"
#include "ui_resource_ids.h"
#include "utility_processes.h"

namespace {

// Icons are loaded at this size whatever the button measures; DrawMaintenanceIcon scales them to
// the item rectangle.
constexpr int kIconSize = 256;
constexpr int kPrintTestTemplate = 1134;

// The values index kButtons and the arrays of PageIcons, so their order must match the table.
// kButtonCount doubles as the "no button" result of ButtonAt.
enum Button : size_t { kTestPrint, kPrinterInfo, kPrinterSetting, kButtonCount };

struct IconButton {
  int control;
  int normal;
  int pressed;
};
// In the order the mouse is tested against them.
constexpr IconButton kButtons[kButtonCount] = {
    {IDC_TEST_PRINT, IDI_TEST_PRINT_NORMAL, IDI_TEST_PRINT_PRESSED},
    {IDC_PRINTER_INFO, IDI_PRINTER_INFO_NORMAL, IDI_PRINTER_INFO_PRESSED},
    {IDC_PRINTER_SETTING, IDI_PRINTER_SETTING_NORMAL, IDI_PRINTER_SETTING_PRESSED},
};

// What each page's buttons show now and which of them a press went down on.
struct PageIcons {
  // Owned handles: SetIcon destroys one when it is replaced, ForgetMaintenanceIcons destroys the
  // rest. Null after a failed load.
  HICON icon[kButtonCount] = {};
  // Resource id behind each icon, 0 when its load failed.
  int id[kButtonCount] = {};
  bool pressed[kButtonCount] = {};
  HCURSOR replaced = nullptr;  // the cursor the last change replaced
  // Needed beside the handle because SetCursor returns null when no cursor was shown, so a null
  // `replaced` does not mean "never changed".
  bool cursorChanged = false;
};

// Guards the map below. The mutex is not recursive, so a helper that takes it must not be called
// while it is held.
std::mutex& IconsLock() {
  static std::mutex lock;
  return lock;
}
// One entry per page window. The setters create it through operator[], while the readers use find
// and leave an unknown page without one.
std::map<HWND, PageIcons>& Icons() {
  static std::map<HWND, PageIcons> icons;
  return icons;
}

// A page without a context counts as local.
bool IsNetwork(HWND page) {
  SheetContext* context = MaintenanceContext(page);
  return context && context->IsNetworkPrinter;
}

void SetIcon(HWND page, size_t button, int id) {
  // Loaded without LR_SHARED, so the handle belongs to this code and has to be destroyed.
  HICON icon = static_cast<HICON>(LoadImageW(ResourceLibrary, MAKEINTRESOURCEW(id), IMAGE_ICON,
                                             kIconSize, kIconSize, LR_DEFAULTCOLOR));
  HICON old = nullptr;
  {
    std::lock_guard guard(IconsLock());
    PageIcons& icons = Icons()[page];
    old = icons.icon[button];
    icons.icon[button] = icon;
    icons.id[button] = icon ? id : 0;
  }
  // Destroyed only once the map no longer refers to it.
  if (old) DestroyIcon(old);
}

void SetPressed(HWND page, size_t button, bool pressed) {
  std::lock_guard guard(IconsLock());
  Icons()[page].pressed[button] = pressed;
}

bool WasPressed(HWND page, size_t button) {
  std::lock_guard guard(IconsLock());
  auto found = Icons().find(page);
  return found != Icons().end() && found->second.pressed[button];
}

void Repaint(HWND page) {
  // The buttons are child windows, hence RDW_ALLCHILDREN. RDW_UPDATENOW paints before the call
  // returns, so a pressed icon shows at once.
  RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void SetPageCursor(HWND page, bool hand) {
  HCURSOR old = SetCursor(LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW));
  std::lock_guard guard(IconsLock());
  PageIcons& icons = Icons()[page];
  icons.replaced = old;
  icons.cursorChanged = true;
}

// The button under the message's point (client coordinates of the page), or kButtonCount.
size_t ButtonAt(HWND page, LPARAM lParam) {
  // The casts to short keep the sign of points left of or above the page: 0xFFFE becomes -2, not
  // 65534.
  POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ClientToScreen(page, &point);
  for (size_t i = 0; i < kButtonCount; ++i) {
    RECT rect{};
    HWND button = GetDlgItem(page, kButtons[i].control);
    // GetWindowRect answers in screen coordinates, which is why the point was converted. PtInRect
    // leaves out the right and bottom edges: a button from 10 to 50 is hit at 49 but not at 50.
    if (button && GetWindowRect(button, &rect) && PtInRect(&rect, point)) return i;
  }
  return kButtonCount;
}

// The folder of the resource library, with its trailing backslash; false when it cannot be
// named in full.
void OpenPrintTest(HWND page, SheetContext* context) {
  // A local is enough here, as DialogBoxParamW returns only after the dialog has closed.
  PageParam param{0, context};
  DialogBoxParamW(ResourceLibrary, MAKEINTRESOURCEW(kPrintTestTemplate), page,
                  PrintTestDialogProc, reinterpret_cast<LPARAM>(&param));
}

void OpenSystemInformation(HWND page, SheetContext* context) {
  PageParam param{0, context};
  ShowSystemInformation(&param, page);
}

void OpenUtility(SheetContext* context) {
  WCHAR folder[MAX_PATH] = {};
  WCHAR printer[260] = {};
  PrintTestPrinterName(*context, printer);
  // Without a driver folder nothing is started.
  if (DriverFolder(folder)) StartPrinterUtility(folder, printer);
}

}  // namespace

// Returns 0 for an unknown page, an unknown control or an icon that failed to load.
int MaintenanceIconId(HWND page, int control) {
  std::lock_guard guard(IconsLock());
  auto found = Icons().find(page);
  if (found == Icons().end()) return 0;
  for (size_t i = 0; i < kButtonCount; ++i)
    if (kButtons[i].control == control) return found->second.id[i];
  return 0;
}

// Puts every button back to its released state, icon and press mark alike. It serves for the reset
// after each mouse release as well as for loading, so the context should be in place first:
// without it the network icon is not chosen.
void LoadMaintenanceIcons(HWND page) {
  const bool network = IsNetwork(page);
  for (size_t i = 0; i < kButtonCount; ++i) {
    SetIcon(page, i,
            i == kPrinterSetting && network ? IDI_PRINTER_SETTING_NETWORK : kButtons[i].normal);
    SetPressed(page, i, false);
  }
}

void DrawMaintenanceIcon(HWND page, const DRAWITEMSTRUCT& item) {
  HICON icon = nullptr;
  {
    // The handle is copied under the lock and drawn after it is let go, so no drawing happens
    // while the mutex is held.
    std::lock_guard guard(IconsLock());
    auto found = Icons().find(page);
    if (found == Icons().end()) return;
    for (size_t i = 0; i < kButtonCount; ++i)
      if (static_cast<UINT>(kButtons[i].control) == item.CtlID) icon = found->second.icon[i];
  }
  if (!icon) return;
  DrawIconEx(item.hDC, item.rcItem.left, item.rcItem.top, icon,
             item.rcItem.right - item.rcItem.left, item.rcItem.bottom - item.rcItem.top, 0, nullptr,
             DI_NORMAL);
}

void MaintenanceMouseMove(HWND page, LPARAM lParam) {
  const size_t button = ButtonAt(page, lParam);
  // The hand appears only where a click would act; the setting button of a network printer keeps
  // the arrow.
  SetPageCursor(page, button != kButtonCount && !(button == kPrinterSetting && IsNetwork(page)));
}

void MaintenanceButtonDown(HWND page, LPARAM lParam) {
  const size_t button = ButtonAt(page, lParam);
  // The press is not recorded for an inert button, so the release over it finds no mark and does
  // nothing.
  if (button == kButtonCount || (button == kPrinterSetting && IsNetwork(page))) return;
  SetIcon(page, button, kButtons[button].pressed);
  Repaint(page);
  SetPressed(page, button, true);
  SetPageCursor(page, true);
}

void MaintenanceButtonUp(HWND page, LPARAM lParam) {
  SheetContext* context = MaintenanceContext(page);
  const size_t button = ButtonAt(page, lParam);
  // The release must be over the button that took the press. Pressing kTestPrint (0) and releasing
  // over kPrinterInfo (1) finds pressed[1] false, so no action runs.
  if (context && button != kButtonCount && WasPressed(page, button)) {
    if (button == kTestPrint) {
      OpenPrintTest(page, context);
      SetPageCursor(page, true);
    } else if (button == kPrinterInfo) {
      OpenSystemInformation(page, context);
      SetPageCursor(page, true);
    } else if (!context->IsNetworkPrinter) {
      OpenUtility(context);
      SetPageCursor(page, true);
    }
  }
  // Reached on every release, with or without an action, so a press dragged off its button is also
  // cleared. Coming after the action, it leaves the pressed icon up while the print test dialog is
  // open.
  LoadMaintenanceIcons(page);
  Repaint(page);
}

void MaintenanceMouseLeave(HWND page) {
  ReleaseCapture();
  HCURSOR restore = nullptr;
  bool changed = false;
  {
    std::lock_guard guard(IconsLock());
    auto found = Icons().find(page);
    if (found != Icons().end()) {
      restore = found->second.replaced;
      changed = found->second.cursorChanged;
    }
  }
  // SetCursor(nullptr) would hide the cursor, so nothing is set unless this page changed it
  // before.
  if (changed) SetCursor(restore);
}

// To be called when the page goes away: otherwise its icons stay allocated, and a later window
// given the same handle value would find the old entry.
void ForgetMaintenanceIcons(HWND page) {
  PageIcons icons;
  {
    std::lock_guard guard(IconsLock());
    auto found = Icons().find(page);
    if (found == Icons().end()) return;
    icons = found->second;
    Icons().erase(found);
  }
  // The saved cursor is left alone, since this code does not own it.
  for (HICON icon : icons.icon)
    if (icon) DestroyIcon(icon);
}
