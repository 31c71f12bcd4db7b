// The module of the test dialogs: their resources and nothing else.
#include <windows.h>
#include <afxwin.h>

extern "C" __attribute__((visibility("default"))) HMODULE TestDialogModule() {
  return AfxGetResourceHandle();
}
