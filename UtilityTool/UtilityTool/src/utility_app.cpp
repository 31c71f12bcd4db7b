#include "utility_app.h"

#include <afxsock.h>
#include <commctrl.h>

#include <string>

#include "resource.h"
#include "utility_dialog.h"
#include "utility_services.h"
#include <wide_string.h>

namespace {

CV820UtilityToolApp theApp;

constexpr DWORD kWorkersPollMs = 50;

}  // namespace

IMPLEMENT_DYNAMIC(CV820UtilityToolApp, CWinAppEx)

BEGIN_MESSAGE_MAP(CV820UtilityToolApp, CWinAppEx)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CV820UtilityToolApp::CV820UtilityToolApp() : CWinAppEx(TRUE) {}

BOOL CV820UtilityToolApp::InitInstance() {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  CWinAppEx::InitInstance();
  if (!AfxSocketInit()) {
    AfxMessageBox(IDS_SOCKETS_INIT_FAILED, MB_OK);
    return FALSE;
  }
  // The whole command line after the program path is the printer name; nothing gives the
  // empty name. A name the 260-character buffer cannot hold is refused rather than cut, so
  // that no other printer is worked on.
  const WideString printerName = m_lpCmdLine ? m_lpCmdLine : TEXT("");
  if (printerName.size() > static_cast<size_t>(kUtilityMaxPrinterName)) return FALSE;

  CV820UtilityToolDlg dialog(printerName.c_str());
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
  // Button threads still running hold the dialog's state; the program ends after them. A
  // thread that sent to the dialog as it closed is answered meanwhile, so that it can end.
  const std::shared_ptr<UtilityDialogState> state = dialog.State();
  while (state->WorkersRunning()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kWorkersPollMs, QS_SENDMESSAGE);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }
  return FALSE;
}
