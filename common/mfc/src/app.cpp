// The application object, the program entry and the class library's global calls.
#include <afxwin.h>
#include <afxwinappex.h>

#include "state.h"

namespace mfc {

// Holds what the class library's global calls look up: one slot for the module's application
// object, filled by the CWinApp constructor, and one ThreadState for each thread. AfxWinMain finds
// the application through that slot, so the object must be constructed before it runs, as a global
// object is. It fills in the start parameters, makes the application the thread's current
// CWinThread, and calls InitInstance, then Run or ExitInstance. The message boxes use the same
// lookups for their owner and caption.
ThreadState& Thread() {
  thread_local ThreadState state;
  return state;
}

// The slot is a function-local static, so it is ready at the first call. A global CWinApp in
// another source file can therefore store itself here whatever the order of static construction.
CWinApp*& ModuleApp() {
  static CWinApp* app = nullptr;
  return app;
}

}  // namespace mfc

using mfc::ModuleApp;
using mfc::Thread;

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)
IMPLEMENT_DYNAMIC(CWinAppEx, CWinApp)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCWSTR appName) : m_pszAppName(appName) { ModuleApp() = this; }

// Clears the slot only while it still names this object; an application constructed later has
// replaced it and stays registered.
CWinApp::~CWinApp() {
  if (ModuleApp() == this) ModuleApp() = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

HICON CWinApp::LoadIcon(UINT id) const {
  return ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
}

HICON CWinApp::LoadIcon(LPCWSTR name) const { return ::LoadIconW(AfxGetResourceHandle(), name); }

// The framework's help: the active window may answer WM_COMMANDHELP; no help system is
// installed beyond that.
void CWinApp::OnHelp() {
  HWND active = ::GetActiveWindow();
  if (active) ::SendMessageW(active, WM_COMMANDHELP, 0, 0);
}

namespace {

// The program's title: string AFX_IDS_APP_TITLE, else the program file's name without its
// extension.
CString TitleOf(HINSTANCE instance) {
  CString title;
  if (title.LoadString(instance, AFX_IDS_APP_TITLE) && !title.IsEmpty()) return title;
  WCHAR path[MAX_PATH] = {};
  const DWORD n = ::GetModuleFileNameW(instance, path, MAX_PATH);
  CString name(path, static_cast<int>(n));
  // Without a separator both searches give -1, and Mid(0) below keeps the whole name.
  const int slash = std::max(name.ReverseFind(TEXT('\\')), name.ReverseFind(TEXT('/')));
  name = name.Mid(slash + 1);
  const int dot = name.ReverseFind(TEXT('.'));
  // "tool.exe" gives "tool". A dot at position 0 does not count, so ".exe" stays whole instead of
  // becoming empty.
  return dot > 0 ? name.Left(dot) : name;
}

}  // namespace

int AfxWinMain(HINSTANCE instance, HINSTANCE prev, LPWSTR cmdLine, int show) {
  CWinApp* app = AfxGetApp();
  if (!app) {
    ::OutputDebugStringW(TEXT("The program has no application object.\n"));
    std::fputs("The program has no application object.\n", stderr);
    return -1;
  }
  app->m_hInstance = instance;
  app->m_hPrevInstance = prev;
  app->m_lpCmdLine = cmdLine;
  app->m_nCmdShow = show;
  app->m_nThreadID = ::GetCurrentThreadId();
  app->m_msgCur = MSG{};
  if (!app->m_pszAppName) {
    // appName_ owns the characters that m_pszAppName points to, so the pointer stays good after
    // the temporary title is gone.
    app->appName_ = TitleOf(instance);
    app->m_pszAppName = app->appName_;
  }
  CWinThread* const before = Thread().thread;
  Thread().thread = app;
  int code;
  // When InitInstance gives FALSE the message loop is skipped, but ExitInstance still runs and
  // supplies the exit code.
  if (!app->InitInstance()) {
    if (app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd))
      app->m_pMainWnd->DestroyWindow();
    code = app->ExitInstance();
  } else {
    code = app->Run();
  }
  AfxDeleteTempMaps();
  Thread().thread = before;
  return code;
}

CWinApp* AfxGetApp() { return ModuleApp(); }

CWinThread* AfxGetThread() { return Thread().thread; }

CWnd* AfxGetMainWnd() {
  CWinThread* thread = AfxGetThread();
  return thread ? thread->GetMainWnd() : nullptr;
}

LPCWSTR AfxGetAppName() {
  CWinApp* app = AfxGetApp();
  return app && app->m_pszAppName ? app->m_pszAppName : TEXT("");
}

HINSTANCE AfxGetInstanceHandle() {
  CWinApp* app = AfxGetApp();
  return app && app->m_hInstance ? app->m_hInstance : AfxGetResourceHandle();
}

namespace {

// The owner of the class library's message boxes: the top-level window of the thread's main
// window or, without one, of its active window.
HWND BoxOwner() {
  HWND owner = nullptr;
  // A main window of another thread is passed over, since owning a box across threads would join
  // their input queues.
  if (CWnd* main = AfxGetMainWnd(); main && ::IsWindow(main->m_hWnd) &&
      ::GetWindowThreadProcessId(main->m_hWnd, nullptr) == ::GetCurrentThreadId())
    owner = main->m_hWnd;
  if (!owner) owner = ::GetActiveWindow();
  return owner ? ::GetAncestor(owner, GA_ROOT) : nullptr;
}

}  // namespace

int AfxMessageBox(LPCWSTR text, UINT type, UINT /*helpId*/) {
  // Adds an icon only if the caller chose none: MB_YESNO gets the question mark, MB_YESNO |
  // MB_ICONERROR stays as it is.
  if ((type & MB_ICONMASK) == 0) {
    switch (type & MB_TYPEMASK) {
      case MB_OK:
      case MB_OKCANCEL:
        type |= MB_ICONEXCLAMATION;
        break;
      case MB_YESNO:
      case MB_YESNOCANCEL:
        type |= MB_ICONQUESTION;
        break;
      default:
        break;
    }
  }
  return ::MessageBoxW(BoxOwner(), text, AfxGetAppName(), type);
}

int AfxMessageBox(UINT promptId, UINT type, UINT helpId) {
  CString text;
  text.LoadString(AfxGetResourceHandle(), promptId);
  // A helpId of -1 stands for "same as the prompt", so the string id doubles as the help id.
  return AfxMessageBox(text, type, helpId == static_cast<UINT>(-1) ? promptId : helpId);
}
