// Geometry of windows in screen coordinates. Internal to user/; UserLock() held for each.
#pragma once

#include "user/window_internal.h"

namespace winplat::user {

POINT ParentClientOrigin(const Window& window);
RECT ScreenWindowRect(const Window& window);
RECT ScreenClientRect(const Window& window);
// Visible with all its ancestors.
bool IsVisibleChain(const Window& window);
// The visible top-level window under a screen point, topmost ones first.
std::shared_ptr<Window> TopLevelAt(POINT screen);
// Puts a top-level window at the top of the z-order, its owned windows above it.
void BringToTop(const std::shared_ptr<Window>& window);
// The widths of the frame, caption and edges the styles give (not UserLock()-bound).
RECT NonClientInsets(DWORD style, DWORD exStyle);

}  // namespace winplat::user
