// The module of the common controls test dialog: its resources and nothing else.
#include <windows.h>
#include <afxwin.h>

extern "C" __attribute__((visibility("default"))) HMODULE CommonControlsTestModule() {
  return AfxGetResourceHandle();
}
