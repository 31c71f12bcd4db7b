// The entry of an MFC program: the program entry library calls wWinMain.
#include <afxwin.h>

extern "C++" int WINAPI wWinMain(HINSTANCE instance, HINSTANCE prev, LPWSTR cmdLine, int show) {
  return AfxWinMain(instance, prev, cmdLine, show);
}
