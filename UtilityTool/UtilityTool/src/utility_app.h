// The printer utility program: its command line is the printer's spooler name, and it runs the
// main dialog for that printer once.
#pragma once

#include <afxwin.h>
#include <afxwinappex.h>

class CV820UtilityToolApp : public CWinAppEx {
  DECLARE_DYNAMIC(CV820UtilityToolApp)

 public:
  CV820UtilityToolApp();
  // Runs the dialog and returns FALSE, so that the program ends when it closes.
  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()
};
