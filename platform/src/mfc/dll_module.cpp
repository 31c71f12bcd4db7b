// The application object and the DllMain of one MFC DLL; compiled into that DLL.
#include <afxwin.h>

namespace {

CWinApp* moduleApp = nullptr;

}  // namespace

CWinApp::CWinApp(LPCWSTR appName) : m_pszAppName(appName) {
  moduleApp = this;
}

CWinApp::~CWinApp() {
  if (moduleApp == this) moduleApp = nullptr;
}

BOOL CWinApp::InitInstance() {
  return TRUE;
}

int CWinApp::ExitInstance() {
  return 0;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (!moduleApp) return TRUE;
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      moduleApp->m_hInstance = instance;
      return moduleApp->InitInstance();
    case DLL_PROCESS_DETACH:
      moduleApp->ExitInstance();
      return TRUE;
    default:
      return TRUE;
  }
}
