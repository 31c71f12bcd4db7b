// CDialog: dialogs from templates, the class library's modal loop, OK and Cancel.
#include <afxwin.h>

#include <cstring>
#include <vector>

#include "state.h"

using mfc::Thread;

// Makes modal and modeless dialogs along one path: MakeFromTemplate puts the object in the
// thread's creating slot, and AfxDlgProc attaches it to the window at its first message. DoModal
// disables the owner, shows the dialog and runs a loop until EndDialog; Create only makes the
// window. OK copies the controls into the members before it ends the dialog, Cancel ends it at
// once. Commands the dialog does not handle pass to the thread and then the application.
IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCEW(templateId)), m_nIDHelp(templateId),
      m_pParentWnd(parent) {}

CDialog::CDialog(LPCWSTR templateName, CWnd* parent)
    : m_lpszTemplateName(templateName), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

// The dialog procedure under every dialog of the class library: the first message of a new
// dialog attaches it to the object being made; WM_INITDIALOG runs OnInitDialog.
INT_PTR CALLBACK AfxDlgProc(HWND hwnd, UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  if (!wnd) {
    CWnd*& creating = Thread().creating;
    // Gives up if no object is waiting, it already has a window, or subclassing fails;
    // MakeFromTemplate then sees that the handles differ.
    if (!creating || creating->m_hWnd || !creating->SubclassWindow(hwnd)) return FALSE;
    wnd = creating;
    // Emptied before OnInitDialog runs, so that another dialog made there cannot pick up this
    // object.
    creating = nullptr;
  }
  if (message == WM_INITDIALOG) {
    if (auto* dialog = dynamic_cast<CDialog*>(wnd)) return dialog->OnInitDialog();
  }
  return FALSE;
}

// Works on a copy of the template because resource memory is not for writing. stripVisible removes
// WS_VISIBLE so that a modal dialog stays hidden until DoModal shows it, after OnInitDialog.
HWND CDialog::MakeFromTemplate(HWND owner, bool stripVisible) {
  HINSTANCE instance = AfxGetResourceHandle();
  HRSRC resource = ::FindResourceW(instance, m_lpszTemplateName, RT_DIALOG);
  if (!resource) return nullptr;
  const auto* data = static_cast<const BYTE*>(::LockResource(::LoadResource(instance, resource)));
  const DWORD size = ::SizeofResource(instance, resource);
  if (!data || size < sizeof(DLGTEMPLATE)) return nullptr;
  std::vector<BYTE> copy(data, data + size);
  if (stripVisible) {
    // The extended form starts with version 1 and the signature 0xFFFF; its style follows
    // the help id and the extended style.
    WORD signature;
    std::memcpy(&signature, copy.data() + 2, sizeof signature);
    // Version and signature take 2 bytes each, help id and extended style 4 each, so the extended
    // form has its style at 12; the plain form starts with it.
    const size_t at = signature == 0xFFFF ? 12 : 0;
    DWORD style;
    std::memcpy(&style, copy.data() + at, sizeof style);
    style &= ~static_cast<DWORD>(WS_VISIBLE);
    std::memcpy(copy.data() + at, &style, sizeof style);
  }
  CWnd*& creating = Thread().creating;
  // Creation can nest, for example inside another dialog's creation, so the outer object is put
  // back afterwards.
  CWnd* const outer = creating;
  creating = this;
  HWND dialog = ::CreateDialogIndirectParamW(
      instance, reinterpret_cast<LPCDLGTEMPLATEW>(copy.data()), owner, &AfxDlgProc,
      reinterpret_cast<LPARAM>(this));
  creating = outer;
  // A window not attached to this object would have no one to handle its messages, so it is
  // destroyed and creation fails.
  if (dialog && m_hWnd != dialog) {
    ::DestroyWindow(dialog);
    return nullptr;
  }
  return dialog;
}

namespace {

// Prefers the parent, then the main window if it belongs to this thread and is not the dialog
// itself. The result is raised to its top-level window, since disabling only a child would leave
// the rest of the window usable.
HWND OwnerFor(const CWnd* dialog, const CWnd* parent) {
  HWND owner = parent ? parent->m_hWnd : nullptr;
  if (!owner) {
    CWnd* main = AfxGetMainWnd();
    if (main && main != dialog && ::IsWindow(main->m_hWnd) &&
        ::GetWindowThreadProcessId(main->m_hWnd, nullptr) == ::GetCurrentThreadId())
      owner = main->m_hWnd;
  }
  return owner ? ::GetAncestor(owner, GA_ROOT) : nullptr;
}

}  // namespace

INT_PTR CDialog::DoModal() {
  if (m_hWnd) return -1;
  HWND owner = OwnerFor(this, m_pParentWnd);
  // Remembers whether this call did the disabling: an owner already disabled by an outer dialog
  // must stay so when this one ends.
  const bool disabled = owner && ::IsWindowEnabled(owner);
  if (disabled) ::EnableWindow(owner, FALSE);
  modalResult_ = -1;
  // Set before creation so that EndDialog called from OnInitDialog already takes the modal path;
  // the test after creation can then skip showing the dialog.
  continueModal_ = true;
  HWND dialog = MakeFromTemplate(owner, true);
  if (dialog && continueModal_) {
    ::ShowWindow(dialog, SW_SHOWNORMAL);
    if (GetStyle() & DS_SETFOREGROUND) ::SetForegroundWindow(dialog);
    RunModalLoop();
  }
  continueModal_ = false;
  if (m_hWnd)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The owner is enabled before the dialog is destroyed; otherwise Windows could not activate it
  // and might bring another program's window forward.
  if (disabled) ::EnableWindow(owner, TRUE);
  if (owner && m_hWnd && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(owner);
  if (m_hWnd) DestroyWindow();
  return dialog ? modalResult_.load() : -1;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  return Create(MAKEINTRESOURCEW(templateId), parent);
}

BOOL CDialog::Create(LPCWSTR templateName, CWnd* parent) {
  if (m_hWnd) return FALSE;
  m_lpszTemplateName = templateName;
  // A null parent keeps the one given to the constructor.
  if (parent) m_pParentWnd = parent;
  return MakeFromTemplate(OwnerFor(this, m_pParentWnd), false) != nullptr;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::EndDialog(int result) {
  if (continueModal_) EndModalLoop(result);
  if (m_hWnd) ::EndDialog(m_hWnd, result);
}

void CDialog::OnOK() {
  // If a control's content is refused, the dialog stays open for the user to correct it.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::GotoDlgCtrl(CWnd* control) {
  // TRUE says that wParam is a window handle. Unlike a bare SetFocus, this message also keeps the
  // default button's look in step.
  if (control) ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (!m_hWnd || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
  // Takes only keys meant for the dialog or its descendants, so that IsDialogMessageW can handle
  // Tab, Enter and Escape.
  if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
  return ::IsDialogMessageW(m_hWnd, msg);
}

BOOL CDialog::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (CWnd::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  // Only plain commands travel on; control notifications and other codes stop at the dialog.
  if (HIWORD(static_cast<UINT>(code)) != 0 || LOWORD(static_cast<UINT>(code)) != CN_COMMAND)
    return FALSE;
  CWinThread* thread = AfxGetThread();
  if (thread && thread->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  // On the main thread the application is also the thread object, so the comparison avoids asking
  // it twice.
  return app && app != thread && app->OnCmdMsg(id, code, extra, handlerInfo);
}
