/*
 * Sets up the dialog, routes its messages and takes it down again. OnInitDialog binds the
 * controls, creates the events, reads the printer's identity, builds the tables from it and only
 * then starts the workers, because they use all of these. The workers share the state object with
 * the dialog and reach its window through messages. OnDestroy reverses this: it raises
 * DialogClosing, wakes the threads and waits for the pipe server, the status poll and the customer
 * characters read before it drops the list object.
 */
#include "utility_dialog.h"

#include <initializer_list>

#include "printer_checks.h"
#include "printercomm/identity_block.h"
#include "resource.h"
#include "status_poll.h"
#include "utility_services.h"
#include <wide_string.h>

namespace {

struct ControlText {
  int id;
  const WCHAR* text;
};

// The texts the dialog sets over the template's.
constexpr ControlText kControlTexts[] = {
    {IDC_MAIN_ITEM_LABEL, TEXT("Parameter Item:")},
    {IDC_SUB_ITEM_LABEL, TEXT("Parameter List:")},
    {IDC_INTRODUCTION_LABEL, TEXT("Introduction:")},
    {IDC_MODE_GROUP, TEXT("Printer Menu Mode")},
    {IDC_USER_MODE, TEXT("User Mode")},
    {IDC_SERVICE_MODE, TEXT("Service Mode")},
    {IDC_MENU_GROUP, TEXT("Menu Type")},
    {IDC_USER_SETTING_MENU, TEXT("User Setting Menu")},
    {IDC_FACTORY_SETTING_MENU, TEXT("Factory Setting Menu")},
    {IDC_READ, TEXT("Read")},
    {IDC_WRITE, TEXT("Write")},
    {IDC_RESTORE_ALL, TEXT("Restore All")},
    {IDC_IMPORT_CONFIG, TEXT("Import Config")},
    {IDC_EXPORT_CONFIG, TEXT("Export Config")},
    {IDCANCEL, TEXT("Exit")},
    {IDC_PRINTER_INFO_GROUP, TEXT("Printer Info")},
    {IDC_HEAD_TEMP_LABEL, TEXT("Head Temperature:")},
    {IDC_HEAD_TEMP_UNIT, TEXT("\u2103")},
    {IDC_HEATER_TEMP_LABEL, TEXT("Heater roller Temperature:")},
    {IDC_HEATER_TEMP_UNIT, TEXT("\u2103")},
    {IDC_MAIN_STATUS_LABEL, TEXT("Main Status:")},
    {IDC_CUSTOMER_CHARS_LABEL, TEXT("Customer Characters:")},
    {IDC_MODIFY, TEXT("Modify")},
    {IDC_IMPORTED_FILE_LABEL, TEXT("Imported File")},
    {IDC_WRITE_PRESENT_CONFIG, TEXT("Write present config")},
    {IDC_WRITE_ALL_CONFIG, TEXT("Write all config")},
};

}  // namespace

