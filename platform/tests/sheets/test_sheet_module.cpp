// The test sheet's module: its resources and nothing else.
#include <windows.h>
#include <afxwin.h>

extern "C" __attribute__((visibility("default"))) HMODULE TestSheetModule() {
  return AfxGetResourceHandle();
}
