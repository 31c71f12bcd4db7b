// Message maps: a static table per class, searched from the class to its bases. Each entry
// macro checks its handler's signature at compile time (the static_cast below).
#pragma once

#include <windows.h>

class CCmdTarget;
class CWnd;
class CDC;
class CScrollBar;

#define afx_msg

// Reflected messages come back to the control that sent them at this offset.
#define WM_REFLECT_BASE 0xBC00
// The message-map number of every WM_CTLCOLOR* message.
#define WM_CTLCOLOR 0x0019
#define CN_COMMAND 0

#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

enum AfxSig : UINT {
  AfxSig_end = 0,
  AfxSig_vv,         // void ()
  AfxSig_cmd,        // void () of a command target
  AfxSig_hv,         // HCURSOR ()
  AfxSig_vt,         // void (UINT_PTR)
  AfxSig_hDWw,       // HBRUSH (CDC*, CWnd*, UINT)
  AfxSig_hDw,        // HBRUSH (CDC*, UINT)
  AfxSig_vwwSB,      // void (UINT, UINT, CScrollBar*)
  AfxSig_vNMHDRpl,   // void (NMHDR*, LRESULT*)
  AfxSig_lwl,        // LRESULT (WPARAM, LPARAM)
  AfxSig_vwii,       // void (UINT, int, int)
  AfxSig_vbw,        // void (BOOL, UINT)
};

union AfxMsgFn {
  void (CCmdTarget::*cmd)();
  void (CWnd::*vv)();
  HCURSOR (CWnd::*hv)();
  void (CWnd::*vt)(UINT_PTR);
  HBRUSH (CWnd::*hDWw)(CDC*, CWnd*, UINT);
  HBRUSH (CWnd::*hDw)(CDC*, UINT);
  void (CWnd::*vwwSB)(UINT, UINT, CScrollBar*);
  void (CCmdTarget::*vNMHDRpl)(NMHDR*, LRESULT*);
  LRESULT (CWnd::*lwl)(WPARAM, LPARAM);
  void (CWnd::*vwii)(UINT, int, int);
  void (CWnd::*vbw)(BOOL, UINT);
};

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // the window message (WM_COMMAND, WM_NOTIFY, reflected ones at +0xBC00)
  UINT nCode;     // the notification code of WM_COMMAND and WM_NOTIFY entries
  UINT nID;       // the control or command id (a range up to nLastID)
  UINT nLastID;
  UINT nSig;
  AfxMsgFn pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// What a WM_NOTIFY handler found through OnCmdMsg gets.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

#define DECLARE_MESSAGE_MAP()                                 \
 protected:                                                   \
  static const AFX_MSGMAP* GetThisMessageMap();               \
  const AFX_MSGMAP* GetMessageMap() const override;           \
                                                              \
 private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                  \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                             \
    using ThisClass [[maybe_unused]] = theClass;                                               \
    using TheBaseClass = baseClass;                                           \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                           \
  {0, 0, 0, 0, AfxSig_end, {.cmd = nullptr}}};                                      \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                               \
  }

#define AFX_ENTRY_(msg, code, id, last, sig, member, type, fn) \
  {static_cast<UINT>(msg), static_cast<UINT>(code), static_cast<UINT>(id),     \
   static_cast<UINT>(last), sig, {.member = static_cast<type>(fn)}},

#define ON_WM_PAINT() AFX_ENTRY_(WM_PAINT, 0, 0, 0, AfxSig_vv, vv, void (CWnd::*)(), &ThisClass::OnPaint)
#define ON_WM_CLOSE() AFX_ENTRY_(WM_CLOSE, 0, 0, 0, AfxSig_vv, vv, void (CWnd::*)(), &ThisClass::OnClose)
#define ON_WM_DESTROY() \
  AFX_ENTRY_(WM_DESTROY, 0, 0, 0, AfxSig_vv, vv, void (CWnd::*)(), &ThisClass::OnDestroy)
#define ON_WM_QUERYDRAGICON()                                                       \
  AFX_ENTRY_(WM_QUERYDRAGICON, 0, 0, 0, AfxSig_hv, hv, HCURSOR (CWnd::*)(), \
             &ThisClass::OnQueryDragIcon)
#define ON_WM_TIMER() \
  AFX_ENTRY_(WM_TIMER, 0, 0, 0, AfxSig_vt, vt, void (CWnd::*)(UINT_PTR), &ThisClass::OnTimer)
#define ON_WM_SIZE() \
  AFX_ENTRY_(WM_SIZE, 0, 0, 0, AfxSig_vwii, vwii, void (CWnd::*)(UINT, int, int), &ThisClass::OnSize)
#define ON_WM_SHOWWINDOW()                                                          \
  AFX_ENTRY_(WM_SHOWWINDOW, 0, 0, 0, AfxSig_vbw, vbw, void (CWnd::*)(BOOL, UINT), \
             &ThisClass::OnShowWindow)
#define ON_WM_CTLCOLOR()                                                             \
  AFX_ENTRY_(WM_CTLCOLOR, 0, 0, 0, AfxSig_hDWw, hDWw, HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), \
             &ThisClass::OnCtlColor)
#define ON_WM_CTLCOLOR_REFLECT()                                                    \
  AFX_ENTRY_(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, AfxSig_hDw, hDw,               \
             HBRUSH (CWnd::*)(CDC*, UINT), &ThisClass::CtlColor)
#define ON_WM_HSCROLL()                                                              \
  AFX_ENTRY_(WM_HSCROLL, 0, 0, 0, AfxSig_vwwSB, vwwSB, void (CWnd::*)(UINT, UINT, CScrollBar*), \
             &ThisClass::OnHScroll)
#define ON_WM_VSCROLL()                                                              \
  AFX_ENTRY_(WM_VSCROLL, 0, 0, 0, AfxSig_vwwSB, vwwSB, void (CWnd::*)(UINT, UINT, CScrollBar*), \
             &ThisClass::OnVScroll)
#define ON_MESSAGE(message, fn) \
  AFX_ENTRY_(message, 0, 0, 0, AfxSig_lwl, lwl, LRESULT (CWnd::*)(WPARAM, LPARAM), fn)
#define ON_COMMAND(id, fn) \
  AFX_ENTRY_(WM_COMMAND, CN_COMMAND, id, id, AfxSig_cmd, cmd, void (CCmdTarget::*)(), fn)
#define ON_CONTROL(code, id, fn) \
  AFX_ENTRY_(WM_COMMAND, code, id, id, AfxSig_cmd, cmd, void (CCmdTarget::*)(), fn)
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_CONTROL_REFLECT(code, fn)                                                \
  AFX_ENTRY_(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, AfxSig_cmd, cmd,             \
             void (CCmdTarget::*)(), fn)
#define ON_NOTIFY(code, id, fn)                                                     \
  AFX_ENTRY_(WM_NOTIFY, code, id, id, AfxSig_vNMHDRpl, vNMHDRpl,                    \
             void (CCmdTarget::*)(NMHDR*, LRESULT*), fn)
#define ON_NOTIFY_REFLECT(code, fn)                                                 \
  AFX_ENTRY_(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, AfxSig_vNMHDRpl, vNMHDRpl,    \
             void (CCmdTarget::*)(NMHDR*, LRESULT*), fn)
