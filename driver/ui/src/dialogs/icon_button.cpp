/*
 * Keeps, for each page window, the icon each button shows, its resource id and whether it was
 * pressed, and draws and hit-tests the buttons from the shared button table. LoadNormal and Press
 * change the icon through SetIcon, which loads it, swaps it into the page's record and destroys
 * the one it replaces. Draw, IconId and WasPressed read that record and create none for an unknown
 * page. One mutex guards the records of all pages, and Forget must run to release a page's icons.
 */
#include "icon_button.h"

#include "ui_module.h"

namespace {

constexpr int kIconSize = 256;

}  // namespace

// The three vectors grow together, so an index below buttons_.size() is valid in each; new slots
// are null, 0 and false.
IconButtons::PageIcons& IconButtons::Page(HWND page) {
  PageIcons& icons = pages_[page];
  if (icons.icon.size() != buttons_.size()) {
    icons.icon.resize(buttons_.size());
    icons.id.resize(buttons_.size());
    icons.pressed.resize(buttons_.size());
  }
  return icons;
}

void IconButtons::SetIcon(HWND page, size_t index, int id) {
  HICON icon = static_cast<HICON>(LoadImageW(ResourceLibrary, MAKEINTRESOURCEW(id), IMAGE_ICON,
                                             kIconSize, kIconSize, LR_DEFAULTCOLOR));
  HICON old = nullptr;
  {
    std::lock_guard guard(lock_);
    PageIcons& icons = Page(page);
    old = icons.icon[index];
    icons.icon[index] = icon;
    // A failed load leaves a null icon with id 0, so IconId never names an icon that is not there.
    icons.id[index] = icon ? id : 0;
  }
  // LoadImageW without LR_SHARED gives a handle the caller owns, so the replaced one must be
  // destroyed here.
  if (old) DestroyIcon(old);
}

void IconButtons::LoadNormal(HWND page, bool network) {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    const IconButton& button = buttons_[i];
    SetIcon(page, i, network && button.network ? button.network : button.normal);
    // Taken only after SetIcon returns, since SetIcon locks the same non-recursive mutex.
    std::lock_guard guard(lock_);
    Page(page).pressed[i] = false;
  }
}

void IconButtons::Press(HWND page, size_t index) {
  SetIcon(page, index, buttons_[index].pressed);
  std::lock_guard guard(lock_);
  Page(page).pressed[index] = true;
}

bool IconButtons::WasPressed(HWND page, size_t index) const {
  std::lock_guard guard(lock_);
  auto found = pages_.find(page);
  return found != pages_.end() && found->second.pressed[index];
}

int IconButtons::IconId(HWND page, int control) const {
  std::lock_guard guard(lock_);
  auto found = pages_.find(page);
  if (found == pages_.end()) return 0;
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i].control == control) return found->second.id[i];
  return 0;
}

void IconButtons::Draw(HWND page, const DRAWITEMSTRUCT& item) const {
  HICON icon = nullptr;
  {
    std::lock_guard guard(lock_);
    auto found = pages_.find(page);
    if (found == pages_.end()) return;
    for (size_t i = 0; i < buttons_.size(); ++i)
      if (static_cast<UINT>(buttons_[i].control) == item.CtlID) icon = found->second.icon[i];
  }
  if (!icon) return;
  DrawIconEx(item.hDC, item.rcItem.left, item.rcItem.top, icon,
             item.rcItem.right - item.rcItem.left, item.rcItem.bottom - item.rcItem.top, 0, nullptr,
             DI_NORMAL);
}

size_t IconButtons::At(HWND page, LPARAM lParam) const {
  // The casts keep the sign: a low word of 0xFFFF is -1, not 65535.
  POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ClientToScreen(page, &point);
  for (size_t i = 0; i < buttons_.size(); ++i) {
    RECT rect{};
    HWND button = GetDlgItem(page, buttons_[i].control);
    if (button && GetWindowRect(button, &rect) && PtInRect(&rect, point)) return i;
  }
  return buttons_.size();
}

void IconButtons::SetCursor(HWND page, bool hand) {
  HCURSOR old = ::SetCursor(LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW));
  std::lock_guard guard(lock_);
  PageIcons& icons = Page(page);
  icons.replaced = old;
  // A flag of its own, because ::SetCursor returns null when there was no cursor before.
  icons.cursorChanged = true;
}

void IconButtons::RestoreCursor(HWND page) const {
  HCURSOR restore = nullptr;
  bool changed = false;
  {
    std::lock_guard guard(lock_);
    auto found = pages_.find(page);
    if (found != pages_.end()) {
      restore = found->second.replaced;
      changed = found->second.cursorChanged;
    }
  }
  if (changed) ::SetCursor(restore);
}

void IconButtons::Forget(HWND page) {
  // The record is moved out under the lock and its icons destroyed after it is released.
  PageIcons icons;
  {
    std::lock_guard guard(lock_);
    auto found = pages_.find(page);
    if (found == pages_.end()) return;
    icons = std::move(found->second);
    pages_.erase(found);
  }
  for (HICON icon : icons.icon)
    if (icon) DestroyIcon(icon);
}