// The ON_MESSAGE entries let other threads have control changes made on the dialog's own thread;
// StatusPollThread, for one, sends WM_ENABLE_CONTROLS when the connection is lost.
BEGIN_MESSAGE_MAP(CV820UtilityToolDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_NOTIFY(LVN_ITEMCHANGED, IDC_SUB_ITEM_LIST, &CV820UtilityToolDlg::OnLvnItemchangedSubItemList)
ON_BN_CLICKED(IDC_READ, &CV820UtilityToolDlg::OnBnClickedRead)
ON_BN_CLICKED(IDC_WRITE, &CV820UtilityToolDlg::OnBnClickedWrite)
ON_NOTIFY(NM_SETFOCUS, IDC_MAIN_ITEM_TREE, &CV820UtilityToolDlg::OnNMSetfocusMainItemTree)
ON_NOTIFY(TVN_SELCHANGED, IDC_MAIN_ITEM_TREE, &CV820UtilityToolDlg::OnTvnSelchangedMainItemTree)
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_SERVICE_MODE, &CV820UtilityToolDlg::OnBnClickedServiceMode)
ON_BN_CLICKED(IDC_FACTORY_SETTING_MENU, &CV820UtilityToolDlg::OnBnClickedFactorySettingMenu)
ON_BN_CLICKED(IDC_USER_MODE, &CV820UtilityToolDlg::OnBnClickedUserMode)
ON_BN_CLICKED(IDC_USER_SETTING_MENU, &CV820UtilityToolDlg::OnBnClickedUserSettingMenu)
ON_MESSAGE(WM_DISABLE_CONTROLS, &CV820UtilityToolDlg::OnDisableControls)
ON_MESSAGE(WM_ENABLE_CONTROLS, &CV820UtilityToolDlg::OnEnableControls)
ON_BN_CLICKED(IDCANCEL, &CV820UtilityToolDlg::OnBnClickedExit)
ON_NOTIFY(TVN_ITEMCHANGED, IDC_MAIN_ITEM_TREE, &CV820UtilityToolDlg::OnNoAction)
ON_BN_CLICKED(IDC_IMPORT_CONFIG, &CV820UtilityToolDlg::OnBnClickedImportConfig)
ON_BN_CLICKED(IDC_EXPORT_CONFIG, &CV820UtilityToolDlg::OnBnClickedExportConfig)
ON_BN_CLICKED(IDC_WRITE_PRESENT_CONFIG, &CV820UtilityToolDlg::OnBnClickedWritePresentConfig)
ON_BN_CLICKED(IDC_WRITE_ALL_CONFIG, &CV820UtilityToolDlg::OnBnClickedWriteAllConfig)
ON_NOTIFY(NM_KILLFOCUS, IDC_SUB_ITEM_LIST, &CV820UtilityToolDlg::OnNoAction)
ON_WM_CLOSE()
ON_MESSAGE(WM_REFILL_SUB_ITEMS, &CV820UtilityToolDlg::OnRefillSubItems)
ON_MESSAGE(WM_STORE_EDITED_VALUES, &CV820UtilityToolDlg::OnStoreEditedValues)
ON_MESSAGE(WM_CLEAR_IMPORTED_CONFIG, &CV820UtilityToolDlg::OnClearImportedConfig)
ON_BN_CLICKED(IDC_RESTORE_ALL, &CV820UtilityToolDlg::OnBnClickedRestoreAll)
ON_BN_CLICKED(IDC_REFRESH_CUSTOMER_CHARS, &CV820UtilityToolDlg::OnBnClickedRefreshCustomerCharacters)
ON_WM_TIMER()
ON_BN_CLICKED(IDC_MODIFY, &CV820UtilityToolDlg::OnBnClickedModify)
ON_BN_CLICKED(IDC_CANCEL_MODIFY, &CV820UtilityToolDlg::OnBnClickedCancelModify)
ON_BN_CLICKED(IDC_SAVE_CUSTOMER_CHARS, &CV820UtilityToolDlg::OnBnClickedSaveCustomerCharacters)
ON_BN_CLICKED(IDC_CLEAR_CLEAN_INFO, &CV820UtilityToolDlg::OnBnClickedClearCleanInfo)
END_MESSAGE_MAP()

CV820UtilityToolDlg::CV820UtilityToolDlg(const WCHAR* printerName, CWnd* parent)
    : CDialog(IDD_V820UTILITYTOOL_DIALOG, parent),
      state_(std::make_shared<UtilityDialogState>(printerName ? printerName : TEXT(""))),
      list_(std::make_unique<CEditAbleListCtrl>()) {
  // LoadIconW returns shared icons, so none of these handles is destroyed later.
  HINSTANCE instance = AfxGetInstanceHandle();
  dialogIcon_ = LoadIconW(instance, MAKEINTRESOURCEW(IDI_UTILITY));
  refreshIcon_ = LoadIconW(instance, MAKEINTRESOURCEW(IDI_REFRESH));
  cancelIcon_ = LoadIconW(instance, MAKEINTRESOURCEW(IDI_CANCEL_MODIFY));
  saveIcon_ = LoadIconW(instance, MAKEINTRESOURCEW(IDI_SAVE));
}

