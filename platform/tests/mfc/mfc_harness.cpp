#include "mfc_harness.h"

namespace mfc_test {

namespace {

TestApp theApp;

}  // namespace

BEGIN_MESSAGE_MAP(TestApp, CWinAppEx)
  ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

BOOL TestApp::InitInstance() {
  CWinAppEx::InitInstance();
  return onInit ? onInit() : FALSE;
}

int TestApp::ExitInstance() {
  ++exits;
  return CWinAppEx::ExitInstance();
}

TestApp& App() { return theApp; }

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (condition()) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(2);
  }
}

}  // namespace mfc_test
