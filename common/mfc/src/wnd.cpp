// CWnd: the window maps, the window procedure of the class library, message-map dispatch and
// reflection of notifications to the controls that sent them.
#include <afxwin.h>

#include <memory>
#include <mutex>
#include <unordered_map>

#include "state.h"

using mfc::Thread;

namespace {

// Ties window handles to CWnd objects and turns window messages into handler calls. One map for
// the whole process, guarded by this lock, lists attached objects without owning them; a map per
// thread owns temporary wrappers for other handles. AfxWndProc finds the attached object, records
// the message in the thread's state and calls WindowProc, which tries the message map and then the
// replaced window procedure. Commands and notifications from a control are offered to that control
// before the parent's map, whereas for colours the parent's map entry comes first. Reflection and
// Default both reread the recorded message.
std::mutex& MapLock() {
  static std::mutex lock;
  return lock;
}

std::unordered_map<HWND, CWnd*>& Permanent() {
  static std::unordered_map<HWND, CWnd*> map;
  return map;
}

struct TempWindows {
  std::unordered_map<HWND, std::unique_ptr<CWnd>> map;
  ~TempWindows() { Clear(); }
  void Clear() {
    // With a null handle ~CWnd skips its lookup and DestroyWindow, so dropping a wrapper leaves
    // the window alone.
    for (auto& [hwnd, wnd] : map) wnd->m_hWnd = nullptr;
    map.clear();
  }
};

TempWindows& TempWnds() {
  thread_local TempWindows temps;
  return temps;
}

}  // namespace

namespace mfc {

void PumpMessage(MSG& msg) {
  // A thread without a CWinThread still gets the walk, with no stop window, so it runs up to the
  // topmost parent.
  CWinThread* thread = AfxGetThread();
  const BOOL taken =
      thread ? thread->PreTranslateMessage(&msg) : CWnd::WalkPreTranslateTree(nullptr, &msg);
  if (!taken) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

}  // namespace mfc

CWnd* mfc::TempWindowOf(HWND hwnd, const CRuntimeClass* cls, CWnd* (*make)()) {
  if (!hwnd) return nullptr;
  // An attached object of another class does not satisfy the caller, so such a window can have a
  // permanent object and a temporary one at once.
  if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd); wnd && wnd->IsKindOf(cls)) return wnd;
  auto& slot = TempWnds().map[hwnd];
  // A wrapper of the wrong class is replaced, which ends the life of pointers returned earlier for
  // this handle on this thread.
  if (!slot || !slot->IsKindOf(cls)) {
    if (slot) slot->m_hWnd = nullptr;
    slot.reset(make());
    slot->m_hWnd = hwnd;
  }
  return slot.get();
}

void AfxDeleteTempMaps() {
  TempWnds().Clear();
  mfc::DeleteTempGdiObjects();
}

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd() {
  // Only the attached object destroys the window; a wrapper that merely carries the handle does
  // not.
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
    // WM_NCDESTROY normally clears m_hWnd during the call. Detach covers a failed destroy and a
    // window attached without subclassing, so the map keeps no pointer to a dead object. Virtual
    // calls made from here reach CWnd's own versions, as the derived part is already gone.
    if (!::DestroyWindow(m_hWnd) || m_hWnd) Detach();
  }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  if (!hwnd) return nullptr;
  std::lock_guard lock(MapLock());
  const auto it = Permanent().find(hwnd);
  return it == Permanent().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  if (CWnd* wnd = FromHandlePermanent(hwnd)) return wnd;
  // The wrapper belongs to this thread's map and lives until AfxDeleteTempMaps runs here, so
  // callers must not store the pointer.
  auto& slot = TempWnds().map[hwnd];
  if (!slot) {
    slot = std::make_unique<CWnd>();
    slot->m_hWnd = hwnd;
  }
  return slot.get();
}

