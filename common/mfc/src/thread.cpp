// Threads of the class library: the message loop with PreTranslateMessage, worker threads.
#include <afxwin.h>

#include "state.h"

using mfc::Thread;

// Gives CWinThread two uses: Run is a message loop that offers each message to PreTranslateMessage
// before dispatch, and AfxBeginThread starts a worker that calls a plain procedure. The worker's
// Main records the object in the state of its own thread, and clears that record before the object
// can be deleted.
IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread() = default;

CWinThread::~CWinThread() {
  if (m_hThread) ::CloseHandle(m_hThread);
}

BOOL CWinThread::InitInstance() { return FALSE; }

// m_msgCur still holds the WM_QUIT that ended Run, so its wParam becomes the exit code.
int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
  HWND stop = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  return CWnd::WalkPreTranslateTree(stop, msg);
}

int CWinThread::Run() {
  for (;;) {
    MSG peek;
    // Temporary objects go only when the queue is empty, just before the loop may block, so
    // pointers to them must not be kept across messages.
    if (!::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE)) AfxDeleteTempMaps();
    if (!::GetMessageW(&m_msgCur, nullptr, 0, 0)) return ExitInstance();
    if (!PreTranslateMessage(&m_msgCur)) {
      ::TranslateMessage(&m_msgCur);
      ::DispatchMessageW(&m_msgCur);
    }
  }
}

struct AfxThreadStart {
  static DWORD WINAPI Main(LPVOID param) {
    auto* thread = static_cast<CWinThread*>(param);
    Thread().thread = thread;
    const UINT code = thread->proc_(thread->param_);
    AfxDeleteTempMaps();
    Thread().thread = nullptr;
    // The destructor closes the thread handle too. With m_bAutoDelete set, the pointer that
    // AfxBeginThread returned is valid only until here.
    if (thread->m_bAutoDelete) delete thread;
    return code;
  }
};

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int /*priority*/, UINT stackSize,
                           DWORD flags, LPSECURITY_ATTRIBUTES security) {
  if (!proc) return nullptr;
  auto* thread = new CWinThread;
  thread->proc_ = proc;
  thread->param_ = param;
  DWORD id = 0;
  // Suspended until the object knows its handle and id.
  HANDLE handle = ::CreateThread(security, stackSize, &AfxThreadStart::Main, thread,
                                 CREATE_SUSPENDED, &id);
  if (!handle) {
    delete thread;
    return nullptr;
  }
  thread->m_hThread = handle;
  thread->m_nThreadID = id;
  // A caller that passed CREATE_SUSPENDED must resume the thread itself.
  if (!(flags & CREATE_SUSPENDED)) ::ResumeThread(handle);
  return thread;
}
