// The status window of one printer: a modal dialog on its own thread, built from the printer's
// record. Records handed over later wait in its queue.
#pragma once

#include "edit_ex.h"
#include "resource.h"
#include "status_queue_entry.h"
#include "status_record.h"

#include <afxcmn.h>
#include <afxwin.h>

#include <atomic>
#include <list>
#include <map>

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

  // Queues a copy of the entry, unless the window is closing. Always 1.
  int PushRecord(const StatusQueueEntry& entry);
  // Moves the oldest entry out: 1, or 0 when the queue is empty.
  int PopRecord(StatusQueueEntry* entry);

  void BuildTextTable();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;

  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg LRESULT OnTrayNotify(WPARAM iconId, LPARAM mouseMessage);
  afx_msg LRESULT OnPrinterRecord(WPARAM, LPARAM record);
  afx_msg void OnClose();

  DECLARE_MESSAGE_MAP()

 private:
  void SetUpJobList();
  void MoveToWorkAreaCorner();
  void CloseEvents();

  HICON icon_ = nullptr;
  CListCtrl jobList_;
  std::atomic<LONG> closing_{0};
  CString printerName_;
  CString portText_;
  CString serialText_;
  CString deviceIdText_;
  DWORD currentJobId_ = 0;
  StatusCode errorCode_ = 0;
  StatusCode mainCode_ = 0;
  StatusCode warningCode_ = 0;
  std::atomic<LONG> reconnecting_{0};
  std::map<DWORD, PrintJobEntry> jobMap_;
  CRITICAL_SECTION handOverLock_{};
  CRITICAL_SECTION listLock_{};
  CRITICAL_SECTION jobMapLock_{};
  CRITICAL_SECTION textLock_{};
  CRITICAL_SECTION queueLock_{};
  // Set once OnInitDialog has initialised the five locks; the destructor deletes them.
  bool locksInitialised_ = false;
  HANDLE listRefreshEvent_ = INVALID_HANDLE_VALUE;
  HANDLE listEndedEvent_ = INVALID_HANDLE_VALUE;
  HANDLE textEvent_ = INVALID_HANDLE_VALUE;
  HANDLE textEndedEvent_ = INVALID_HANDLE_VALUE;
  HANDLE blinkEndedEvent_ = INVALID_HANDLE_VALUE;
  HANDLE reconnectStartedEvent_ = INVALID_HANDLE_VALUE;
  HANDLE reconnectDoneEvent_ = INVALID_HANDLE_VALUE;
  HANDLE cancelDoneEvent_ = INVALID_HANDLE_VALUE;
  HANDLE consumerEndedEvent_ = INVALID_HANDLE_VALUE;
  HANDLE windowMutex_ = INVALID_HANDLE_VALUE;
  std::atomic<LONG> blinking_{0};
  COLORREF savedBkColor_ = 0;
  std::map<LONG, CString> textTable_;
  LONG pages_ = 0;
  _PRINT_STAUTS openingRecord_{};
  std::atomic<LONG> cancelling_{0};
  DWORD cancelJobId_ = 0;
  CEditEx statusEdit_;
  std::list<StatusQueueEntry> queue_;
  std::atomic<DWORD> queueCount_{0};
  StatusRecordKind currentKind_ = RecordKindShowStatus;
  DWORD moduleCode_ = 0;
  WCHAR moduleText_[kModuleTextChars] = {};
};
