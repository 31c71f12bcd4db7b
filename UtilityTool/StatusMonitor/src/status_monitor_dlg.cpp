/*
 * Runs the status window of one printer. The constructor copies the opening record, and
 * OnInitDialog claims the printer's mutex, fills the controls, creates the events and starts the
 * worker threads. Later records arrive through OnPrinterRecord, which refreshes the device fields
 * and queues an entry with PushRecord; PopRecord takes entries out again. handOverLock_ lets one
 * record in at a time, and queueLock_ guards the queue itself.
 */
#include "status_monitor_dlg.h"

#include "status_monitor_app.h"

#include <cstring>
#include <optional>

namespace {

// Headings of the job list's columns, by text table id, with their widths.
struct JobColumn {
  LONG textId;
  int width;
};
constexpr JobColumn kJobColumns[] = {
    {.textId = 107, .width = 150},  // Document Name
    {.textId = 108, .width = 120},  // Status
    {.textId = 111, .width = 120},  // Owner
    {.textId = 122, .width = 100},  // Pages
    {.textId = 109, .width = 150},  // Submitted
};

struct Caption {
  int id;
  const WCHAR* text;
};
constexpr Caption kCaptions[] = {
    {.id = IDC_SERIAL_LABEL, .text = TEXT("Device S/N:")},
    {.id = IDC_DEVICE_ID_LABEL, .text = TEXT("Device ID:")},
    {.id = IDC_PORT_LABEL, .text = TEXT("Port Name:")},
    {.id = IDC_JOB_LIST_LABEL, .text = TEXT("Print Job List")},
    {.id = IDC_STATUS_LABEL, .text = TEXT("Printer Status")},
    {.id = IDC_CANCEL_JOB, .text = TEXT("Cancel Job")},
};

// Grid lines, full-row select, one-click activation, double buffering, single row, automatic
// column sizing.
constexpr DWORD kJobListExStyle = 0x10050061;
// COLORREF holds blue, green, red from high to low byte, so this is red CF, green F2, blue F7: a
// pale blue.
constexpr COLORREF kJobListColor = 0xF7F2CF;
// Several rows may be selected; headers shown; plain report rows.
constexpr DWORD kJobListStyleCleared = LVS_TYPEMASK | LVS_SINGLESEL | LVS_OWNERDRAWFIXED |
                                       LVS_ALIGNMASK | LVS_OWNERDATA | LVS_NOSCROLL |
                                       LVS_NOCOLUMNHEADER | LVS_NOSORTHEADER;

// Must not be 0, which TrackPopupMenu returns when the menu is dismissed without a choice.
constexpr UINT kExitCommand = 1;

}  // namespace

BEGIN_MESSAGE_MAP(CStatusMonitorDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_MESSAGE(WM_TRAY_NOTIFY, &CStatusMonitorDlg::OnTrayNotify)
  ON_MESSAGE(WM_PRINTER_RECORD, &CStatusMonitorDlg::OnPrinterRecord)
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_BN_CLICKED(IDC_CANCEL_JOB, &CStatusMonitorDlg::OnBnClickedCancelJob)
  ON_WM_CLOSE()
  ON_WM_CTLCOLOR()
  ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CStatusMonitorDlg::CStatusMonitorDlg(CWnd* parent, const _PRINT_STAUTS* record)
    : CDialog(IDD_STATUS_MONITOR, parent) {
  printerName_ = record->printerName;
  currentJobId_ = record->jobId;
  deviceIdText_.Format(TEXT("%d"), record->deviceId);
  serialText_.Format(TEXT("%s"), record->serialText);
  portText_.Format(TEXT("%s"), record->portName);
  errorCode_ = record->errorCode;
  mainCode_ = record->mainCode;
  warningCode_ = record->warningCode;
  currentKind_ = record->recordKind;
  moduleCode_ = record->moduleCode;
  // Copied by size and not as a string, because a full module text has no terminator.
  std::memcpy(moduleText_, record->moduleText, sizeof(moduleText_));
  openingRecord_ = *record;
  icon_ = AfxGetApp()->LoadIcon(IDI_STATUS_MONITOR);
}

CStatusMonitorDlg::~CStatusMonitorDlg() {
  queue_.clear();
  jobMap_.clear();
  textTable_.clear();
  CloseEvents();
}

void CStatusMonitorDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_JOB_LIST, jobList_);
  DDX_Control(dx, IDC_STATUS_EDIT, statusEdit_);
}

