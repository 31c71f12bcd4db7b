// A small GUI program for the cross-process tests: a top-level window titled by its first
// argument with a button (id 100) and an edit (id 101), reporting on standard output what
// reaches it; WM_USER+9 answers 1 when it is minimised, plus 2 when it is the foreground
// window. Posted WM_APP+1 shows a message box and reports the answer; WM_APP+2 a popup menu.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kButton = 100;
constexpr int kEdit = 101;

void Report(const char* format, long long a = 0, long long b = 0) {
  std::printf(format, a, b);
  std::printf("\n");
  std::fflush(stdout);
}

LRESULT CALLBACK PeerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateWindowExW(0, u"Button", u"Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 120,
                      30, hwnd, reinterpret_cast<HMENU>(kButton), nullptr, nullptr);
      CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 20, 70,
                      200, 24, hwnd, reinterpret_cast<HMENU>(kEdit), nullptr, nullptr);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kButton && HIWORD(wParam) == BN_CLICKED) Report("clicked");
      else if (!lParam) Report("command %lld", static_cast<long long>(wParam));
      return 0;
    case WM_SIZE:
      Report("size %lld", static_cast<long long>(wParam));
      return 0;
    case WM_USER + 7:
      Report("user %lld %lld", static_cast<long long>(wParam), static_cast<long long>(lParam));
      return 0;
    case WM_USER + 8:
      return static_cast<LRESULT>(wParam) + lParam;
    case WM_USER + 9:  // how the peer sees itself: minimised, and the foreground window
      return (IsIconic(hwnd) ? 1 : 0) | (GetForegroundWindow() == hwnd ? 2 : 0);
    case WM_APP + 1: {
      const int answer = MessageBoxW(hwnd, u"Save the changes?", u"Peer", MB_YESNO | MB_ICONQUESTION);
      Report("answer %lld", answer);
      return 0;
    }
    case WM_APP + 2: {  // as a tray icon's right click: a popup menu at the cursor
      HMENU menu = CreatePopupMenu();
      AppendMenuW(menu, MF_STRING, 200, u"&Open");
      AppendMenuW(menu, MF_STRING, 201, u"E&xit");
      POINT at;
      GetCursorPos(&at);
      const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_CENTERALIGN, at.x, at.y, 0, hwnd,
                                         nullptr);
      DestroyMenu(menu);
      Report("menu %lld", chosen);
      return 0;
    }
    case WM_CLOSE:
      Report("close");
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::u16string title = u"Peer Window";
  if (argc > 1) title.assign(argv[1], argv[1] + std::char_traits<char>::length(argv[1]));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PeerProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = u"CrossPeer";
  if (!RegisterClassExW(&wc)) return 1;
  HWND hwnd = CreateWindowExW(0, u"CrossPeer", title.c_str(), WS_OVERLAPPEDWINDOW, 200, 150, 320,
                              160, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 1;
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  std::printf("ready %llu %lu %lu\n",
              static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)),
              static_cast<unsigned long>(GetCurrentProcessId()),
              static_cast<unsigned long>(GetCurrentThreadId()));
  std::fflush(stdout);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  Report("quit");
  return 0;
}
