// Windows of the class library: the message-map entries of plain windows, menus, modeless
// dialogs, the end of a window's object, sockets.
#include "mfc/mfc_dialogs.h"

#include <afxsock.h>

#include <winplat_testing/machine.h>
#include <winplat_testing/windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

using namespace mfc_test;
namespace wt = winplat::testing;

// Posted by the test thread so that the work runs on the thread that owns the window.
#define WM_EXERCISE (WM_APP + 2)
#define WM_OPEN_MENU (WM_APP + 3)
#define ID_EXIT 200

// Set on the window's thread by PostNcDestroy and read by the test after the join.
std::atomic<bool> ended{false};

// Handlers log the arguments that the message map unpacked, as text the test can compare. They run
// on the thread that created the window, while the test thread follows them through the log.
class Probe : public CWnd {
 public:
  HICON icon = LoadIconW(nullptr, IDI_INFORMATION);
  CScrollBar bar;

 protected:
  // CPaintDC calls BeginPaint and, when it goes out of scope, EndPaint. Without that the window
  // would stay invalid and WM_PAINT would come again and again.
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CBrush brush(RGB(0x20, 0x60, 0xA0));
    dc.FillRect(&client, &brush);
    Log::Add("paint " + std::to_string(client.Width()));
  }
  afx_msg HCURSOR OnQueryDragIcon() { return static_cast<HCURSOR>(icon); }
  afx_msg void OnSize(UINT type, int cx, int cy) {
    Log::Add("size " + std::to_string(type) + " " + std::to_string(cx) + "x" + std::to_string(cy));
    CWnd::OnSize(type, cx, cy);
  }
  afx_msg void OnShowWindow(BOOL show, UINT status) {
    Log::Add("show " + std::to_string(show) + " " + std::to_string(status));
    CWnd::OnShowWindow(show, status);
  }
  // Compares window handles, not object addresses, so the result does not depend on which
  // CScrollBar object is passed for the bar.
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* scroll) {
    Log::Add("hscroll " + std::to_string(code) + " " + std::to_string(pos) + " bar " +
             (scroll && scroll->m_hWnd == bar.m_hWnd ? "1" : "0"));
  }
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* scroll) {
    Log::Add("vscroll " + std::to_string(code) + " " + std::to_string(pos) + " bar " +
             (scroll ? "1" : "0"));
  }
  // A timer repeats until it is killed; killing it first keeps this to one log line.
  afx_msg void OnTimer(UINT_PTR id) {
    KillTimer(id);
    Log::Add("timer " + std::to_string(id));
  }
  // The line is logged before DestroyWindow, which sends WM_DESTROY before it returns. So
  // "destroy" directly follows "close" in the log.
  afx_msg void OnClose() {
    Log::Add("close");
    DestroyWindow();
  }
  afx_msg void OnDestroy() {
    Log::Add("destroy");
    CWnd::OnDestroy();
  }
  afx_msg void OnExit() { Log::Add("exit chosen"); }
  // Uses SendMessage, so each handler has logged before the next step starts. The timer is set
  // last: once its line is in the log, so are all the others.
  afx_msg LRESULT OnExercise(WPARAM, LPARAM) {
    MoveWindow(10, 10, 120, 80);
    ShowWindow(SW_SHOW);
    // Sends WM_PAINT at once instead of leaving it until the queue is empty.
    UpdateWindow();
    RECT r{0, 60, 100, 76};
    bar.Create(u"ScrollBar", u"", WS_VISIBLE | SBS_HORZ, r, this, 5);
    // The code is in the low word and the position in the high word. SB_THUMBPOSITION is 4, so
    // this logs "hscroll 4 40 bar 1".
    SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40), reinterpret_cast<LPARAM>(bar.m_hWnd));
    // A zero LPARAM means the window's own scroll bar and arrives as a null CScrollBar pointer:
    // "vscroll 1 0 bar 0".
    SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    const auto dragged = reinterpret_cast<HICON>(SendMessage(WM_QUERYDRAGICON));
    Log::Add(std::string("drag icon ") + (dragged == icon ? "1" : "0"));
    SetTimer(3, 10);
    return 0;
  }
  afx_msg LRESULT OnOpenMenu(WPARAM, LPARAM) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_EXIT, u"Exit");
    CPoint at;
    GetCursorPos(&at);
    // Runs a message loop of its own until the menu closes, so "menu done" is logged after the
    // choice. Without TPM_RETURNCMD the choice arrives as a WM_COMMAND for this window.
    menu.TrackPopupMenu(TPM_CENTERALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
    Log::Add("menu done");
    return 0;
  }
  // The last call for the window, made on its own thread; PostQuitMessage therefore ends the loop
  // of that thread. The object is a local of the test, so it must not delete itself here.
  void PostNcDestroy() override {
    ended = true;
    PostQuitMessage(0);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Probe, CWnd)
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_WM_SIZE()
  ON_WM_SHOWWINDOW()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_TIMER()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_COMMAND(ID_EXIT, &Probe::OnExit)
  ON_MESSAGE(WM_EXERCISE, &Probe::OnExercise)
  ON_MESSAGE(WM_OPEN_MENU, &Probe::OnOpenMenu)
