// The dialog manager's state of one dialog, shared by its files. Internal to winplat.
#pragma once

#include <winplat/dialogs.h>

#include <atomic>
#include <memory>

namespace winplat::user::dialogs {

struct DialogState {
  HFONT font = nullptr;
  bool ownsFont = false;
  int baseX = 4;  // average character width of the dialog font, pixels
  int baseY = 8;  // character height
  bool modal = false;
  std::atomic<bool> ended{false};  // EndDialog may come from another thread
  std::atomic<INT_PTR> result{0};
  HWND owner = nullptr;
  bool ownerDisabled = false;  // the modal loop disabled the owner and enables it again
  WORD defId = 0;              // DM_SETDEFID; 0 until set
  HWND savedFocus = nullptr;   // the focus to give back when the dialog is activated again
  HWND shownDefault = nullptr; // the push button drawn as the default one
};

// The state of a dialog made by the dialog manager, or null.
std::shared_ptr<DialogState> StateOf(HWND dialog);

// Moves the focus to a control as the dialog manager does: an edit's text is selected, and a
// push button that gets the focus is drawn as the default one.
void DlgSetFocus(HWND dialog, HWND control);

// Brings the push buttons' default look in line with the focus: the focused push button, or
// else the DM_GETDEFID button, shows BS_DEFPUSHBUTTON.
void UpdateDefaultButton(HWND dialog, HWND focus);

// Registers the "#32770" class.
void RegisterDialogClass();

}  // namespace winplat::user::dialogs
