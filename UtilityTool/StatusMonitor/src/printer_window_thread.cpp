#include "status_monitor_app.h"

#include <memory>

namespace {

// Where a printer's status window opens and runs on this thread. There is no status window
// yet: the record stays in the server's map, and this thread ends.
void RunStatusWindow(const _PRINT_STAUTS& record) {
  (void)record;
}

}  // namespace

std::u16string StatusWindowTitle(const WCHAR* printerName) {
  return std::u16string(printerName) + u" Status Monitor";
}

DWORD WINAPI PrinterWindowThread(LPVOID param) {
  std::unique_ptr<_PRINT_STAUTS> record(static_cast<_PRINT_STAUTS*>(param));
  const std::u16string title = StatusWindowTitle(record->printerName);
  // An open window takes its copy before SendMessageW returns.
  if (HWND window = FindWindowW(nullptr, title.c_str())) {
    SendMessageW(window, WM_PRINTER_RECORD, 0, reinterpret_cast<LPARAM>(record.get()));
    return 0;
  }
  if (OpensStatusWindow(*record)) RunStatusWindow(*record);
  return 0;
}
