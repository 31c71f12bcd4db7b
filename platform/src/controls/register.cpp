// Registration of the standard control classes and the dialog class, once per process.
#include "controls/register.h"

#include "controls/controls_internal.h"
#include "user/dialogs/dialog_internal.h"

#include <mutex>
#include <vector>

namespace winplat::controls {
namespace {

std::vector<void (*)()>& Registrars() {
  static std::vector<void (*)()> list;
  return list;
}

}  // namespace

ClassRegistrar::ClassRegistrar(void (*registerClass)()) { Registrars().push_back(registerClass); }

}  // namespace winplat::controls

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
    for (void (*registerClass)() : controls::Registrars()) registerClass();
  });
}

}  // namespace winplat::user
