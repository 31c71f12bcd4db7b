/*
 * Runs a function on its own thread while a shared pointer keeps the dialog's info alive, and
 * counts that thread in the dialog state. Small helpers here also schedule the text refresh and
 * enable the controls once a transaction is over.
 */
#include "printer_info_state.h"

#include "resource.h"

namespace {

struct InfoWorkerStart {
  std::shared_ptr<PrinterInfoState> info;
  std::function<DWORD(PrinterInfoState&)> body;
};

DWORD WINAPI InfoWorkerThread(LPVOID param) {
  std::unique_ptr<InfoWorkerStart> start(static_cast<InfoWorkerStart*>(param));
  const DWORD result = start->body(*start->info);
  std::shared_ptr<UtilityDialogState> state = start->info->dialogState;
  // Lets go of the info and the body's captures before WorkerEnded reports the end; the copied
  // state pointer keeps the counter alive for that call.
  start.reset();
  state->WorkerEnded();
  return result;
}

}  // namespace

BOOL StartInfoWorker(const std::shared_ptr<PrinterInfoState>& info,
                     std::function<DWORD(PrinterInfoState&)> body) {
  // Counted before the thread exists, so that a body that finishes at once cannot report its end
  // first.
  info->dialogState->WorkerStarted();
  auto start = std::make_unique<InfoWorkerStart>(InfoWorkerStart{info, std::move(body)});
  const UniqueThread thread(CreateThread(nullptr, 0, &InfoWorkerThread, start.get(), 0, nullptr));
  if (!thread) {
    info->dialogState->WorkerEnded();
    return FALSE;
  }
  // From here the new thread owns the start block and deletes it.
  start.release();
  return TRUE;
}

void ShowTextsAfter(const UtilityDialogState& state, UINT milliseconds) {
  SetTimer(state.dialog, kShowTextsTimer, milliseconds, nullptr);
}

void EnableControlsAfterTransaction(const UtilityDialogState& state) {
  const BOOL valid = state.ParametersValid != 0;
  EnableWindow(GetDlgItem(state.dialog, IDC_WRITE), valid);
  EnableWindow(GetDlgItem(state.dialog, IDC_EXPORT_CONFIG), valid);
  EnableControls(state);
}
