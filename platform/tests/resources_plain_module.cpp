// A library without resources that depends on one with resources.
#include <windows.h>
#include <afxwin.h>

extern "C" HMODULE ResourceModuleHandle();

extern "C" __attribute__((visibility("default"))) HMODULE PlainModuleHandle() {
  return AfxGetResourceHandle();
}

extern "C" __attribute__((visibility("default"))) HMODULE ItsDependencysHandle() {
  return ResourceModuleHandle();
}
