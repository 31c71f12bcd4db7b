// The format library's application object: the job of the thread that unloads the library
// goes with it.
#include <afxwin.h>

#include "job/job_lifecycle.h"

class CQ47FMTERApp : public CWinApp {
 public:
  int ExitInstance() override {
    ReleaseThreadJob();
    return CWinApp::ExitInstance();
  }
};

CQ47FMTERApp theApp;
