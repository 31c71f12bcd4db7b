// What the MFC tests share: the test program's one application object, whose InitInstance
// runs what a test gives it, and bounded waits.
#pragma once

#include <afxwin.h>
#include <afxwinappex.h>

#include <winplat_testing/waits.h>

#include <functional>

namespace mfc_test {

class TestApp : public CWinAppEx {
 public:
  TestApp() : CWinAppEx(TRUE) {}
  BOOL InitInstance() override;
  int ExitInstance() override;

  std::function<BOOL()> onInit;
  int exits = 0;

  DECLARE_MESSAGE_MAP()
};

TestApp& App();

// Waits, bounded on the one clock, until `condition` holds.
bool WaitFor(const std::function<bool()>& condition,
             DWORD timeoutMs = winplat::testing::kTestWaitMs);

}  // namespace mfc_test
