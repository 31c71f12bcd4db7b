/*
 * Runs a dialog through the class library and records what its handlers saw in one shared, locked
 * log, so that a test on another thread can wait for entries. Message maps route painting,
 * notifications, a timer and private messages to the handlers, and the reflected ones run in the
 * control's own class. Set-up has an order: the combo box is filled, the exchange binds the
 * control members, and then the list and the status edit are used through them.
 */
#include "mfc_dialogs.h"

#include <algorithm>
#include <utility>

namespace mfc_test {

namespace {

std::mutex& LogLock() {
  static std::mutex lock;
  return lock;
}

std::vector<std::string>& Entries() {
  static std::vector<std::string> entries;
  return entries;
}

}  // namespace

void Log::Add(std::string entry) {
  std::lock_guard lock(LogLock());
  Entries().push_back(std::move(entry));
}

// Takes and empties the log under one lock, so an entry being added lands either in this batch or
// in the next.
std::vector<std::string> Log::Take() {
  std::lock_guard lock(LogLock());
  return std::exchange(Entries(), {});
}

bool Log::Has(const std::string& entry) {
  std::lock_guard lock(LogLock());
  return std::find(Entries().begin(), Entries().end(), entry) != Entries().end();
}

BEGIN_MESSAGE_MAP(ColourEdit, CEdit)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

ColourEdit::~ColourEdit() {
  if (brush) DeleteObject(brush);
}

void ColourEdit::SetBkColor(COLORREF colour) {
  colour_ = colour;
  // The previous brush is freed before it is replaced; Invalidate then repaints, which asks
  // CtlColor for the new one.
  if (brush) DeleteObject(brush);
  brush = CreateSolidBrush(colour);
  Invalidate(TRUE);
}

// Null, returned while SetBkColor has made no brush, leaves the colours to the default handling.
HBRUSH ColourEdit::CtlColor(CDC* dc, UINT /*ctlColor*/) {
  Log::Add("edit ctlcolor");
  if (!brush) return nullptr;
  dc->SetBkColor(colour_);
  dc->SetTextColor(RGB(0, 0, 0x80));
  return brush;
}

BOOL KeyEdit::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN) Log::Add("edit key " + std::to_string(msg->wParam));
  return CEdit::PreTranslateMessage(msg);
}

// The list takes the reflected click itself, so the dialog's NM_CLICK entry is not run for it.
BEGIN_MESSAGE_MAP(NotifyList, CListBox)
  ON_NOTIFY_REFLECT(NM_CLICK, &NotifyList::OnClickReflect)
END_MESSAGE_MAP()

void NotifyList::OnClickReflect(NMHDR* header, LRESULT* result) {
  Log::Add("list reflected click " + std::to_string(header->idFrom));
  *result = 5;
}

IMPLEMENT_DYNAMIC(MainDlg, CDialog)

BEGIN_MESSAGE_MAP(MainDlg, CDialog)
  ON_BN_CLICKED(IDC_PRESS, &MainDlg::OnPress)
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_WM_CTLCOLOR()
  ON_MESSAGE(WM_PRIVATE_WORKER, &MainDlg::OnPrivate)
  ON_MESSAGE(WM_SEND_NOTIFIES, &MainDlg::OnSendNotifies)
  ON_MESSAGE(WM_COMMANDHELP, &MainDlg::OnCommandHelp)
  ON_NOTIFY(NM_CLICK, IDC_ITEMS, &MainDlg::OnItemsClick)
  ON_NOTIFY(NM_SETFOCUS, IDC_ITEMS, &MainDlg::OnItemsSetFocus)
END_MESSAGE_MAP()

void MainDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_NAME, nameEdit);
  DDX_Control(dx, IDC_STATUS, status);
  DDX_Control(dx, IDC_ITEMS, items);
  DDX_Control(dx, IDC_KIND, kindBox);
  DDX_Text(dx, IDC_NAME, name);
  DDX_Text(dx, IDC_COUNT, count);
  DDX_Text(dx, IDC_SIZE, size);
  DDX_Check(dx, IDC_SHOW, show);
  // The value is an index into the radio group that begins at IDC_FAST: 2 checks IDC_SLOW.
  DDX_Radio(dx, IDC_FAST, speed);
  DDX_CBIndex(dx, IDC_KIND, kind);
}