CV820UtilityToolDlg::~CV820UtilityToolDlg() = default;

// Runs at start-up and again on each UpdateData, including the one the text timer triggers.
// DDX_Control attaches a control only the first time, while DDX_Text copies on every run. A field
// bound by DDX_Text must therefore have its member changed along with the control, or the next
// refresh puts the old text back.
void CV820UtilityToolDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_MAIN_ITEM_TREE, tree_);
  DDX_Control(dx, IDC_SUB_ITEM_LIST, *list_);
  // Fetched only when the members are about to be shown; in the other direction they are filled
  // from the controls.
  if (!dx->m_bSaveAndValidate) TakeStatusTexts();
  DDX_Text(dx, IDC_HEAD_TEMP, HeadTemperatureText);
  DDX_Text(dx, IDC_HEATER_TEMP, HeaterTemperatureText);
  DDX_Text(dx, IDC_MAIN_STATUS, MainStatusText);
  DDX_Text(dx, IDC_ERROR_WARNING, ErrorWarningText);
  DDX_Control(dx, IDC_REFRESH_CUSTOMER_CHARS, refreshCustomerCharacters_);
  DDX_Control(dx, IDC_USER_MODE, userModeRadio_);
  DDX_Control(dx, IDC_SERVICE_MODE, serviceModeRadio_);
  DDX_Control(dx, IDC_USER_SETTING_MENU, userMenuRadio_);
  DDX_Control(dx, IDC_FACTORY_SETTING_MENU, factoryMenuRadio_);
  DDX_Control(dx, IDC_CANCEL_MODIFY, cancelModify_);
  DDX_Control(dx, IDC_SAVE_CUSTOMER_CHARS, saveCustomerCharacters_);
  DDX_Text(dx, IDC_IMPORTED_FILE, importedFilePath);
  DDX_Control(dx, IDC_CUSTOMER_CHARS, customerCharactersEdit_);
  DDX_Control(dx, IDC_IMPORTED_FILE, importedFileEdit_);
  DDX_Control(dx, IDC_ALIGNMENT, alignmentCombo_);
  DDX_Control(dx, IDC_MODIFY, modify_);
  DDX_Control(dx, IDC_SHOW_CHARS, showCombo_);
  DDX_Control(dx, IDC_WRITE_PRESENT_CONFIG, writePresentConfigRadio_);
}

