// A GUI program for the process tests, started through CreateProcessW. It writes its command
// line to "<machine root>/child-<pid>.txt" as process_child does, then shows a top-level
// window titled "Process Window" with a button (id 100) that retitles the window "Clicked".
// With the argument "msgbox" a second thread shows a message box "Busy" and, once it is up,
// the first thread calls ExitProcess(5) (6 when the box did not come up).
#include <windows.h>

#include <winplat_testing/dialogs.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr int kButton = 100;

std::string Utf8(const WCHAR* text) {
  char buffer[4096];
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n - 1)) : std::string();
}

void Report(const WCHAR* arguments) {
  const char* root = std::getenv("V820_ROOT");
  std::ofstream out(std::string(root ? root : ".") + "/child-" + std::to_string(::getpid()) +
                    ".txt");
  out << "line=" << Utf8(GetCommandLineW()) << "\n"
      << "arguments=" << Utf8(arguments) << "\n";
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateWindowExW(0, u"Button", u"Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 120,
                      30, hwnd, reinterpret_cast<HMENU>(kButton), nullptr, nullptr);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kButton && HIWORD(wParam) == BN_CLICKED)
        SetWindowTextW(hwnd, u"Clicked");
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

DWORD WINAPI ShowBox(LPVOID) {
  MessageBoxW(nullptr, u"Working", u"Busy", MB_OK);
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR arguments, int show) {
  Report(arguments);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = u"ProcessWindow";
  if (!RegisterClassExW(&wc)) return 1;
  HWND hwnd = CreateWindowExW(0, u"ProcessWindow", u"Process Window", WS_OVERLAPPEDWINDOW, 100,
                              100, 300, 140, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 1;
  ShowWindow(hwnd, show);
  UpdateWindow(hwnd);
  if (Utf8(arguments) == "msgbox") {
    CreateThread(nullptr, 0, ShowBox, nullptr, 0, nullptr);
    for (int tries = 0; tries < 500 && winplat::testing::OpenMessageBoxes().empty(); ++tries)
      Sleep(10);
    ExitProcess(winplat::testing::OpenMessageBoxes().empty() ? 6 : 5);
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