END_MESSAGE_MAP()

TEST(MfcWindow, EntriesOfAPlainWindowAndItsMenu) {
  wt::ScopedMachine machine;
  Log::Take();
  ended = false;
  WNDCLASSW wc{};
  // The window class has only the default procedure. Probe's map is reached because CreateEx puts
  // the class library's window procedure in its place.
  wc.lpfnWndProc = &DefWindowProcW;
  wc.lpszClassName = u"MfcProbe";
  wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  ASSERT_NE(RegisterClassW(&wc), 0);
  Probe probe;
  std::atomic<HWND> hwnd{nullptr};
  // GetMessageW sees only messages of the calling thread, so the window is created on the same
  // thread that runs the loop. The handle is published after CreateEx succeeded, which tells the
  // test it may post.
  std::thread owner([&] {
    if (probe.CreateEx(0, u"MfcProbe", u"Probe", WS_POPUP | WS_CAPTION, 0, 0, 50, 50, nullptr,
                       nullptr))
      hwnd = probe.m_hWnd;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  });
  ASSERT_TRUE(WaitFor([&] { return hwnd.load() != nullptr; }));
  PostMessageW(hwnd, WM_EXERCISE, 0, 0);
  ASSERT_TRUE(WaitFor([] { return Log::Has("timer 3"); }));
  EXPECT_TRUE(Log::Has("show 1 0"));
  EXPECT_TRUE(Log::Has("hscroll 4 40 bar 1"));
  EXPECT_TRUE(Log::Has("vscroll 1 0 bar 0"));
  EXPECT_TRUE(Log::Has("drag icon 1"));
  // The client area is smaller than the 120x80 window because of the caption, so the expected size
  // is asked for, not written down. The 0 after "size" is SIZE_RESTORED.
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_TRUE(Log::Has("size 0 " + std::to_string(client.right) + "x" + std::to_string(client.bottom)));
  EXPECT_TRUE(Log::Has("paint " + std::to_string(client.right)));

  // Posted, not sent: the handler returns only after the menu has closed, and this thread has to
  // choose the item meanwhile.
  PostMessageW(hwnd, WM_OPEN_MENU, 0, 0);
  EXPECT_TRUE(wt::ChooseMenuItem(u"Exit"));
  ASSERT_TRUE(WaitFor([] { return Log::Has("menu done"); }));
  // The chosen item's WM_COMMAND is posted: it is handled once the menu's loop has returned.
  EXPECT_TRUE(WaitFor([] { return Log::Has("exit chosen"); }));

  // WM_CLOSE leads through OnClose, DestroyWindow, OnDestroy and PostNcDestroy to PostQuitMessage;
  // only then does the loop end and the join return.
  PostMessageW(hwnd, WM_CLOSE, 0, 0);
  owner.join();
  EXPECT_TRUE(ended.load());
  EXPECT_EQ(probe.m_hWnd, nullptr);
  const auto log = Log::Take();
  const auto close = std::find(log.begin(), log.end(), "close");
  ASSERT_NE(close, log.end());
  EXPECT_EQ(*(close + 1), "destroy");
  UnregisterClassW(u"MfcProbe", nullptr);
}

