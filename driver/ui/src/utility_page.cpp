#include "ui_pages.h"

INT_PTR CALLBACK UtilityPageProc(HWND /*page*/, UINT /*message*/, WPARAM /*wParam*/,
                                 LPARAM /*lParam*/) {
  return 0;
}
