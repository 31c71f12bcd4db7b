// The status window's record consumer, its timers, its workers' bookkeeping and its close.
#include "status_monitor_dlg.h"

#include <cstring>

namespace {

constexpr DWORD kConsumerPauseMs = 500;
constexpr UINT_PTR kOpeningRecordTimer = 1;
constexpr UINT_PTR kCloseTimer = 3;
constexpr UINT_PTR kRefreshTimer = 4;
constexpr UINT kCloseDelayMs = 2000;
constexpr StatusCode kJobEndedMain = 0x4D000201;
constexpr DWORD kFlagPollMs = 50;

// Sleeps in short steps, so that a closing window is seen soon.
void PauseUnlessClosing(const std::atomic<LONG>& closing, DWORD ms) {
  for (DWORD slept = 0; slept < ms && closing == 0; slept += 50) Sleep(50);
}

}  // namespace

bool CStatusMonitorDlg::StartWorker(LPTHREAD_START_ROUTINE routine) {
  // Held from the creation to the push, so WaitForWorkers cannot find the list empty while a new
  // thread is still missing from it.
  ScopedLock hold(workersLock_);
  UniqueThread thread(CreateThread(nullptr, 0, routine, this, 0, nullptr));
  if (!thread) return false;
  workers_.push_back(std::move(thread));
  return true;
}

// Returns false only when the time runs out. A missing handle or a failed wait gives true, so true
// does not prove that the event was set.
bool CStatusMonitorDlg::WaitLettingSendsThrough(HANDLE event, DWORD milliseconds) {
  if (event == INVALID_HANDLE_VALUE || !event) return true;
  const DWORD start = GetTickCount();
  for (;;) {
    DWORD left = INFINITE;
    if (milliseconds != INFINITE) {
      // The unsigned difference stays right when the tick count wraps. With a limit of 50 ms and
      // 30 ms gone, the next wait gets 20 ms, so a stream of sent messages cannot extend the
      // limit.
      const DWORD waited = GetTickCount() - start;
      left = waited < milliseconds ? milliseconds - waited : 0;
    }
    const DWORD result = MsgWaitForMultipleObjects(1, &event, FALSE, left, QS_SENDMESSAGE);
    if (result == WAIT_TIMEOUT) return false;
    if (result != WAIT_OBJECT_0 + 1) return true;
    // Delivers the messages sent to this thread; posted ones stay queued.
    MSG message{};
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  }
}

void CStatusMonitorDlg::WaitForWorkers() {
  for (;;) {
    UniqueThread thread;
    {
      // The lock covers only the removal, not the wait: a worker being waited for may itself need
      // it in StartWorker, as the text thread does when it starts a blink. The list is then
      // checked again for such late threads.
      ScopedLock hold(workersLock_);
      if (workers_.empty()) return;
      thread = std::move(workers_.back());
      workers_.pop_back();
    }
    WaitLettingSendsThrough(thread.Get());
  }
}

DWORD WINAPI RecordConsumerThread(LPVOID window) {
  static_cast<CStatusMonitorDlg*>(window)->ConsumeRecords();
  return 0;
}

// Takes one entry per round, refreshes the job list with it, and passes it to HandleEntry if its
// job is in the map. An entry whose refresh fails or whose job is unknown is dropped, not queued
// again. Handled entries are 500 ms apart.
void CStatusMonitorDlg::ConsumeRecords() {
  _PRINT_STAUTS working{};
  while (closing_ == 0) {
    StatusQueueEntry entry{};
    if (queueCount_ == 0 || !PopRecord(&entry)) {
      PauseUnlessClosing(closing_, kConsumerPauseMs);
      continue;
    }
    working.jobId = entry.jobId;
    working.errorCode = entry.errorCode;
    working.mainCode = entry.mainCode;
    working.warningCode = entry.warningCode;
    working.extraValue = entry.extraValue;
    working.showFlag = static_cast<DWORD>(entry.showFlag);
    working.moduleCode = entry.moduleCode;
    working.recordKind = static_cast<StatusRecordKind>(entry.recordKind);
    std::memcpy(working.moduleText, entry.moduleText, sizeof(working.moduleText));
    pages_ = entry.pages;
    // An end record skips this refresh because HandleEntry makes it itself, after any reconnection
    // has finished.
    if (entry.recordKind != RecordKindEndPrintJob && !RefreshJobList(&working)) {
      PauseUnlessClosing(closing_, kConsumerPauseMs);
      continue;
    }
    bool known = false;
    {
      ScopedLock hold(jobMapLock_);
      known = jobMap_.count(entry.jobId) != 0;
    }
    if (!known) continue;
    HandleEntry(entry);
    SetEvent(listRefreshEvent_.Get());
    PauseUnlessClosing(closing_, kConsumerPauseMs);
  }
  SetEvent(consumerEndedEvent_.Get());
}

