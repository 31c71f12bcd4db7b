// An MFC program for the process tests. Its InitInstance always returns FALSE; the exit code
// (ExitInstance's) tells what it saw: "modal" shows a dialog on another thread first (7 once
// it is up, 3 when it did not come up); any other command line gives 100 + its length.
#include <afxwin.h>
#include <afxwinappex.h>

#include "resource.h"

namespace {

DWORD WINAPI RunDialog(LPVOID) {
  CDialog dialog(IDD_MFC_SMALL);
  dialog.DoModal();
  return 0;
}

class ProgramApp : public CWinAppEx {
 public:
  ProgramApp() : CWinAppEx(TRUE) {}

  BOOL InitInstance() override {
    CWinAppEx::InitInstance();
    const CString line(m_lpCmdLine);
    if (line == u"modal") {
      code_ = 3;
      CreateThread(nullptr, 0, &RunDialog, nullptr, 0, nullptr);
      for (int tries = 0; tries < 500 && code_ == 3; ++tries) {
        HWND shown = FindWindowW(nullptr, u"MFC Small");
        if (shown && IsWindowVisible(shown)) code_ = 7;
        Sleep(10);
      }
    } else {
      code_ = 100 + line.GetLength();
    }
    return FALSE;
  }
  int ExitInstance() override { return code_; }

 private:
  int code_ = 0;
};

ProgramApp theApp;

}  // namespace
