// Registration of the standard control classes and the dialog class, once per process.
#include "controls/register.h"

#include "controls/controls_internal.h"
#include "user/dialogs/dialog_internal.h"

#include <mutex>

namespace winplat::user {

void RegisterStandardControls() {
  static std::once_flag once;
  std::call_once(once, [] {
    controls::RegisterButton();
    controls::RegisterStatic();
    controls::RegisterEdit();
    controls::RegisterListBox();
    controls::RegisterComboBox();
    controls::RegisterScrollBar();
    dialogs::RegisterDialogClass();
  });
}

}  // namespace winplat::user