int CStatusMonitorDlg::PushRecord(const StatusQueueEntry& entry) {
  ScopedLock hold(queueLock_);
  if (closing_ == 0) {
    if (std::optional<StatusQueueEntry> dropped = queue_.Push(entry)) {
      CString line;
      line.Format(TEXT("Status queue full: the record of job %u dropped"), dropped->jobId);
      OutputDebugStringW(line);
    }
    // Mirrors the queue's size in an atomic, so it can be read without queueLock_.
    queueCount_ = static_cast<DWORD>(queue_.size());
  }
  return 1;
}

int CStatusMonitorDlg::PopRecord(StatusQueueEntry* entry) {
  ScopedLock hold(queueLock_);
  const bool popped = queue_.Pop(entry);
  queueCount_ = static_cast<DWORD>(queue_.size());
  return popped ? 1 : 0;
}

BOOL CStatusMonitorDlg::PreTranslateMessage(MSG* msg) {
  // Escape and Enter would end the dialog.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
    return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

BOOL CStatusMonitorDlg::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches jobList_ and statusEdit_ to their controls;
  // neither can be used before it.
  CDialog::OnInitDialog();
  SetIcon(icon_, TRUE);
  SetIcon(icon_, FALSE);

  // One window per printer: the mutex is named by the printer alone.
  windowMutex_.Reset(CreateMutexW(nullptr, FALSE, printerName_));
  // An existing mutex still yields a valid handle, so the last error decides. The loser ends with
  // the result that lets PrinterWindowThread try again.
  if (windowMutex_ && GetLastError() == ERROR_ALREADY_EXISTS) {
    ReleaseMutex(windowMutex_.Get());
    windowMutex_.Reset();
    EndDialog(static_cast<int>(kAnotherWindowResult));
    return FALSE;
  }
  // PrinterWindowThread finds windows by this title. It is set only after the mutex is won, so a
  // losing dialog is never found under it, and before opened_ gives the thread's slot back.
  SetWindowText(CString(StatusWindowTitle(printerName_).c_str()));
  if (opened_) opened_();

  SetUpJobList();
  // Comes before the columns are inserted, since their headings are read from textTable_.
  BuildTextTable();
  for (const Caption& caption : kCaptions) SetDlgItemText(caption.id, caption.text);
  SetDlgItemText(IDC_DEVICE_ID_EDIT, deviceIdText_);
  SetDlgItemText(IDC_SERIAL_EDIT, serialText_);
  SetDlgItemText(IDC_PORT_EDIT, portText_);
  for (int column = 0; column < static_cast<int>(std::size(kJobColumns)); ++column) {
    LVCOLUMNW info{};
    info.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    info.fmt = LVCFMT_CENTER;
    info.cx = kJobColumns[column].width;
    info.pszText = const_cast<LPWSTR>(static_cast<LPCWSTR>(textTable_[kJobColumns[column].textId]));
    info.iSubItem = column;
    jobList_.InsertColumn(column, &info);
  }
  MoveToWorkAreaCorner();

  // The events are created before the first worker starts; a worker using one earlier would find
  // no handle.
  for (UniqueEvent* event :
       {&listRefreshEvent_, &listEndedEvent_, &textEvent_, &textEndedEvent_, &blinkEndedEvent_,
        &reconnectStartedEvent_, &reconnectDoneEvent_, &cancelDoneEvent_, &consumerEndedEvent_})
    event->Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));

  StartWorker(&JobListViewThread);
  StartWorker(&StatusTextThread);
  StartWorker(&RecordConsumerThread);
  statusEdit_.SetTextColor(0);
  SetTimer(1, 200, nullptr);
  SetTimer(4, 5000, nullptr);
  return TRUE;
}

