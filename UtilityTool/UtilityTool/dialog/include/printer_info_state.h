// What the workers of the Printer Info box share with the dialog beside its
// UtilityDialogState: the four status texts, the customer-characters record and the utility
// pipe. Each worker holds it (and through it the dialog's state) until the worker ends.
#pragma once

#include <windows.h>
#include <wide_string.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "utility_dialog_state.h"

// The texts of edits 1025, 1027, 1029 and 1030.
struct StatusTexts {
  WideString HeadTemperatureText;
  WideString HeaterTemperatureText;
  WideString MainStatusText;
  WideString ErrorWarningText;
};

// Visibility (0 hide, 1 show), placement (0 left, 1 center, 2 scroll) and 26 bytes of ANSI
// text ended by a zero byte.
using CustomerCharactersRecord = std::array<uint8_t, 28>;

// Timer 1 of the dialog moves the member texts into the controls when it fires.
inline constexpr UINT_PTR kShowTextsTimer = 1;

class PrinterInfoState {
 public:
  explicit PrinterInfoState(std::shared_ptr<UtilityDialogState> state)
      : dialogState(std::move(state)) {}
  PrinterInfoState(const PrinterInfoState&) = delete;
  PrinterInfoState& operator=(const PrinterInfoState&) = delete;

  UtilityDialogState& State() const { return *dialogState; }

  // The status texts are written by the status poll and the pipe server and read by the
  // dialog thread's data exchange, each access under a lock of their own.
  StatusTexts Texts() const {
    std::lock_guard<std::mutex> hold(textsLock_);
    return texts_;
  }
  void SetTexts(const StatusTexts& texts) {
    std::lock_guard<std::mutex> hold(textsLock_);
    texts_ = texts;
  }
  void UpdateTexts(const std::function<void(StatusTexts&)>& change) {
    std::lock_guard<std::mutex> hold(textsLock_);
    change(texts_);
  }

  CustomerCharactersRecord Record() const {
    std::lock_guard<std::mutex> hold(recordLock_);
    return record_;
  }
  void SetRecord(const CustomerCharactersRecord& record) {
    std::lock_guard<std::mutex> hold(recordLock_);
    record_ = record;
  }

  const std::shared_ptr<UtilityDialogState> dialogState;

  // The utility pipe's server end; INVALID_HANDLE_VALUE while there is no server. The server
  // thread stores UtilityPipeName before the handle, so whoever sees a valid handle may read
  // the name.
  std::atomic<HANDLE> UtilityPipeHandle{INVALID_HANDLE_VALUE};
  WideString UtilityPipeName;

 private:
  mutable std::mutex textsLock_;
  StatusTexts texts_;
  mutable std::mutex recordLock_;
  CustomerCharactersRecord record_{};
};

// Runs body(info) on a thread of its own that holds the state until it ends and counts as a
// worker of the dialog's state (UtilityDialogState::WaitForWorkers). FALSE when no thread
// could start.
BOOL StartInfoWorker(const std::shared_ptr<PrinterInfoState>& info,
                     std::function<DWORD(PrinterInfoState&)> body);

// Sets the dialog's timer 1 from any thread.
void ShowTextsAfter(const UtilityDialogState& state, UINT milliseconds);

// Enables Write (1004) and Export Config (5) when the shown values were read from the
// printer, else disables them; then the controls of EnableControls.
void EnableControlsAfterTransaction(const UtilityDialogState& state);
