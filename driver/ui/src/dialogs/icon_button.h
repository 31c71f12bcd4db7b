// The owner-drawn icon buttons of a page. Each button shows one icon at a time (its normal,
// pressed or network one), drawn over its whole rectangle. The buttons are disabled, so presses
// and releases over them reach the page, which hit-tests each button's window rectangle and
// runs the action itself.
#pragma once

#include <windows.h>

#include <map>
#include <mutex>
#include <span>
#include <vector>

struct IconButton {
  int control;
  int normal;
  int pressed;
  int network;  // shown in place of `normal` for a network printer; 0: `normal` is
};

// The icons each page's buttons show, kept per page window; any thread may ask.
class IconButtons {
 public:
  // `buttons` are in the order the mouse is tested against them; they outlive this object.
  explicit IconButtons(std::span<const IconButton> buttons) : buttons_(buttons) {}

  size_t Count() const { return buttons_.size(); }
  const IconButton& operator[](size_t index) const { return buttons_[index]; }

  // Loads each button's normal icon (its network one for a network printer) and forgets any
  // press.
  void LoadNormal(HWND page, bool network);
  // Loads the pressed icon of button `index` and notes the press that WasPressed reads.
  void Press(HWND page, size_t index);
  bool WasPressed(HWND page, size_t index) const;
  // The resource id of the icon that the button `control` shows now; 0 when it shows none.
  int IconId(HWND page, int control) const;
  void Draw(HWND page, const DRAWITEMSTRUCT& item) const;
  // The index of the button under the message's point (client coordinates of the page), or
  // Count().
  size_t At(HWND page, LPARAM lParam) const;
  // Shows the hand or the arrow; RestoreCursor puts back the cursor the last change replaced
  // (nothing when none changed it).
  void SetCursor(HWND page, bool hand);
  void RestoreCursor(HWND page) const;
  // Lets go of the page's icons.
  void Forget(HWND page);

 private:
  struct PageIcons {
    std::vector<HICON> icon;
    std::vector<int> id;
    std::vector<bool> pressed;
    HCURSOR replaced = nullptr;
    bool cursorChanged = false;
  };
  // The page's icons, made on first use; the lock is held.
  PageIcons& Page(HWND page);
  void SetIcon(HWND page, size_t index, int id);

  std::span<const IconButton> buttons_;
  mutable std::mutex lock_;
  std::map<HWND, PageIcons> pages_;
};