void CStatusMonitorDlg::HandleEntry(const StatusQueueEntry& entry) {
  PrintJobEntry job{};
  {
    // The job is copied under the lock, so the switch below can read it without holding the lock.
    // A job no longer in the map leaves all its codes zero.
    ScopedLock hold(jobMapLock_);
    if (auto found = jobMap_.find(entry.jobId); found != jobMap_.end()) job = found->second;
  }
  auto clearModule = [this] {
    moduleCode_ = 0;
    std::memset(moduleText_, 0, sizeof(moduleText_));
  };
  currentKind_ = static_cast<StatusRecordKind>(entry.recordKind);
  switch (entry.recordKind) {
    case RecordKindShowStatus:
      // Overrides the page count that ConsumeRecords has just taken from this entry.
      pages_ = 0;
      currentJobId_ = entry.jobId;
      [[fallthrough]];
    case RecordKindPageEnd:
      errorCode_ = job.errorCode;
      mainCode_ = job.mainCode;
      warningCode_ = job.warningCode;
      clearModule();
      break;
    case RecordKindUpdateStatus:
      clearModule();
      if (entry.errorCode == kNoError && entry.warningCode == kNoWarning) {
        // With both codes already clear there is nothing new to show, so the text thread is not
        // woken.
        if (errorCode_ == kNoError && warningCode_ == kNoWarning) break;
        errorCode_ = kNoError;
        mainCode_ = job.mainCode;
        warningCode_ = job.warningCode;
        SetEvent(textEvent_.Get());
        if (entry.showFlag == 0) SetTimer(kCloseTimer, kCloseDelayMs, nullptr);
      } else {
        // An unchanged report is skipped only if its showFlag is not 0; with 0 the codes are
        // stored and the text is written again.
        if (errorCode_ == entry.errorCode && warningCode_ == entry.warningCode &&
            entry.showFlag != 0)
          break;
        errorCode_ = job.errorCode;
        mainCode_ = job.mainCode;
        warningCode_ = job.warningCode;
        SetEvent(textEvent_.Get());
      }
      break;
    case RecordKindEndPrintJob: {
      if (reconnecting_ != 0) {
        WaitForSingleObject(reconnectDoneEvent_.Get(), INFINITE);
        ResetEvent(reconnectDoneEvent_.Get());
      }
      _PRINT_STAUTS working{};
      working.jobId = entry.jobId;
      working.errorCode = entry.errorCode;
      working.mainCode = entry.mainCode;
      working.warningCode = entry.warningCode;
      working.recordKind = RecordKindEndPrintJob;
      // Runs before the erase below, while the job is still in the map.
      RefreshJobList(&working);
      {
        ScopedLock hold(jobMapLock_);
        jobMap_.erase(entry.jobId);
      }
      errorCode_ = kNoError;
      mainCode_ = kJobEndedMain;
      warningCode_ = kNoWarning;
      clearModule();
      // The text shows the cleared codes; otherwise an error shown for the ended job would
      // stay, since later reports without error find the codes clear already.
      SetEvent(textEvent_.Get());
      break;
    }
    case RecordKindSetPtrInfo:
      // The error comes from the entry itself, the other two codes from the job.
      errorCode_ = entry.errorCode;
      mainCode_ = job.mainCode;
      warningCode_ = job.warningCode;
      clearModule();
      SetEvent(textEvent_.Get());
      break;
    case RecordKindModuleStatus:
      moduleCode_ = entry.moduleCode;
      std::memcpy(moduleText_, entry.moduleText, sizeof(moduleText_));
      // Set after the module's code and text, and before the event, so the woken text thread finds
      // all three. errorCode_ stays as it was, and since UpdateStatusText looks at it first, a
      // standing error hides the module's text.
      warningCode_ = kModuleStatusWarning;
      SetEvent(textEvent_.Get());
      break;
    default:
      break;
  }
}