BOOL CV820UtilityToolDlg::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the control members; tree_, list_, the
  // combos and the buttons have no window before it.
  CDialog::OnInitDialog();
  UtilityDialogState& s = *state_;
  // Set before any worker starts, because the workers send their messages and timers to this
  // handle.
  s.dialog = m_hWnd;
  s.dialogThread = GetCurrentThreadId();

  bool eventsMade = true;
  for (UniqueEvent* event :
       {&s.ReadDoneEvent, &s.PipeServerEndedEvent, &s.StatusPollEvent, &s.StatusPollEndedEvent,
        &s.PrintJobEndEvent, &s.CustomerCharactersEndEvent}) {
    // Manual-reset and initially unset: a signal given before anyone waits is kept, and whoever
    // waits has to reset the event before using it again.
    event->Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    eventsMade = eventsMade && *event;
  }

  SetIcon(dialogIcon_, TRUE);
  SetIcon(dialogIcon_, FALSE);
  refreshCustomerCharacters_.SetIcon(refreshIcon_);
  cancelModify_.SetIcon(cancelIcon_);
  saveCustomerCharacters_.SetIcon(saveIcon_);

  WideString title = s.PrinterName;
  title += s.PrinterName.empty() ? kUtilityTitleAlone : kUtilityTitleSuffix;
  SetWindowText(title.c_str());
  // Without its events the workers could neither wait nor be waited for: the dialog stops
  // here, titled, as after a short identity answer.
  if (!eventsMade) return FALSE;

  // A TCP/IP printer that was found but did not answer its query (-1) gave no block: it
  // counts as a failed read, not as a short answer.
  printercomm::PrinterIdentityBlock identity{};
  DWORD length = 0;
  if (s.CommandPort.ReadIdentityBlock(s.PrinterName.c_str(), reinterpret_cast<BYTE*>(&identity),
                                      sizeof(identity), &length) == 1) {
    // FALSE does not close the dialog, it only tells Windows not to set the first focus. The
    // window stays open, but without tables, workers or DialogReady.
    if (length < printercomm::kIdentityBlockMinimum) return FALSE;
    s.transfer.RibbonCode = identity.ribbonType;
    s.model.LaminatorConfig = identity.laminators;
  }

  s.texts.Build();
  // Comes after the identity read, since the tables depend on the ribbon code stored there.
  BuildItemTables();

  // Set before the poll starts, so that its first cycle waits for the job to end instead of
  // opening the printer.
  if (HasQueuedJobs(s.PrinterName.c_str())) s.PrintJobActive = 1;
  StartUtilityPipeServer();

  SetControlTexts();
  // These two choices apply to an imported file, so they are off until there is one;
  // ClearImportedConfig returns to the same state.
  GetDlgItem(IDC_WRITE_PRESENT_CONFIG)->EnableWindow(FALSE);
  GetDlgItem(IDC_WRITE_ALL_CONFIG)->EnableWindow(FALSE);

  userModeRadio_.SetCheck(BST_CHECKED);
  serviceModeRadio_.SetCheck(BST_UNCHECKED);
  userMenuRadio_.SetCheck(BST_CHECKED);
  factoryMenuRadio_.SetCheck(BST_UNCHECKED);
  // The factory menu belongs to Service mode, and the dialog opens in User mode. RunMaintenance
  // keeps to the same rule when it enables the controls.
  factoryMenuRadio_.EnableWindow(FALSE);
  CheckDlgButton(IDC_WRITE_ALL_CONFIG, BST_CHECKED);

  // A control keeps only the handle of the font it is given, so the fonts are members that live as
  // long as the windows using them.
  normalFont_.CreateFont(15, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                         TEXT("MS Shell Dlg"));
  list_->SetFont(&normalFont_);
  GetDlgItem(IDC_INTRODUCTION)->SetFont(&normalFont_);
  list_->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE |
                          LVS_EX_UNDERLINEHOT | LVS_EX_LABELTIP | LVS_EX_DOUBLEBUFFER |
                          LVS_EX_SINGLEROW);
  if (!InsertListColumns()) return FALSE;

  treeFont_.CreateFont(18, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                       TEXT("MS Shell Dlg"));
  s.catalogue.BuildItemTableMaps();
  tree_.SetFont(&treeFont_);
  FillMainItemTree(false);

  SetButtonFonts();
  ClearParameterValues();

  // The save handler passes the selected index on to the record, so the order of the strings
  // carries meaning: Left is 0, Center 1 and Scroll 2. Reordering them would change what a stored
  // value stands for.
  for (const WCHAR* text : {TEXT("Left"), TEXT("Center"), TEXT("Scroll")})
    alignmentCombo_.AddString(text);
  alignmentCombo_.SetCurSel(0);
  // The same holds here: Hide is 0 and Show is 1, the starting choice.
  for (const WCHAR* text : {TEXT("Hide"), TEXT("Show")}) showCombo_.AddString(text);
  showCombo_.SetCurSel(1);
  // Has to follow the filling of the combos, which the customer characters read sets from the
  // record, and ClearParameterValues, which would wipe a record already read.
  StartPrinterInfoWorkers();

  s.DialogReady = 1;
  // With a job queued the controls are just disabled. Otherwise the wake disables them and asks
  // for a poll at once, and that cycle enables them after building its texts.
  if (s.PrintJobActive)
    DisableControls();
  else
    WakeStatusPoll(s);

  CWnd* clearCleanInfo = GetDlgItem(IDC_CLEAR_CLEAN_INFO);
  clearCleanInfo->EnableWindow(FALSE);
  clearCleanInfo->ShowWindow(SW_HIDE);
  return TRUE;
}

