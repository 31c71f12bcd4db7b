// The job list of a status window: the jobs of its printer from the status records and the
// spooler, the rows of list view 1001, job cancelling and the reconnect after a lost link.
#include "status_monitor_dlg.h"

#include <printercomm/printer_port.h>

#include "unique_printer.h"

#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>
#include <wide_string.h>

namespace {

// Names this long or longer are not shown.
constexpr size_t kLongestName = 129;
constexpr DWORD kReconnectStartWaitMs = 2000;
constexpr DWORD kReconnectPauseMs = 2000;
constexpr DWORD kCancelPollMs = 200;
constexpr DWORD kIdentityBlockBytes = 40;
// The row of a job that no rebuild has shown yet: a click on row 0 must not find it.
constexpr LONG kNoListRow = -1;

// Status bits in the order they are tested, with their text-table rows; the last match wins.
struct JobStatusText {
  DWORD bits;
  LONG textId;
};
constexpr JobStatusText kJobStatusTexts[] = {
    {.bits = JOB_STATUS_ERROR, .textId = 117},                         // Error
    {.bits = JOB_STATUS_ERROR | JOB_STATUS_PAPEROUT, .textId = 118},   // Card out
    {.bits = JOB_STATUS_PRINTING, .textId = 112},                      // Printing...
    {.bits = JOB_STATUS_PRINTED, .textId = 113},                       // Print over
    {.bits = JOB_STATUS_OFFLINE, .textId = 119},                       // Outline
    {.bits = JOB_STATUS_DELETING, .textId = 115},                      // Deleting job...
    {.bits = JOB_STATUS_DELETED, .textId = 116},                       // Job deleted
    {.bits = JOB_STATUS_PAUSED, .textId = 114},                        // Print pause
};
constexpr LONG kWaitingTextId = 120;
constexpr LONG kSelectJobTextId = 121;

template <size_t N>
void SetField(WCHAR (&field)[N], const WCHAR* text) {
  std::memset(field, 0, sizeof(field));
  if (!text) return;
  const WideStringView view(text);
  std::copy_n(view.begin(), std::min(view.size(), N - 1), field);
}

// A spooler name: empty when too long to show; else cut to what the field holds.
template <size_t N>
void SetName(WCHAR (&field)[N], const WCHAR* text) {
  std::memset(field, 0, sizeof(field));
  if (!text || WideStringView(text).size() > kLongestName) return;
  SetField(field, text);
}

template <size_t N>
void SetSubmitted(WCHAR (&field)[N], const SYSTEMTIME& universal) {
  SYSTEMTIME local{};
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) local = universal;
  CString text;
  text.Format(TEXT("%d/%02d/%02d %02d:%02d:%02d"), local.wYear, local.wMonth, local.wDay,
              local.wHour, local.wMinute, local.wSecond);
  SetField(field, text);
}

template <size_t N>
void SetNumber(WCHAR (&field)[N], LONG value) {
  CString text;
  text.Format(TEXT("%d"), value);
  SetField(field, text);
}

HGLOBAL ZeroedBuffer(DWORD size) {
  return GlobalAlloc(GPTR, std::max<DWORD>(size, 1));
}

BYTE* Bytes(const UniqueGlobalMemory& buffer) {
  return static_cast<BYTE*>(buffer.Get());
}

// One row of list view 1001, copied out of the job map.
struct JobRow {
  CString document, status, owner, pages, submitted;
};

}  // namespace

int GetJobStatusText(CStatusMonitorDlg* window, DWORD status, CString* text) {
  LONG id = status == 0 ? kWaitingTextId : 0;
  for (const JobStatusText& row : kJobStatusTexts)
    if ((status & row.bits) == row.bits) id = row.textId;
  const auto found = window->textTable_.find(id);
  *text = found == window->textTable_.end() ? CString() : found->second;
  return 1;
}

bool EnumPrinterJobs(CStatusMonitorDlg*, HANDLE printer, UniqueGlobalMemory* jobs,
                     UniqueGlobalMemory* info, DWORD* jobCount) {
  jobs->Reset();
  info->Reset();
  *jobCount = 0;
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed == 0) return false;
  info->Reset(ZeroedBuffer(needed));
  if (!*info || !GetPrinterW(printer, 2, Bytes(*info), needed, &needed)) {
    info->Reset();
    return false;
  }
  const DWORD count = reinterpret_cast<PRINTER_INFO_2W*>(Bytes(*info))->cJobs;
  DWORD returned = 0;
  needed = 0;
  if (!EnumJobsW(printer, 0, count, 2, nullptr, 0, &needed, &returned) &&
      GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    info->Reset();
    return false;
  }
  // The jobs may grow between the two calls: ask again with the size then needed.
  for (int attempt = 0; attempt < 4; ++attempt) {
    jobs->Reset(ZeroedBuffer(needed));
    if (!*jobs) break;
    if (EnumJobsW(printer, 0, count, 2, Bytes(*jobs), needed, &needed, &returned)) {
      *jobCount = std::min(returned, count);
      return true;
    }
    const DWORD error = GetLastError();
    jobs->Reset();
    if (error != ERROR_INSUFFICIENT_BUFFER) break;
  }
  info->Reset();
  return false;
}

