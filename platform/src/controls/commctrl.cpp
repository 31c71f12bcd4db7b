// InitCommonControlsEx: the common control classes are registered with the standard ones
// before the first window, so it only checks what it is given.
#include <commctrl.h>

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  return TRUE;
}
