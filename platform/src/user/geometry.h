// Geometry of windows in screen coordinates. Internal to user/.
#pragma once

#include "user/window_internal.h"

namespace winplat::user {

POINT ParentClientOrigin(const Locked&, const Window& window);
RECT ScreenWindowRect(const Locked&, const Window& window);
RECT ScreenClientRect(const Locked&, const Window& window);
// Visible with all its ancestors.
bool IsVisibleChain(const Locked&, const Window& window);
// The visible top-level window under a screen point, topmost ones first.
std::shared_ptr<Window> TopLevelAt(const Locked&, POINT screen);
// Whether `window` is owned by `owner`, directly or through owned windows between them.
bool OwnedBy(const Locked&, const Window& window, const std::shared_ptr<Window>& owner);
// Puts a top-level window at the top of the z-order, its owned windows above it.
void BringToTop(const Locked&, const std::shared_ptr<Window>& window);
// The widths of the frame, caption and edges the styles give (no lock needed).
RECT NonClientInsets(DWORD style, DWORD exStyle);

}  // namespace winplat::user