bool CStatusMonitorDlg::RefreshJobList(const _PRINT_STAUTS* record) {
  ScopedLock hold(jobMapLock_);
  if (closing_ != 0) return true;
  // The spooler is read first: a record's job gets a row only when the spooler lists it, so
  // that a sender's made-up job ids leave nothing behind.
  UniqueGlobalMemory jobs;
  UniqueGlobalMemory info;
  DWORD count = 0;
  {
    UniquePrinterHandle printer;
    if (!OpenPrinterW(const_cast<LPWSTR>(static_cast<LPCWSTR>(printerName_)), printer.Put(),
                      nullptr)) {
      // The printer is gone: its window closes as one whose jobs have all ended.
      if (GetLastError() == ERROR_INVALID_PRINTER_NAME) {
        jobMap_.clear();
        SetEvent(listRefreshEvent_.Get());
      }
      return false;
    }
    if (!EnumPrinterJobs(this, printer.Get(), &jobs, &info, &count)) return false;
  }
  const auto* listed = reinterpret_cast<const JOB_INFO_2W*>(Bytes(jobs));

  if (record) {
    auto found = jobMap_.find(record->jobId);
    if (found == jobMap_.end()) {
      if (std::any_of(listed, listed + count,
                      [record](const JOB_INFO_2W& job) { return job.JobId == record->jobId; })) {
        found = jobMap_.emplace(record->jobId, *record).first;
        found->second.listRow = kNoListRow;
        currentJobId_ = record->jobId;
      }
    } else {
      found->second.errorCode = record->errorCode;
      found->second.mainCode = record->mainCode;
      found->second.warningCode = record->warningCode;
    }
    if (found != jobMap_.end()) {
      PrintJobEntry& entry = found->second;
      if (entry.warningCode == kAlwaysShownWarning && entry.errorCode == kNoError)
        entry.errorCode = 0x45000201;
      if (entry.errorCode == kConnectionFailedError && reconnecting_ == 0) {
        CString text;
        GetJobStatusText(this, JOB_STATUS_ERROR, &text);
        SetField(entry.jobStatusText, text);
        // Set before the thread starts; the thread clears it however it ends.
        ResetEvent(reconnectDoneEvent_.Get());
        reconnecting_ = 1;
        const bool started = StartWorker(&ReconnectThread);
        if (!started) reconnecting_ = 0;
        // The spooler's jobs are left as they were. The thread looks at the map first: the
        // wait runs without the lock.
        jobs.Reset();
        info.Reset();
        hold.Leave();
        if (started) {
          WaitForSingleObject(reconnectStartedEvent_.Get(), kReconnectStartWaitMs);
          ResetEvent(reconnectStartedEvent_.Get());
        }
        return true;
      }
    }
  }

  if (count == 0) {
    jobMap_.clear();
  } else {
    const JOB_INFO_2W* job = listed;
    for (DWORD i = 0; i < count; ++i, ++job) {
      CString status;
      auto found = jobMap_.find(job->JobId);
      LONG pages = static_cast<LONG>(job->PagesPrinted);
      if (found == jobMap_.end()) {
        PrintJobEntry entry{};
        entry.jobId = job->JobId;
        entry.listRow = kNoListRow;
        entry.errorCode = kNoError;
        entry.warningCode = kNoWarning;
        found = jobMap_.emplace(job->JobId, entry).first;
        GetJobStatusText(this, job->Status, &status);
      } else if (job->JobId == currentJobId_) {
        GetJobStatusText(this, found->second.errorCode == kNoError ? job->Status : JOB_STATUS_ERROR,
                         &status);
        pages = pages_;
      } else {
        GetJobStatusText(this, job->Status, &status);
      }
      PrintJobEntry& entry = found->second;
      SetName(entry.documentName, job->pDocument);
      SetNumber(entry.pagesText, pages);
      SetField(entry.jobStatusText, status);
      SetName(entry.ownerName, job->pUserName);
      SetSubmitted(entry.submittedText, job->Submitted);
    }
  }
  return true;
}

DWORD WINAPI JobListViewThread(LPVOID window) {
  static_cast<CStatusMonitorDlg*>(window)->RebuildJobList();
  return 0;
}