void CStatusMonitorDlg::QueueOpeningRecord() {
  // Makes the opening record go in once, however often this is called.
  if (openingQueued_) return;
  openingQueued_ = true;
  StatusQueueEntry entry = MakeStatusQueueEntry(openingRecord_);
  entry.showFlag = 0;
  entry.pages = pages_;
  PushRecord(entry);
}

void CStatusMonitorDlg::OnTimer(UINT_PTR id) {
  switch (id) {
    case kOpeningRecordTimer: {
      // A window timer repeats until it is killed, and this one is meant for a single run.
      KillTimer(kOpeningRecordTimer);
      QueueOpeningRecord();
      SetForegroundWindow();
      CClientDC dc(&statusEdit_);
      savedBkColor_ = dc.GetBkColor();
      break;
    }
    case kCloseTimer:
      KillTimer(kCloseTimer);
      // Posted, so that the close runs from the message queue after this handler has returned.
      PostMessage(WM_CLOSE);
      break;
    case kRefreshTimer:
      if (closing_ == 0 && openingRecord_.errorCode == kNoError && RefreshJobList(nullptr))
        SetEvent(listRefreshEvent_.Get());
      break;
    default:
      break;
  }
  CDialog::OnTimer(id);
}

void CStatusMonitorDlg::OnClose() {
  // The exchange lets one close through and turns later ones away. It comes before the waits
  // because the workers' loops end on this flag.
  if (closing_.exchange(1) != 0) return;
  KillTimer(kRefreshTimer);
  // Every wait lets the workers' sends to the window through, so a worker writing a control
  // finishes; the events are closed only once every worker has ended.
  // The record consumer resets the event once its own wait is over, maybe before this wait
  // has seen it set; the flag, cleared first, tells the end all the same.
  while (reconnecting_ != 0) WaitLettingSendsThrough(reconnectDoneEvent_.Get(), kFlagPollMs);
  // The consumer is waited for first, since it still sets the text and list events and changes the
  // codes that the other workers use.
  WaitLettingSendsThrough(consumerEndedEvent_.Get());
  if (cancelling_ != 0) WaitLettingSendsThrough(cancelDoneEvent_.Get());
  if (blinking_ != 0) {
    blinking_ = 0;
    WaitLettingSendsThrough(blinkEndedEvent_.Get());
  }
  // The text thread waits on this event without a limit, so it has to be woken to see that the
  // window is closing.
  SetEvent(textEvent_.Get());
  WaitLettingSendsThrough(textEndedEvent_.Get());
  // A blink the text thread started after the check above stops too.
  blinking_ = 0;
  SetEvent(listRefreshEvent_.Get());
  WaitLettingSendsThrough(listEndedEvent_.Get());
  // A worker sets its ended event shortly before it returns; only its thread handle shows that it
  // has really finished with the window.
  WaitForWorkers();
  CloseEvents();

  {
    ScopedLock hold(jobMapLock_);
    jobMap_.clear();
  }
  textTable_.clear();
  StatusQueueEntry entry;
  while (PopRecord(&entry)) {
  }
  if (windowMutex_) {
    // Closing the handle alone would leave the mutex owned by this thread.
    ReleaseMutex(windowMutex_.Get());
    windowMutex_.Reset();
  }
  CDialog::OnClose();
}
