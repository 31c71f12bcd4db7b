// The DllMain of one MFC DLL, compiled into that DLL: it runs the module's application
// object.
#include <afxwin.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  CWinApp* app = AfxGetApp();
  if (!app) return TRUE;
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      app->m_hInstance = instance;
      return app->InitInstance();
    case DLL_PROCESS_DETACH:
      app->ExitInstance();
      return TRUE;
    default:
      return TRUE;
  }
}