// The mode, the ribbon code and the port kind are taken at the moment of the call, so a change in
// one of them needs another call to reach the tables.
void CV820UtilityToolDlg::BuildItemTables() {
  UtilityDialogState& s = *state_;
  s.catalogue.BuildItemTables(static_cast<UtilityMode>(s.UtilityMode.load()), s.transfer.RibbonCode,
                              GetPrinterPortKind(s.PrinterName.c_str()));
}

void CV820UtilityToolDlg::SetControlTexts() {
  for (const ControlText& control : kControlTexts) SetDlgItemText(control.id, control.text);
}

bool CV820UtilityToolDlg::InsertListColumns() {
  struct Column {
    const WCHAR* heading;
    int width;
  };
  constexpr Column kColumns[] = {
      {TEXT("Item"), 120}, {TEXT("Status"), 120}, {TEXT("Units"), 60}, {TEXT("Attribute"), 60}};
  int index = 0;
  for (const Column& column : kColumns) {
    // InsertColumn gives the new column's index, or -1 on failure. Windows keeps column 0
    // left-aligned despite the centre format.
    if (list_->InsertColumn(index, column.heading, LVCFMT_CENTER, column.width) < 0) return false;
    ++index;
  }
  return true;
}

// Needs normalFont_ to exist already, and is meant to run once, because buttonFont_ can be
// attached to only one font.
void CV820UtilityToolDlg::SetButtonFonts() {
  buttonFont_.CreateFont(15, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                         TEXT("MS Shell Dlg"));
  for (int id :
       {IDCANCEL, IDC_READ, IDC_WRITE, IDC_RESTORE_ALL, IDC_IMPORT_CONFIG, IDC_EXPORT_CONFIG})
    GetDlgItem(id)->SetFont(&buttonFont_);
  for (int id : {IDC_MENU_GROUP, IDC_USER_MODE, IDC_SERVICE_MODE, IDC_USER_SETTING_MENU,
                 IDC_FACTORY_SETTING_MENU, IDC_WRITE_ALL_CONFIG, IDC_WRITE_PRESENT_CONFIG})
    GetDlgItem(id)->SetFont(&normalFont_);
}

void CV820UtilityToolDlg::ClearImportedConfig() {
  state_->configImported = 0;
  // The member is emptied along with the control; otherwise the next UpdateData(FALSE) would bring
  // the old path back.
  importedFilePath.Empty();
  SetDlgItemText(IDC_IMPORTED_FILE, TEXT(""));
  GetDlgItem(IDC_WRITE_PRESENT_CONFIG)->EnableWindow(FALSE);
  GetDlgItem(IDC_WRITE_ALL_CONFIG)->EnableWindow(FALSE);
}

void CV820UtilityToolDlg::ClearParameterValues() {
  // The workers read and write the values under the transaction lock (the status poll too).
  {
    // The inner block ends the hold before SetRecord, so the customer characters record is not
    // replaced under the transaction lock. Taking the lock can make the dialog's thread wait for a
    // running transaction.
    const TransactionHold hold(*state_);
    state_->model.ClearValues();
  }
  info_->SetRecord({});
}

int CV820UtilityToolDlg::TransferParameterGroups(int mode, uint64_t mask, const WCHAR* printerName,
                                                 DWORD delayMs) {
  // The :: is needed because the member of the same name hides the free function.
  return ::TransferParameterGroups(TransferContextOf(*state_), mode, mask, printerName, delayMs);
}

