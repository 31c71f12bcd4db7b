#include "mfc_harness.h"

namespace mfc_test {

namespace {

TestApp theApp;

}  // namespace

BOOL TestApp::InitInstance() {
  CWinApp::InitInstance();
  return onInit ? onInit() : FALSE;
}

int TestApp::ExitInstance() {
  ++exits;
  return CWinApp::ExitInstance();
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
