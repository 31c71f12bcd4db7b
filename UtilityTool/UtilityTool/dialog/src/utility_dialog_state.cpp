/*
 * Coordinates the dialog thread with its workers and keeps their shared state alive while they
 * run. StartWorker counts a worker and gives it a shared reference to the state; WorkerThread runs
 * the body and then reports its end, which releases WaitForWorkers once the count reaches zero.
 * TransactionHold serialises transactions through one lock, with a separate way of waiting for the
 * dialog thread. The remaining functions switch the dialog's controls and show its error messages.
 */
#include "utility_dialog_state.h"

#include <initializer_list>

#include "link_messages.h"
#include "resource.h"
#include <wide_string.h>

namespace {

constexpr DWORD kLockRetryMs = 10;

// Allocated on the heap for one thread. StartWorker owns it until the thread exists, then
// WorkerThread does.
struct WorkerStart {
  std::shared_ptr<UtilityDialogState> state;
  DWORD (*body)(UtilityDialogState& state);
};

DWORD WINAPI WorkerThread(LPVOID param) {
  std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(param));
  const DWORD result = start->body(*start->state);
  // This reference keeps the state alive through WorkerEnded, even if the dialog has already
  // dropped its own.
  std::shared_ptr<UtilityDialogState> state = std::move(start->state);
  state->WorkerEnded();
  return result;
}

}  // namespace

UtilityDialogState::UtilityDialogState(WideString printerName)
    : PrinterName(std::move(printerName)) {}

UtilityDialogState::~UtilityDialogState() = default;

void TransactionHold::Enter() {
  if (!state_.OnDialogThread()) {
    state_.TransactionLock.Enter();
  } else {
    while (!TryEnterCriticalSection(&state_.TransactionLock.Native())) {
      // Wakes after 10 ms or when another thread sends a message. The PeekMessageW call then
      // delivers sent messages but leaves posted ones queued. Without this, a lock holder waiting
      // in SendMessage for the dialog would deadlock with it.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
      MSG msg;
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
  }
  held_ = true;
}

// Polls instead of blocking, so a waiting thread notices DialogClosing after about one retry
// interval. Returns true only with the lock held.
bool TransactionHold::EnterUnlessClosing() {
  while (!TryEnterCriticalSection(&state_.TransactionLock.Native())) {
    if (state_.DialogClosing) return false;
    Sleep(kLockRetryMs);
  }
  held_ = true;
  // Closing may have begun between the last test and getting the lock, so it is tested again and
  // the lock given back.
  if (!state_.DialogClosing) return true;
  Leave();
  return false;
}

void TransactionHold::Leave() {
  held_ = false;
  state_.TransactionLock.Leave();
}

void UtilityDialogState::WorkerStarted() {
  std::lock_guard<std::mutex> hold(workersLock_);
  ++workers_;
}

// The ended count never goes down, and it includes workers whose thread could not be created.
void UtilityDialogState::WorkerEnded() {
  std::lock_guard<std::mutex> hold(workersLock_);
  ++ended_;
  if (--workers_ == 0) workersEnded_.notify_all();
}

int UtilityDialogState::EndedWorkers() {
  std::lock_guard<std::mutex> hold(workersLock_);
  return ended_;
}

bool UtilityDialogState::WorkersRunning() {
  std::lock_guard<std::mutex> hold(workersLock_);
  return workers_ > 0;
}

// Returns at once when no worker is counted. It handles no messages while waiting, so a worker
// that sends one to the waiting thread would never end.
void UtilityDialogState::WaitForWorkers() {
  std::unique_lock<std::mutex> hold(workersLock_);
  workersEnded_.wait(hold, [this] { return workers_ == 0; });
}

void EnableItems(HWND dialog, std::initializer_list<int> ids, BOOL enable) {
  for (int id : ids) EnableWindow(GetDlgItem(dialog, id), enable);
}

// The Write, Export and two imported-configuration write buttons that DisableControls turns off
// stay off here. The factory menu is enabled in Service mode only.
void EnableControls(const UtilityDialogState& state) {
  HWND dialog = state.dialog;
  EnableItems(dialog,
              {IDC_READ, IDC_MAIN_ITEM_TREE, IDC_SUB_ITEM_LIST, IDC_USER_MODE, IDC_SERVICE_MODE,
               IDC_USER_SETTING_MENU, IDC_RESTORE_ALL, IDCANCEL, IDC_REFRESH_CUSTOMER_CHARS,
               IDC_IMPORT_CONFIG},
              TRUE);
  EnableItems(dialog, {IDC_FACTORY_SETTING_MENU}, state.UtilityMode == ServiceMode);
}

void DisableControls(const UtilityDialogState& state) {
  EnableItems(state.dialog,
              {IDC_READ, IDC_WRITE, IDC_MAIN_ITEM_TREE, IDC_SUB_ITEM_LIST, IDC_USER_MODE,
               IDC_SERVICE_MODE, IDC_USER_SETTING_MENU, IDC_FACTORY_SETTING_MENU, IDC_RESTORE_ALL,
               IDC_IMPORT_CONFIG, IDC_EXPORT_CONFIG, IDC_REFRESH_CUSTOMER_CHARS,
               IDC_WRITE_PRESENT_CONFIG, IDC_WRITE_ALL_CONFIG},
              FALSE);
}

void ShowBusyMessage(const UtilityDialogState& state) {
  MessageBoxW(state.dialog, kBusyText, kErrorCaption, MB_OK | MB_ICONERROR);
}

void ShowConnectionMessage(const UtilityDialogState& state) {
  MessageBoxW(state.dialog, kConnectionText, kErrorCaption, MB_OK | MB_ICONERROR);
}

BOOL StartWorker(const std::shared_ptr<UtilityDialogState>& state,
                 DWORD (*body)(UtilityDialogState& state)) {
  // Counted before the thread exists, so WaitForWorkers cannot see zero while a worker is
  // starting. A failed start takes the count back.
  state->WorkerStarted();
  auto start = std::make_unique<WorkerStart>(WorkerStart{state, body});
  const UniqueThread thread(CreateThread(nullptr, 0, &WorkerThread, start.get(), 0, nullptr));
  if (!thread) {
    state->WorkerEnded();
    return FALSE;
  }
  // The new thread now owns the start record; on the failure path above, the unique_ptr frees it
  // instead.
  start.release();
  return TRUE;
}
