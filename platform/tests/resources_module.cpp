// A library that carries resources of its own (resources/module.manifest).
#include <windows.h>
#include <afxwin.h>

extern "C" __attribute__((visibility("default"))) HMODULE ResourceModuleHandle() {
  return AfxGetResourceHandle();
}