// Runs on the worker thread. SendMessage blocks until the dialog's thread has run OnPrivate, and
// wParam carries the worker's id for the comparison there.
UINT SendPrivate(LPVOID param) {
  auto* dialog = static_cast<MainDlg*>(param);
  dialog->SendMessage(WM_PRIVATE_WORKER, GetCurrentThreadId(), 0);
  return 0;
}

BOOL MainDlg::OnInitDialog() {
  thread_ = GetCurrentThreadId();
  // The combo box is filled before the exchange selects its entry.
  HWND combo = ::GetDlgItem(m_hWnd, IDC_KIND);
  for (const char16_t* entry : {u"Card", u"Ribbon", u"Film"})
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  // Runs DoDataExchange, which gives `items` and `status` their windows; the calls below need
  // them.
  CDialog::OnInitDialog();
  items.AddString(u"First");
  items.AddString(u"Second");
  status.SetWindowText(u"Ready");
  status.SetBkColor(RGB(0xFF, 0xA5, 0x00));
  Log::Add("init");
  if (endInInit) {
    // DoModal returns this 5. Neither the timer nor the worker is started on this path.
    EndDialog(5);
    return FALSE;
  }
  SetTimer(7, 20);
  AfxBeginThread(&SendPrivate, this);
  return initFalse ? FALSE : TRUE;
}

BOOL MainDlg::PreTranslateMessage(MSG* msg) {
  // TRUE means handled: Escape does not reach IsDialogMessage, which would cancel the dialog.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    Log::Add("dialog swallowed escape");
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

void MainDlg::OnPress() {
  Log::Add("press");
  if (pressOpensSmall) {
    SmallDlg small(this);
    smallResult = small.DoModal();
    Log::Add(std::string("small ended, owner enabled ") + (IsWindowEnabled() ? "1" : "0"));
  }
}

void MainDlg::OnTimer(UINT_PTR id) {
  Log::Add("timer " + std::to_string(id));
  // Makes the repeating timer fire once.
  KillTimer(id);
  CDialog::OnTimer(id);
}

void MainDlg::OnDestroy() {
  Log::Add(std::string("destroy, was visible ") + (IsWindowVisible() ? "1" : "0"));
  CDialog::OnDestroy();
}

HBRUSH MainDlg::OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) {
  const bool isStatus = control && control->m_hWnd == status.m_hWnd;
  // The base reflects the question to the control, so the brush from ColourEdit::CtlColor comes
  // back here.
  HBRUSH brush = CDialog::OnCtlColor(dc, control, ctlColor);
  if (isStatus)
    Log::Add(std::string("dialog ctlcolor got edit brush ") + (brush == status.brush ? "1" : "0"));
  return brush;
}

LRESULT MainDlg::OnPrivate(WPARAM wParam, LPARAM /*lParam*/) {
  const bool fromWorker = static_cast<DWORD>(wParam) != thread_ && GetCurrentThreadId() == thread_;
  Log::Add(std::string("private from worker ") + (fromWorker ? "1" : "0"));
  return 0;
}

LRESULT MainDlg::OnSendNotifies(WPARAM /*wParam*/, LPARAM /*lParam*/) {
  NMHDR header{items.m_hWnd, IDC_ITEMS, static_cast<UINT>(NM_CLICK)};
  // Sent, not posted, so what a handler stores in *result is returned here: 5 from the list for
  // the click, then 3 from the dialog for the focus.
  const LRESULT click = SendMessage(WM_NOTIFY, IDC_ITEMS, reinterpret_cast<LPARAM>(&header));
  header.code = static_cast<UINT>(NM_SETFOCUS);
  const LRESULT focus = SendMessage(WM_NOTIFY, IDC_ITEMS, reinterpret_cast<LPARAM>(&header));
  Log::Add("notify results " + std::to_string(click) + " " + std::to_string(focus));
  return 0;
}

// CWinApp::OnHelp turns ID_HELP into this message; TRUE says that the request was answered.
LRESULT MainDlg::OnCommandHelp(WPARAM /*wParam*/, LPARAM /*lParam*/) {
  Log::Add("help");
  return TRUE;
}

void MainDlg::OnItemsClick(NMHDR* /*header*/, LRESULT* result) {
  Log::Add("dialog click");
  *result = 0;
}

void MainDlg::OnItemsSetFocus(NMHDR* header, LRESULT* result) {
  Log::Add("dialog setfocus " + std::to_string(header->idFrom));
  *result = 3;
}

}  // namespace mfc_test
