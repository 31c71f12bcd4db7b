/*
 * Supplies what the shared factory template needs for this plug-in: the accepted interfaces, the
 * control classes registered beforehand and the server lock count.
 */
#include "ui_plugin_factory.h"

#include <commctrl.h>
#include <prcomoem.h>

#include "ui_module.h"
#include "ui_plugin.h"

namespace {

// The common control classes the pages use, registered through the pages' activation context.
void InitPageControls() {
  HANDLE context = PageActivationContext();
  ULONG_PTR cookie = 0;
  // Registration runs even when activation fails, and is undone only if it succeeded.
  const bool active =
      context && context != INVALID_HANDLE_VALUE && ActivateActCtx(context, &cookie);
  INITCOMMONCONTROLSEX init = {};
  init.dwSize = sizeof(init);
  init.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&init);
  if (active) DeactivateActCtx(0, cookie);
}

}  // namespace

// Must match the interfaces that UiPlugin::QueryInterface answers.
bool UiPluginModule::Accepts(REFIID riid) {
  return riid == IID_IUnknown || riid == IID_IPrintOemUI2;
}

void UiPluginModule::Prepare() {
  InitPageControls();
}

void UiPluginModule::Lock(bool lock) {
  if (lock)
    AddServerLock();
  else
    RemoveServerLock();
}

HRESULT GetUiClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return UiPluginFactory::GetClassObject(clsid, CLSID_OEMUI, riid, object);
}
