#include "status_monitor_app.h"
#include "status_monitor_dlg.h"

#include <memory>

namespace {

// How long a window thread goes on trying while another window of its printer is opening:
// as long as the server waits for a window. Past that the mutex is held by something that
// opens no window, and the record is not shown.
constexpr DWORD kRetryLimitMs = 10000;
constexpr DWORD kRetryPauseMs = 10;

}  // namespace

std::u16string StatusWindowTitle(const WCHAR* printerName) {
  return std::u16string(printerName) + u" Status Monitor";
}

DWORD WINAPI PrinterWindowThread(LPVOID param) {
  std::unique_ptr<_PRINT_STAUTS> record(static_cast<_PRINT_STAUTS*>(param));
  const std::u16string title = StatusWindowTitle(record->printerName);
  const DWORD start = GetTickCount();
  for (;;) {
    // An open window takes its copy before SendMessageW returns.
    if (HWND window = FindWindowW(nullptr, title.c_str())) {
      SendMessageW(window, WM_PRINTER_RECORD, 0, reinterpret_cast<LPARAM>(record.get()));
      return 0;
    }
    auto dialog = std::make_unique<CStatusMonitorDlg>(nullptr, record.get());
    if (record->showFlag != 1) {
      // Hidden printers show errors and the always-shown warning only; no second try.
      if (OpensStatusWindow(*record)) dialog->DoModal();
      return 0;
    }
    // Another window of this printer was opening at the same moment: hand the record to it
    // once it has its title, or open one when it has gone.
    if (dialog->DoModal() != CStatusMonitorDlg::kAnotherWindowResult) return 0;
    if (GetTickCount() - start >= kRetryLimitMs) return 0;
    Sleep(kRetryPauseMs);
  }
}