void CStatusMonitorDlg::SetUpJobList() {
  // ModifyStyle removes the first set of bits before adding the second, so the old view type is
  // gone when LVS_REPORT goes in.
  jobList_.ModifyStyle(kJobListStyleCleared, LVS_REPORT | LVS_SHOWSELALWAYS);
  jobList_.SetExtendedStyle(kJobListExStyle);
  jobList_.SetBkColor(kJobListColor);
  jobList_.SetTextBkColor(kJobListColor);
}

void CStatusMonitorDlg::MoveToWorkAreaCorner() {
  RECT workArea{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0)) return;
  RECT window{};
  GetWindowRect(&window);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  // With a work area ending at 1920 by 1040 and a window of 400 by 300, the corner lands at 1520,
  // 740, clear of a taskbar at the bottom or right.
  MoveWindow(workArea.right - width, workArea.bottom - height, width, height);
}

LRESULT CStatusMonitorDlg::OnPrinterRecord(WPARAM, LPARAM lParam) {
  // Tested before the lock: once closing, the locks may be gone with the window's object.
  if (closing_ != 0 || lParam == 0) return 0;
  ScopedLock hold(handOverLock_);
  // Closing may have begun while this call waited for the lock.
  if (closing_ != 0) return 0;
  // The sender frees its record soon after SendMessageW returns, so nothing here may keep the
  // pointer.
  const _PRINT_STAUTS record = *reinterpret_cast<const _PRINT_STAUTS*>(lParam);
  // Goes in ahead of the new entry, so the older state is handled first.
  QueueOpeningRecord();
  const StatusQueueEntry entry = MakeStatusQueueEntry(record);
  CString serial;
  serial.Format(TEXT("%s"), record.serialText);
  CString deviceId;
  deviceId.Format(TEXT("%d"), record.deviceId);
  // Written only when they change: every record of a printer carries them, and each write
  // repaints the edits.
  if (!serial.IsEmpty() && (serial != serialText_ || deviceId != deviceIdText_)) {
    // An empty serial number leaves both edits alone, even when the device id differs.
    serialText_ = serial;
    deviceIdText_ = deviceId;
    SetDlgItemText(IDC_SERIAL_EDIT, serialText_);
    SetDlgItemText(IDC_DEVICE_ID_EDIT, deviceIdText_);
  }
  // Takes queueLock_ while handOverLock_ is held; taking them in the opposite order elsewhere
  // could deadlock.
  PushRecord(entry);
  return 0;
}

void CStatusMonitorDlg::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  RECT client{};
  GetClientRect(&client);
  // Centres the icon: a client width of 40 and an icon width of 32 give (40 - 32 + 1) / 2 = 4.
  const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
  dc.DrawIcon(x, y, icon_);
}

HCURSOR CStatusMonitorDlg::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(icon_); }

LRESULT CStatusMonitorDlg::OnTrayNotify(WPARAM iconId, LPARAM mouseMessage) {
  if (iconId != IDI_STATUS_MONITOR) return 1;
  if (mouseMessage == WM_LBUTTONDBLCLK) {
    ShowWindow(SW_SHOWNORMAL);
    SetForegroundWindow();
  } else if (mouseMessage == WM_RBUTTONUP) {
    POINT cursor{};
    GetCursorPos(&cursor);
    CMenu menu;
    if (menu.CreatePopupMenu() && menu.AppendMenu(MF_STRING, kExitCommand, TEXT("Exit"))) {
      // Without the foreground, a tray menu stays open when the user clicks elsewhere.
      SetForegroundWindow();
      const UINT chosen = static_cast<UINT>(
          menu.TrackPopupMenu(TPM_CENTERALIGN | TPM_VCENTERALIGN | TPM_RETURNCMD, cursor.x,
                              cursor.y, this));
      // Takes the same route as the title bar's close button, so OnClose runs its usual shutdown.
      if (chosen == kExitCommand) SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    }
  }
  return 0;
}

// The workers must have ended by now, since they may wait on these handles.
void CStatusMonitorDlg::CloseEvents() {
  for (UniqueEvent* event :
       {&listRefreshEvent_, &listEndedEvent_, &textEvent_, &textEndedEvent_, &blinkEndedEvent_,
        &reconnectStartedEvent_, &reconnectDoneEvent_, &cancelDoneEvent_, &consumerEndedEvent_})
    event->Reset();
}
