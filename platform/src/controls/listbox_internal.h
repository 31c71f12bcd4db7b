// What the combo box asks of the list box it drops down. Internal to winplat.
#pragma once

#include <winplat/controls.h>

namespace winplat::controls {

// The class of a combo box's drop-down list: a list box that reports to its combo box.
inline constexpr const WCHAR* kComboListClass = u"ComboLBox";

// Sent by a drop-down list to its combo box: wParam one of these, lParam 0.
inline constexpr UINT kComboListNotify = WM_USER + 0x100;
inline constexpr WPARAM kListSelChanged = 1;  // the user moved the selection
inline constexpr WPARAM kListChosen = 2;      // the user released on an item
inline constexpr WPARAM kListCancelled = 3;   // the user pressed outside the list

// The row height of a list in a font.
int ListItemHeight(HFONT font);

}  // namespace winplat::controls