TEST(MfcWindow, ModelessDialog) {
  wt::ScopedMachine machine;
  SmallDlg dialog(nullptr);
  ASSERT_TRUE(dialog.Create(IDD_MFC_SMALL));
  ASSERT_NE(dialog.m_hWnd, nullptr);
  // Looks only among the permanent objects and makes no temporary one, so this shows that Create
  // attached the dialog object itself.
  EXPECT_EQ(CWnd::FromHandlePermanent(dialog.m_hWnd), &dialog);
  EXPECT_FALSE(dialog.IsWindowVisible());  // the template is not visible
  CWnd* name = dialog.GetDlgItem(IDC_NAME);
  ASSERT_NE(name, nullptr);
  name->SetWindowText(u"typed");
  CString text;
  EXPECT_EQ(dialog.GetDlgItemText(IDC_NAME, text), 5);
  EXPECT_EQ(text, u"typed");
  EXPECT_TRUE(dialog.DestroyWindow());
  EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST(MfcWindow, ControlClassesAndFonts) {
  wt::ScopedMachine machine;
  SmallDlg dialog(nullptr);
  ASSERT_TRUE(dialog.Create(IDD_MFC_SMALL));
  CEdit edit;
  // Attaches the object to the control that the template already created; no new window is made.
  ASSERT_TRUE(edit.SubclassDlgItem(IDC_NAME, &dialog));
  edit.SetWindowText(u"abcdef");
  // Selects the characters from 1 up to but not including 3, "bc" of "abcdef"; replacing them
  // gives "aXYdef".
  edit.SetSel(1, 3);
  edit.ReplaceSel(u"XY");
  CString text;
  edit.GetWindowText(text);
  EXPECT_EQ(text, u"aXYdef");
  edit.LimitText(6);
  EXPECT_EQ(edit.GetLimitText(), 6u);
  EXPECT_TRUE(edit.SetCueBanner(u"Name"));
  edit.SetReadOnly(TRUE);
  EXPECT_TRUE(edit.GetStyle() & ES_READONLY);

  CButton check;
  ASSERT_TRUE(check.Create(u"Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(5, 5, 80, 20),
                           &dialog, 300));
  EXPECT_EQ(check.GetDlgCtrlID(), 300);
  // Create attached the object to its handle, so the lookup returns this very object and not a
  // temporary.
  EXPECT_EQ(dialog.GetDlgItem(300), &check);
  check.SetCheck(BST_CHECKED);
  EXPECT_EQ(check.GetCheck(), BST_CHECKED);

  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(5, 25, 80, 90),
                           &dialog, 301));
  for (const char16_t* entry : {u"Left", u"Center", u"Scroll"}) combo.AddString(entry);
  EXPECT_EQ(combo.GetCount(), 3);
  // -1 starts the search at the first entry. Letter case does not count, and without CBS_SORT the
  // entries keep their order, so "center" finds index 1.
  EXPECT_EQ(combo.FindStringExact(-1, u"center"), 1);
  combo.SetCurSel(2);
  EXPECT_EQ(combo.GetCurSel(), 2);
  combo.GetLBText(2, text);
  EXPECT_EQ(text, u"Scroll");
  combo.ResetContent();
  EXPECT_EQ(combo.GetCount(), 0);

  CFont bold;
  ASSERT_TRUE(bold.CreateFont(18, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH, u"MS Shell Dlg"));
  // The control only borrows the font: bold has to exist until the dialog and its children are
  // destroyed below.
  check.SetFont(&bold);
  ASSERT_NE(check.GetFont(), nullptr);
  EXPECT_EQ(check.GetFont()->m_hObject, bold.m_hObject);
  LOGFONTW lf{};
  EXPECT_GT(bold.GetLogFont(&lf), 0);
  EXPECT_EQ(lf.lfHeight, 18);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  CFont point;
  // The size is in tenths of a point: 90 is 9 points, and 9 * 96 / 72 = 12 pixels at 96 dpi. The
  // minus sign means character height, not cell height.
  ASSERT_TRUE(point.CreatePointFont(90, u"Tahoma"));
  EXPECT_GT(point.GetLogFont(&lf), 0);
  EXPECT_EQ(lf.lfHeight, -12);

  EXPECT_TRUE(dialog.ModifyStyle(0, WS_DISABLED));
  // The result tells whether the style changed; the bit is already set, so the second call returns
  // FALSE.
  EXPECT_FALSE(dialog.ModifyStyle(0, WS_DISABLED));
  EXPECT_TRUE(dialog.GetStyle() & WS_DISABLED);
  EXPECT_TRUE(dialog.DestroyWindow());
  // Destroying the dialog destroys its child windows too, and each object loses its handle.
  EXPECT_EQ(edit.m_hWnd, nullptr);
  EXPECT_EQ(check.m_hWnd, nullptr);
}

TEST(MfcWindow, ControlColoursItselfWithoutAParentHandler) {
  wt::ScopedMachine machine;
  Log::Take();
  SmallDlg dialog(nullptr);  // no WM_CTLCOLOR entry of its own
  ASSERT_TRUE(dialog.Create(IDD_MFC_SMALL));
  ColourEdit edit;
  ASSERT_TRUE(edit.SubclassDlgItem(IDC_NAME, &dialog));
  // One device context serves both messages, so the colour set while answering the second can be
  // read back from it.
  HDC dc = GetDC(edit);
  // Without a brush the edit declines and the dialog's default colours apply.
  const auto plain = dialog.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                        reinterpret_cast<LPARAM>(edit.m_hWnd));
  EXPECT_TRUE(Log::Has("edit ctlcolor"));
  EXPECT_NE(plain, 0);
  edit.SetBkColor(RGB(0xFF, 0xFF, 0x00));
  const auto own = dialog.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                      reinterpret_cast<LPARAM>(edit.m_hWnd));
  // The dialog has no handler, so the message goes back to the edit, whose brush becomes the
  // result.
  EXPECT_EQ(reinterpret_cast<HBRUSH>(own), edit.brush);
  EXPECT_EQ(GetBkColor(dc), RGB(0xFF, 0xFF, 0x00));
  ReleaseDC(edit, dc);
  EXPECT_TRUE(dialog.DestroyWindow());
}

TEST(MfcWindow, SocketsStart) {
  wt::ScopedMachine machine;
  WSADATA data{};
  EXPECT_TRUE(AfxSocketInit(&data));
  // The WSADATA pointer is optional, and a second start succeeds as well.
  EXPECT_TRUE(AfxSocketInit());
}

}  // namespace
