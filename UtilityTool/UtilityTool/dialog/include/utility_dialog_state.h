// What the main dialog and its worker threads share.
//
// The dialog holds one of these and each worker holds it too until the worker ends, so a
// dialog closed while a button's thread runs leaves that thread its lock, port and model; the
// thread's window calls on the gone dialog then fail as they would for any destroyed window.
// The program waits until no worker runs (WorkersRunning) before it ends.
#pragma once

#include <windows.h>
#include <wide_string.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "critical_section.h"
#include "item_catalogue.h"
#include "item_model.h"
#include "item_texts.h"
#include "parameter_engine.h"
#include "parameter_model.h"
#include "printercomm/printer_port.h"
#include "unique_handle.h"

// Sent (never posted) to the dialog around print jobs and parameter writes; no parameters.
inline constexpr UINT WM_DISABLE_CONTROLS = 0x78D;
inline constexpr UINT WM_ENABLE_CONTROLS = 0x78C;

enum SettingMenuChoice : int {
  UserSettingMenu = 0,
  FactorySettingMenu = 1,
};

struct UtilityDialogState {
  explicit UtilityDialogState(WideString printerName);
  ~UtilityDialogState();
  UtilityDialogState(const UtilityDialogState&) = delete;
  UtilityDialogState& operator=(const UtilityDialogState&) = delete;

  bool OnDialogThread() const { return GetCurrentThreadId() == dialogThread; }

  void WorkerStarted();
  void WorkerEnded();
  void WaitForWorkers();
  bool WorkersRunning();
  // How many workers have ended since the state was made.
  int EndedWorkers();

  const WideString PrinterName;
  printercomm::PrinterPort CommandPort;
  // Every printer transaction runs under it, held by a TransactionHold. Re-entrant; lives as
  // long as the last holder of the state.
  CriticalSection TransactionLock;
  std::atomic<HWND> dialog{nullptr};
  DWORD dialogThread = 0;

  // Flags shared by threads: written whole, read without further synchronisation.
  std::atomic<int32_t> UtilityMode{::UserMode};
  std::atomic<int32_t> SettingMenu{UserSettingMenu};
  std::atomic<int32_t> DialogReady{0};
  std::atomic<int32_t> DialogClosing{0};
  std::atomic<int32_t> PrintJobActive{0};
  std::atomic<int32_t> ParametersValid{0};
  std::atomic<int32_t> ParameterReadRunning{0};
  std::atomic<int32_t> CurrentMainItem{0};
  std::atomic<int32_t> AllGroupsRead{0};
  std::atomic<int32_t> WritePresentConfig{0};
  std::atomic<int32_t> configImported{0};
  // The ParameterGroupMask of the rows the last import applied; "Write all config" takes it.
  std::atomic<uint64_t> importMask{0};
  std::atomic<int32_t> StatusPollRunning{0};
  std::atomic<int32_t> CustomerCharactersRunning{0};

  // HiddenGroupMask, PostWritePending, ResetPending and RibbonCode.
  TransferState transfer;
  // Written by transfers under the transaction lock; read by the list's refill on the dialog
  // thread, which a reading worker waits for.
  ParameterModel model;
  ItemTextTable texts;
  ItemCatalogue catalogue;
  // Changed only on the dialog thread; the read thread takes its masks under listedLock.
  std::mutex listedLock;
  std::vector<ItemRow> ListedRows;
  std::map<int, ItemDisplayCache> caches;

  // Manual-reset events, made non-signalled by the dialog's start.
  UniqueEvent ReadDoneEvent;
  UniqueEvent PipeServerEndedEvent;
  UniqueEvent StatusPollEvent;
  UniqueEvent StatusPollEndedEvent;
  UniqueEvent PrintJobEndEvent;
  UniqueEvent CustomerCharactersEndEvent;

 private:
  std::mutex workersLock_;
  std::condition_variable workersEnded_;
  int workers_ = 0;
  int ended_ = 0;
};

// The transaction lock of a UtilityDialogState for a scope; Leave() and Enter() give it up for
// a while and take it again. Taken on the dialog thread, it lets the messages sent to the
// dialog through while it waits, so that a worker holding the lock and sending to the dialog
// goes on; posted messages stay queued.
class TransactionHold {
 public:
  explicit TransactionHold(UtilityDialogState& state) : state_(state) { Enter(); }
  // Holds nothing yet.
  TransactionHold(UtilityDialogState& state, std::defer_lock_t) : state_(state) {}
  ~TransactionHold() {
    if (held_) Leave();
  }
  TransactionHold(const TransactionHold&) = delete;
  TransactionHold& operator=(const TransactionHold&) = delete;

  void Enter();
  // On a worker thread: takes the lock unless the dialog closes first, so that a closing
  // dialog need not wait for a transaction queued before it. False, nothing held, then.
  bool EnterUnlessClosing();
  void Leave();
  bool Held() const { return held_; }

 private:
  UtilityDialogState& state_;
  bool held_ = false;
};

// Enables or disables the dialog's items of these ids. Callable from any thread.
void EnableItems(HWND dialog, std::initializer_list<int> ids, BOOL enable);
// Enables Read, the tree, the list, the mode radios (1018 only in ServiceMode), Restore All,
// Exit, button 1034 and Import Config. Callable from any thread.
void EnableControls(const UtilityDialogState& state);
// Disables Read, Write, the tree, the list, the mode and menu radios, Restore All, Import and
// Export Config, button 1034 and the write-choice radios; Exit stays enabled.
void DisableControls(const UtilityDialogState& state);

// The Error box of the two transaction failures, owned by the dialog.
void ShowBusyMessage(const UtilityDialogState& state);
void ShowConnectionMessage(const UtilityDialogState& state);

// The transfer's view of the state, its message boxes owned by the dialog.
inline TransferContext TransferContextOf(UtilityDialogState& state) {
  return {state.CommandPort, state.model, state.transfer, state.dialog};
}

// Runs body(state) on a thread of its own that holds the state until it ends. FALSE when no
// thread could start.
BOOL StartWorker(const std::shared_ptr<UtilityDialogState>& state,
                 DWORD (*body)(UtilityDialogState& state));
