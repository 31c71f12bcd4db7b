/*
 * Defines the one application object that AfxWinMain runs, with a start-up hook that tests replace
 * and a count of its exits.
 */
#include "mfc_harness.h"

#include <winplat_testing/waits.h>

namespace mfc_test {

namespace {

TestApp theApp;

}  // namespace

BEGIN_MESSAGE_MAP(TestApp, CWinAppEx)
  ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

BOOL TestApp::InitInstance() {
  CWinAppEx::InitInstance();
  // Without a hook the program ends before any message loop.
  return onInit ? onInit() : FALSE;
}

int TestApp::ExitInstance() {
  ++exits;
  return CWinAppEx::ExitInstance();
}

TestApp& App() { return theApp; }

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
  return winplat::testing::WaitUntil(condition, timeoutMs);
}

}  // namespace mfc_test
