// The class library's per-module and per-thread state.
#pragma once

#include <afxwin.h>

namespace mfc {

struct ThreadState {
  CWinThread* thread = nullptr;  // the CWinThread of the thread, if it has one
  MSG lastSent{};                // the message the window procedure handles now
  CWnd* creating = nullptr;      // the object a window being made is attached to
};

ThreadState& Thread();
CWinApp*& ModuleApp();

}  // namespace mfc

namespace mfc {

// Deletes the calling thread's temporary GDI and menu objects.
void DeleteTempGdiObjects();
// The message loop step of the class library: PreTranslateMessage of the thread (or the walk
// from the target window up), then translation and dispatch.
void PumpMessage(MSG& msg);

}  // namespace mfc

namespace mfc {

// The permanent object of the window when it is of class `cls`, else the thread's temporary
// object of that class, made by `make`.
CWnd* TempWindowOf(HWND hwnd, const CRuntimeClass* cls, CWnd* (*make)());

}  // namespace mfc
