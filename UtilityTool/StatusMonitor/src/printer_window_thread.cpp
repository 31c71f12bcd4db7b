#include "status_monitor_app.h"
#include "status_monitor_dlg.h"

#include <memory>
#include <utility>
#include <wide_string.h>

namespace {

// How long a window thread goes on trying while another window of its printer is opening:
// as long as the server waits for a window. Past that the mutex is held by something that
// opens no window, and the record is not shown.
constexpr DWORD kRetryLimitMs = 10000;
constexpr DWORD kRetryPauseMs = 10;

// The thread's slot, given back once.
class HeldSlot {
 public:
  explicit HeldSlot(std::shared_ptr<WindowThreadSlots> slots) : slots_(std::move(slots)) {}
  ~HeldSlot() { Give(); }
  HeldSlot(const HeldSlot&) = delete;
  HeldSlot& operator=(const HeldSlot&) = delete;
  void Give() {
    if (slots_) slots_->Give();
    slots_.reset();
  }

 private:
  std::shared_ptr<WindowThreadSlots> slots_;
};

}  // namespace

WideString StatusWindowTitle(const WCHAR* printerName) {
  return WideString(printerName) + TEXT(" Status Monitor");
}

DWORD WINAPI PrinterWindowThread(LPVOID param) {
  std::unique_ptr<WindowThreadStart> given(static_cast<WindowThreadStart*>(param));
  HeldSlot slot(std::move(given->slots));
  _PRINT_STAUTS* const record = &given->record;
  const WideString title = StatusWindowTitle(record->printerName);
  const DWORD start = GetTickCount();
  for (;;) {
    // An open window takes its copy before SendMessageW returns.
    if (HWND window = FindWindowW(nullptr, title.c_str())) {
      SendMessageW(window, WM_PRINTER_RECORD, 0, reinterpret_cast<LPARAM>(record));
      return 0;
    }
    auto dialog = std::make_unique<CStatusMonitorDlg>(nullptr, record);
    // An open window holds no slot: windows are bounded by the printers.
    dialog->SetOpenedHandler([&slot] { slot.Give(); });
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