void CStatusMonitorDlg::RebuildJobList() {
  while (closing_ == 0) {
    ScopedLock list(listLock_);
    WaitForSingleObject(listRefreshEvent_.Get(), INFINITE);
    ResetEvent(listRefreshEvent_.Get());
    if (closing_ != 0) break;
    // The rows are copied under the map's lock and written without it: the window thread
    // takes that lock too (the periodic refresh, the Cancel Job click).
    std::vector<JobRow> rows;
    bool empty = false;
    {
      ScopedLock map(jobMapLock_);
      empty = jobMap_.empty() && reconnecting_ == 0;
      LONG row = 0;
      for (auto& [id, entry] : jobMap_) {
        entry.listRow = row++;
        rows.push_back({.document = entry.documentName,
                        .status = entry.jobStatusText,
                        .owner = entry.ownerName,
                        .pages = entry.pagesText,
                        .submitted = entry.submittedText});
      }
    }
    jobList_.DeleteAllItems();
    if (empty) {
      if (closing_ == 0) PostMessage(WM_CLOSE);
      break;
    }
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      const JobRow& job = rows[r];
      if (jobList_.InsertItem(r, job.document) != r || !jobList_.SetItemText(r, 1, job.status) ||
          !jobList_.SetItemText(r, 2, job.owner) || !jobList_.SetItemText(r, 3, job.pages) ||
          !jobList_.SetItemText(r, 4, job.submitted))
        break;
    }
  }
  SetEvent(listEndedEvent_.Get());
}

void CStatusMonitorDlg::OnBnClickedCancelJob() {
  // One cancel at a time.
  if (cancelling_ != 0 || closing_ != 0) return;
  const int selected = jobList_.GetNextItem(-1, LVNI_SELECTED);
  if (selected < 0) {
    MessageBox(textTable_[kSelectJobTextId], AfxGetAppName(), MB_OK);
    return;
  }
  ScopedLock hold(jobMapLock_);
  for (auto& [id, entry] : jobMap_) {
    if (entry.listRow != selected) continue;
    CString text;
    GetJobStatusText(this, JOB_STATUS_DELETING, &text);
    SetField(entry.jobStatusText, text);
    cancelJobId_ = id;
    cancelling_ = 1;
    if (!StartWorker(&CancelJobThread)) {
      cancelling_ = 0;
      cancelJobId_ = 0;
    }
    break;
  }
}

DWORD WINAPI CancelJobThread(LPVOID window) {
  static_cast<CStatusMonitorDlg*>(window)->CancelJob();
  return 0;
}

void CStatusMonitorDlg::CancelJob() {
  CWnd* button = GetDlgItem(IDC_CANCEL_JOB);
  if (button) button->EnableWindow(FALSE);
  const DWORD jobId = cancelJobId_;
  UniquePrinterHandle printer;
  if (OpenPrinterW(const_cast<LPWSTR>(static_cast<LPCWSTR>(printerName_)), printer.Put(),
                   nullptr)) {
    SetJobW(printer.Get(), jobId, 0, nullptr, JOB_CONTROL_DELETE);
    // Until the spooler lists the job no more; a closing window stops waiting.
    while (closing_ == 0) {
      UniqueGlobalMemory jobs;
      UniqueGlobalMemory info;
      DWORD count = 0;
      if (!EnumPrinterJobs(this, printer.Get(), &jobs, &info, &count)) break;
      bool listed = false;
      const auto* job = reinterpret_cast<const JOB_INFO_2W*>(Bytes(jobs));
      for (DWORD i = 0; i < count; ++i) listed = listed || job[i].JobId == jobId;
      if (!listed) break;
      Sleep(kCancelPollMs);
    }
    printer.Reset();
    ScopedLock hold(jobMapLock_);
    jobMap_.erase(jobId);
  }
  // The window is touched before the end is signalled: OnClose frees it after the signal.
  if (button) button->EnableWindow(TRUE);
  SetEvent(listRefreshEvent_.Get());
  cancelJobId_ = 0;
  cancelling_ = 0;
  SetEvent(cancelDoneEvent_.Get());
}

DWORD WINAPI ReconnectThread(LPVOID window) {
  static_cast<CStatusMonitorDlg*>(window)->Reconnect();
  return 0;
}

void CStatusMonitorDlg::Reconnect() {
  bool known = false;
  {
    ScopedLock hold(jobMapLock_);
    known = jobMap_.count(currentJobId_) != 0;
  }
  if (known) {
    SetEvent(reconnectStartedEvent_.Get());
    while (closing_ == 0) {
      printercomm::PrinterPort port;
      BYTE block[kIdentityBlockBytes] = {};
      DWORD length = 0;
      if (port.ReadIdentityBlock(printerName_, block, kIdentityBlockBytes, &length) != 0) break;
      for (DWORD slept = 0; slept < kReconnectPauseMs && closing_ == 0; slept += 50) Sleep(50);
    }
    errorCode_ = kNoError;
    warningCode_ = kNoWarning;
    SetEvent(textEvent_.Get());
  }
  // Whichever way it ends, nobody is left waiting for a reconnect that has gone.
  reconnecting_ = 0;
  SetEvent(reconnectDoneEvent_.Get());
}