BOOL CWnd::Attach(HWND hwnd) {
  if (!hwnd || m_hWnd || !::IsWindow(hwnd)) return FALSE;
  std::lock_guard lock(MapLock());
  // emplace refuses a handle that already has an object, and m_hWnd is set only after it succeeds,
  // so map and member agree.
  if (!Permanent().emplace(hwnd, this).second) return FALSE;
  m_hWnd = hwnd;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  if (hwnd) {
    std::lock_guard lock(MapLock());
    const auto it = Permanent().find(hwnd);
    // Erases only its own entry: a wrapper for the same handle must not unregister the attached
    // object.
    if (it != Permanent().end() && it->second == this) Permanent().erase(it);
  }
  m_hWnd = nullptr;
  return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  // Attaching comes before the procedure is swapped, because AfxWndProc finds the object through
  // the permanent map from its first message on.
  if (!Attach(hwnd)) return FALSE;
  PreSubclassWindow();
  const auto old = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  // For a window class that already uses AfxWndProc, m_pfnSuper stays unset and DefWindowProc goes
  // to the system's default. Storing AfxWndProc there would make default handling call itself
  // without end.
  if (old != &AfxWndProc) m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  HWND control = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
  return control ? SubclassWindow(control) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  // The old procedure goes back before Detach clears the handle that this call needs.
  if (m_pfnSuper) {
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
  }
  return Detach();
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU idOrMenu, LPVOID param) {
  if (m_hWnd) return FALSE;
  HWND hwnd = ::CreateWindowExW(exStyle, className, windowName, style, x, y, width, height,
                                parent, idOrMenu, AfxGetInstanceHandle(), param);
  if (!hwnd) return FALSE;
  // The object is attached only once CreateWindowExW has returned, so messages sent during
  // creation, WM_CREATE among them, do not reach its message map.
  if (!SubclassWindow(hwnd)) {
    ::DestroyWindow(hwnd);
    return FALSE;
  }
  return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, LPVOID param) {
  // The rectangle becomes position and size: left 10 and right 110 give a width of 100. The child
  // id travels in the menu parameter, as CreateWindowExW expects for child windows.
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top,
                  parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::DestroyWindow() {
  HWND hwnd = m_hWnd;
  if (!hwnd) return FALSE;
  const BOOL done = ::DestroyWindow(hwnd);
  // A window attached without subclassing gets no WM_NCDESTROY through the map.
  if (done && m_hWnd == hwnd) Detach();
  return done;
}

void CWnd::HandleNcDestroy() {
  // The old procedure is restored only while AfxWndProc is still the installed one. If other code
  // has subclassed the window since, its procedure stays in place.
  if (m_pfnSuper && reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) ==
                        &AfxWndProc) {
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  }
  m_pfnSuper = nullptr;
  // Losing the main window ends the thread's message loop through WM_QUIT.
  if (CWinThread* thread = AfxGetThread(); thread && thread->m_pMainWnd == this) {
    thread->m_pMainWnd = nullptr;
    ::PostQuitMessage(0);
  }
  // Detach precedes PostNcDestroy, which must stay last: an override may delete the object, so no
  // member may be touched after it.
  Detach();
  PostNcDestroy();
}

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  if (!wnd) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  auto& state = Thread();
  // Handlers often send further messages, which pass through here again. Without saving and
  // restoring, Default would forward the inner message once the nested call had returned.
  const MSG saved = state.lastSent;
  state.lastSent = MSG{hwnd, message, wParam, lParam, 0, {0, 0}};
  LRESULT result;
  // This message bypasses WindowProc and the message map. Default handling runs first, while the
  // handle and the old procedure are still set; afterwards wnd may be gone and is not used again.
  if (message == WM_NCDESTROY) {
    result = wnd->DefWindowProc(message, wParam, lParam);
    wnd->HandleNcDestroy();
  } else {
    result = wnd->WindowProc(message, wParam, lParam);
  }
  state.lastSent = saved;
  return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result))
    result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  const MSG& msg = Thread().lastSent;
  // Passes on the parameters as they arrived, whatever the handler did to its own copies.
  return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    // FALSE here lets WindowProc pass the command on to default handling.
    if (!OnCommand(wParam, lParam)) return FALSE;
    *result = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header || !header->hwndFrom) return FALSE;
    LRESULT r = 0;
    if (!OnNotify(wParam, lParam, &r)) return FALSE;
    *result = r;
    return TRUE;
  }
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
    CWnd* control = FromHandle(reinterpret_cast<HWND>(lParam));
    // Map entries for all these messages sit under the single WM_CTLCOLOR, so the handler is told
    // the kind: WM_CTLCOLORSTATIC, 0x0138, minus 0x0132 gives 6, which is CTLCOLOR_STATIC.
    const UINT kind = message - WM_CTLCOLORMSGBOX;
    const AFX_MSGMAP_ENTRY* entry = FindEntry(WM_CTLCOLOR, 0, 0);
    HBRUSH brush = entry ? (this->*entry->pfn.hDWw)(dc, control, kind)
                         : OnCtlColor(dc, control, kind);
    *result = reinterpret_cast<LRESULT>(brush);
    return TRUE;
  }
  // Plain window messages have no code or id, so both are searched as 0 and an entry's id range
  // must include 0.
  const AFX_MSGMAP_ENTRY* entry = FindEntry(message, 0, 0);
  return entry ? DispatchEntry(entry, message, wParam, lParam, result) : FALSE;
}