// TRUE means the key is used up. Escape and Enter would otherwise close the dialog or press its
// default button, and Up and Down would move the tree's selection; in other controls the arrows
// work as usual.
BOOL CV820UtilityToolDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN) {
    if (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN) return TRUE;
    if ((msg->wParam == VK_UP || msg->wParam == VK_DOWN) && msg->hwnd == tree_.m_hWnd) return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

void CV820UtilityToolDlg::OnBnClickedExit() {
  state_->DialogReady = 0;
  OnCancel();
}

void CV820UtilityToolDlg::OnCancel() {
  CDialog::OnCancel();
}

// EndDialog only hides the window and ends the modal loop; the threads are stopped later, in
// OnDestroy.
void CV820UtilityToolDlg::OnClose() {
  EndDialog(IDCANCEL);
  CDialog::OnClose();
}

void CV820UtilityToolDlg::OnNoAction(NMHDR*, LRESULT* result) {
  *result = 0;
}

void CV820UtilityToolDlg::OnBnClickedWritePresentConfig() {
  state_->WritePresentConfig = 1;
}

void CV820UtilityToolDlg::OnBnClickedWriteAllConfig() {
  state_->WritePresentConfig = 0;
}

// Waits without a time limit but still serves messages sent from other threads, which PeekMessageW
// delivers even with PM_NOREMOVE; posted ones stay queued. A plain wait would deadlock with a
// worker inside SendMessageW to this dialog. Call it only for an event that a running thread is
// sure to set.
void CV820UtilityToolDlg::WaitPumping(HANDLE event) {
  while (MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }
}

void CV820UtilityToolDlg::OnDestroy() {
  UtilityDialogState& s = *state_;
  s.DialogReady = 0;
  // Raised before any event is set: a thread woken earlier would still see 0 and start another
  // cycle.
  s.DialogClosing = 1;
  StopUtilityPipe();
  if (s.PipeServerEndedEvent) {
    SetEvent(s.PipeServerEndedEvent.Get());
    s.PipeServerEndedEvent.Reset();
  }
  if (s.PrintJobActive) {
    // Cleared before the event is set, so that the poll, which waits for the job's end without a
    // limit, goes on to its closing test instead of waiting again.
    s.PrintJobActive = 0;
    if (s.PrintJobEndEvent) SetEvent(s.PrintJobEndEvent.Get());
  }
  // Cuts short the poll's wait of up to three seconds.
  if (s.StatusPollEvent) SetEvent(s.StatusPollEvent.Get());
  // The running flag matters: had the thread never started, nothing would set the event and the
  // wait would not end.
  if (s.StatusPollEndedEvent && s.StatusPollRunning) {
    WaitPumping(s.StatusPollEndedEvent.Get());
    ResetEvent(s.StatusPollEndedEvent.Get());
  }
  // The same wait for the customer characters read, which is marked running on the dialog's thread
  // before it starts, so one begun just before closing is not missed.
  if (s.CustomerCharactersEndEvent && s.CustomerCharactersRunning) {
    WaitPumping(s.CustomerCharactersEndEvent.Get());
    ResetEvent(s.CustomerCharactersEndEvent.Get());
  }
  // The list's window goes with the dialog's; it gets its own procedure back first, so that
  // its last messages reach it once the object is gone.
  list_->UnsubclassWindow();
  list_.reset();
  if (s.ReadDoneEvent) SetEvent(s.ReadDoneEvent.Get());
  // The events, the lock, the texts, the item tables and the model stay with the state until
  // its last holder ends: a button's thread still running works on them. The display caches
  // are the dialog thread's own. The dialog's handle stays too, so that such a thread's
  // window calls and message boxes fail on the destroyed window instead of showing unowned.
  FreeDisplayCaches();
  CDialog::OnDestroy();
}

void CV820UtilityToolDlg::FreeDisplayCaches() {
  state_->caches.clear();
}

void CV820UtilityToolDlg::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  // BeginPaint and EndPaint also mark the area as painted; without them Windows would keep sending
  // WM_PAINT.
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  GetClientRect(&client);
  // Centres the icon, rounding an odd gap up: a client width of 37 and an icon of 32 give (37 - 32
  // + 1) / 2 = 3.
  const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
  DrawIcon(dc, x, y, dialogIcon_);
  EndPaint(m_hWnd, &paint);
}

// Windows asks for this while a minimized window is dragged; icon and cursor handles are
// interchangeable, so the cast is enough.
HCURSOR CV820UtilityToolDlg::OnQueryDragIcon() {
  return reinterpret_cast<HCURSOR>(dialogIcon_);
}
