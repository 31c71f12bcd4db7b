// The status window of one printer: a modal dialog on its own thread, built from the printer's
// record. Records handed over later wait in its queue.
#pragma once

#include "critical_section.h"
#include "edit_ex.h"
#include "resource.h"
#include "status_record.h"
#include "status_record_queue.h"
#include "unique_handle.h"

#include <afxcmn.h>
#include <afxwin.h>

#include <atomic>
#include <functional>
#include <map>
#include <utility>
#include <vector>

// wParam the icon id (128), lParam the mouse message.
inline constexpr UINT WM_TRAY_NOTIFY = WM_USER + 909;

// One job of the window's job list, stored under its spooler job id.
using PrintJobEntry = _PRINT_STAUTS;

class CStatusMonitorDlg : public CDialog {
 public:
  // The modal result when another window of the same printer is open or opening.
  static constexpr INT_PTR kAnotherWindowResult = 4;

  // `record` is copied; no parent window is given.
  CStatusMonitorDlg(CWnd* parent, const _PRINT_STAUTS* record);
  ~CStatusMonitorDlg() override;

  // Called on the window's thread once the window is open and has its title: from then on
  // records for its printer are handed to it.
  void SetOpenedHandler(std::function<void()> opened) { opened_ = std::move(opened); }

  // Queues a copy of the entry (StatusRecordQueue), unless the window is closing; an entry a
  // full queue drops is named in the debug output. Always 1.
  int PushRecord(const StatusQueueEntry& entry);
  // Moves the oldest entry out: 1, or 0 when the queue is empty.
  int PopRecord(StatusQueueEntry* entry);

  void BuildTextTable();

  // The status-text file's text of the code: true when it has a non-empty one.
  static bool GetStatusText(StatusCode code, CString* text);
  // Brings jobMap up to date from the spooler and the record (none: from the spooler alone);
  // the record's job gets an entry only when the spooler lists it. False when the printer
  // cannot be opened or its jobs cannot be read; a printer the spooler no longer has leaves
  // the map empty and the list woken, so the window closes.
  bool RefreshJobList(const _PRINT_STAUTS* record);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;

  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg LRESULT OnTrayNotify(WPARAM iconId, LPARAM mouseMessage);
  afx_msg LRESULT OnPrinterRecord(WPARAM, LPARAM record);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnBnClickedCancelJob();
  afx_msg void OnClose();

  DECLARE_MESSAGE_MAP()

 private:
  void SetUpJobList();
  void MoveToWorkAreaCorner();
  void CloseEvents();
  // Starts a worker of this window; OnClose waits for every one before it frees anything.
  bool StartWorker(LPTHREAD_START_ROUTINE routine);
  // Waits for the event while delivering the messages other threads send to this one; false
  // when the time ran out first.
  static bool WaitLettingSendsThrough(HANDLE event, DWORD milliseconds = INFINITE);
  void WaitForWorkers();
  void ConsumeRecords();
  // Queues the entry of the record that opened the window, once: at timer 1, or before the
  // first record that reaches the window sooner, which it would otherwise undo.
  void QueueOpeningRecord();
  void HandleEntry(const StatusQueueEntry& entry);
  void ShowStatusTexts();
  // The codes one update of the status text shows.
  struct StatusTexts {
    StatusCode error, main, warning;
    StatusRecordKind kind;
  };
  void UpdateStatusText(const StatusTexts& codes, CString& text);
  void Blink();
  void RebuildJobList();
  void CancelJob();
  void Reconnect();

  friend DWORD WINAPI RecordConsumerThread(LPVOID window);
  friend DWORD WINAPI StatusTextThread(LPVOID window);
  friend DWORD WINAPI BlinkThread(LPVOID window);
  friend DWORD WINAPI JobListViewThread(LPVOID window);
  friend DWORD WINAPI CancelJobThread(LPVOID window);
  friend DWORD WINAPI ReconnectThread(LPVOID window);
  friend int GetJobStatusText(CStatusMonitorDlg* window, DWORD status, CString* text);

  HICON icon_ = nullptr;
  CListCtrl jobList_;
  std::atomic<LONG> closing_{0};
  CString printerName_;
  CString portText_;
  CString serialText_;
  CString deviceIdText_;
  // This and pages_ are written by the record consumer and read by the refresh on the window
  // thread as well.
  std::atomic<DWORD> currentJobId_{0};
  StatusCode errorCode_ = 0;
  StatusCode mainCode_ = 0;
  StatusCode warningCode_ = 0;
  std::atomic<LONG> reconnecting_{0};
  std::map<DWORD, PrintJobEntry> jobMap_;
  // Live as long as the window's object: a record handed over while the modal loop runs on
  // after OnClose still enters the hand-over lock.
  CriticalSection handOverLock_;
  CriticalSection listLock_;
  CriticalSection jobMapLock_;
  CriticalSection textLock_;
  CriticalSection queueLock_;
  // Manual-reset, made at OnInitDialog and closed once every worker has ended.
  UniqueEvent listRefreshEvent_;
  UniqueEvent listEndedEvent_;
  UniqueEvent textEvent_;
  UniqueEvent textEndedEvent_;
  UniqueEvent blinkEndedEvent_;
  UniqueEvent reconnectStartedEvent_;
  UniqueEvent reconnectDoneEvent_;
  UniqueEvent cancelDoneEvent_;
  UniqueEvent consumerEndedEvent_;
  UniqueKernelHandle windowMutex_;
  std::atomic<LONG> blinking_{0};
  COLORREF savedBkColor_ = 0;
  std::map<LONG, CString> textTable_;
  std::atomic<LONG> pages_{0};
  _PRINT_STAUTS openingRecord_{};
  bool openingQueued_ = false;  // the window thread's
  std::atomic<LONG> cancelling_{0};
  DWORD cancelJobId_ = 0;
  CEditEx statusEdit_;
  StatusRecordQueue queue_;
  std::atomic<DWORD> queueCount_{0};
  StatusRecordKind currentKind_ = RecordKindShowStatus;
  DWORD moduleCode_ = 0;
  WCHAR moduleText_[kModuleTextChars] = {};
  std::function<void()> opened_;
  // Every worker started, running or ended; guarded by workersLock_.
  std::vector<UniqueThread> workers_;
  CriticalSection workersLock_;
};

DWORD WINAPI RecordConsumerThread(LPVOID window);
DWORD WINAPI StatusTextThread(LPVOID window);
DWORD WINAPI BlinkThread(LPVOID window);
DWORD WINAPI JobListViewThread(LPVOID window);
DWORD WINAPI CancelJobThread(LPVOID window);
DWORD WINAPI ReconnectThread(LPVOID window);

// The spooler's level-2 information of the printer and of its jobs, in zero-filled global
// memory the caller then owns; what the owners held is freed first, and nothing is kept on a
// failure. `jobCount` gets the number of jobs in the job buffer, which is less than the
// printer's count when jobs ended between the two reads.
bool EnumPrinterJobs(CStatusMonitorDlg* window, HANDLE printer, UniqueGlobalMemory* jobs,
                     UniqueGlobalMemory* info, DWORD* jobCount);
// The text of a job's JOB_STATUS bits as the list shows it. Always 1.
int GetJobStatusText(CStatusMonitorDlg* window, DWORD status, CString* text);