BOOL CWnd::DispatchEntry(const AFX_MSGMAP_ENTRY* entry, UINT /*message*/, WPARAM wParam,
                         LPARAM lParam, LRESULT* result) {
  const AfxMsgFn& fn = entry->pfn;
  // nSig tells which member of the pfn union was stored, so each case must call through that same
  // member. Handlers without a return value leave the result at the 0 that WindowProc set.
  switch (entry->nSig) {
    case AfxSig_vv:
      (this->*fn.vv)();
      break;
    case AfxSig_hv:
      *result = reinterpret_cast<LRESULT>((this->*fn.hv)());
      break;
    case AfxSig_vt:
      (this->*fn.vt)(static_cast<UINT_PTR>(wParam));
      break;
    case AfxSig_vwii:
      (this->*fn.vwii)(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_vbw:
      (this->*fn.vbw)(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
      break;
    case AfxSig_lwl:
      *result = (this->*fn.lwl)(wParam, lParam);
      break;
    case AfxSig_vwwSB: {
      HWND bar = reinterpret_cast<HWND>(lParam);
      CScrollBar temp;
      CScrollBar* arg = nullptr;
      if (bar) {
        // A scroll bar with no CScrollBar object of its own is lent one on the stack for the
        // duration of the call. A null handle means the window's own scroll bar, and the handler
        // gets null.
        arg = dynamic_cast<CScrollBar*>(FromHandlePermanent(bar));
        if (!arg) {
          temp.m_hWnd = bar;
          arg = &temp;
        }
      }
      (this->*fn.vwwSB)(LOWORD(wParam), HIWORD(wParam), arg);
      // Cleared before temp is destroyed, since the window is not its own.
      temp.m_hWnd = nullptr;
      break;
    }
    default:
      // An unknown signature counts as unhandled, so the message goes on to default handling.
      return FALSE;
  }
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  HWND control = reinterpret_cast<HWND>(lParam);
  UINT code = HIWORD(wParam);
  if (!control) {
    code = CN_COMMAND;  // a menu or an accelerator
  } else if (ReflectLastMsg(control)) {
    return TRUE;  // the control handled its own notification
  }
  // The code fits in the low word, so the high word is 0 and OnCmdMsg takes the message as
  // WM_COMMAND.
  return OnCmdMsg(id, static_cast<int>(code), nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM /*wParam*/, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (ReflectLastMsg(header->hwndFrom, result)) return TRUE;
  AFX_NOTIFY notify{result, header};
  // OnCmdMsg splits this value again: NM_CLICK, which is -2, travels as 0x004EFFFE, with WM_NOTIFY
  // in the high word and 0xFFFE in the low one.
  return OnCmdMsg(static_cast<UINT>(header->idFrom),
                  static_cast<int>(MAKELONG(LOWORD(header->code), WM_NOTIFY)), &notify, nullptr);
}

BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result) {
  // Only attached objects are asked; a control without one leaves its notification to the parent.
  CWnd* wnd = FromHandlePermanent(child);
  return wnd ? wnd->SendChildNotifyLastMsg(result) : FALSE;
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* result) {
  // Reads the message the parent is handling at this moment, so it makes sense only when called
  // from within that handling.
  const MSG& msg = Thread().lastSent;
  return OnChildNotify(msg.message, msg.wParam, msg.lParam, result);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return ReflectChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    const UINT code = HIWORD(wParam);
    // Adding WM_REFLECT_BASE keeps a control's reflected entries apart from its handlers for
    // messages of its own children. The sum must fit in the high word. The id is 0 because the
    // control itself is the target.
    return OnCmdMsg(0, static_cast<int>(MAKELONG(code, WM_REFLECT_BASE + WM_COMMAND)), nullptr,
                    nullptr);
  }
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    LRESULT local = 0;
    // The handler gets a valid place for its result even when the caller wants none.
    AFX_NOTIFY notify{result ? result : &local, header};
    return OnCmdMsg(0, static_cast<int>(MAKELONG(LOWORD(header->code), WM_REFLECT_BASE + WM_NOTIFY)),
                    &notify, nullptr);
  }
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    const AFX_MSGMAP_ENTRY* entry = FindEntry(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0);
    if (!entry) return FALSE;
    HBRUSH brush = (this->*entry->pfn.hDw)(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                           message - WM_CTLCOLORMSGBOX);
    if (!brush) return FALSE;  // the parent's colours apply
    if (result) *result = reinterpret_cast<LRESULT>(brush);
    return TRUE;
  }
  return FALSE;
}

HBRUSH CWnd::OnCtlColor(CDC* /*dc*/, CWnd* control, UINT /*ctlColor*/) {
  LRESULT result = 0;
  // A dialog's WM_CTLCOLORDLG names the dialog itself as the control; the handle comparison keeps
  // it from reflecting to itself.
  if (control && control->m_hWnd != m_hWnd && control->SendChildNotifyLastMsg(&result))
    return reinterpret_cast<HBRUSH>(result);
  return reinterpret_cast<HBRUSH>(Default());
}

BOOL CWnd::PreTranslateMessage(MSG* /*msg*/) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
  // Goes from the target window outwards, so the innermost window has first say. GetParent yields
  // the owner for a popup, so the walk can cross from a dialog to its owner.
  for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
    CWnd* wnd = FromHandlePermanent(hwnd);
    if (wnd && wnd->PreTranslateMessage(msg)) return TRUE;
    // Tested after the call, so the stop window itself still gets its turn.
    if (hwnd == stop) break;
  }
  return FALSE;
}

int CWnd::RunModalLoop() {
  // The flag must be set before the call, because nothing here sets it. On WM_QUIT the loop
  // returns whatever modalResult_ already holds.
  while (continueModal_) {
    MSG msg;
    if (!::GetMessageW(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside this one
      break;
    }
    mfc::PumpMessage(msg);
  }
  return modalResult_;
}

void CWnd::EndModalLoop(int result) {
  modalResult_ = result;
  continueModal_ = false;
  ::PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wakes the loop
}
