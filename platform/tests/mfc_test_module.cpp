// An MFC DLL whose application object records what ran, for the MFC tests. It refuses to
// load while the environment variable MFC_TEST_REFUSE is set.
#include <afxwin.h>

#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

HINSTANCE initInstance = nullptr;
int inits = 0;
// Outside the module: what ExitInstance did must outlive the unload.
int* exits = nullptr;
DWORD* exitThread = nullptr;

class TestApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    initInstance = m_hInstance;
    ++inits;
    WCHAR value[4];
    if (GetEnvironmentVariableW(TEXT("MFC_TEST_REFUSE"), value, 4) != 0) return FALSE;
    return CWinApp::InitInstance();
  }
  int ExitInstance() override {
    if (exits) ++*exits;
    if (exitThread) *exitThread = GetCurrentThreadId();
    return CWinApp::ExitInstance();
  }
};

TestApp theApp;

}  // namespace

TEST_EXPORT HINSTANCE InitInstanceHandle() {
  return initInstance;
}
TEST_EXPORT int InitCount() {
  return inits;
}
TEST_EXPORT void WatchExit(int* count, DWORD* thread) {
  exits = count;
  exitThread = thread;
}
