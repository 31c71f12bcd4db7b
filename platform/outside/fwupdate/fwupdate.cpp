// "TLV820 FWUpdate.exe": the firmware-update program as the driver's device page relies on it.
// It records its start, then shows "<printer>_FW Update" until the window is closed.
#include "fwupdate.h"

#include <string>

namespace {

constexpr int kCloseButton = 100;

std::u16string ProgramFolder() {
  WCHAR path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  std::u16string folder(path, n);
  size_t slash = folder.find_last_of(u"\\/");
  return slash == folder.npos ? std::u16string() : folder.substr(0, slash + 1);
}

void RecordStart() {
  const std::u16string path = ProgramFolder() + fwupdate::kRecordName;
  // Another start writing its line holds the file for a moment.
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 200 && file == INVALID_HANDLE_VALUE; ++attempt) {
    file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_SHARING_VIOLATION) return;
    if (file == INVALID_HANDLE_VALUE) Sleep(10);
  }
  if (file == INVALID_HANDLE_VALUE) return;
  SetFilePointer(file, 0, nullptr, FILE_END);
  std::u16string line;
  for (char c : std::to_string(GetCurrentProcessId())) line.push_back(static_cast<char16_t>(c));
  line.append(u" ").append(GetCommandLineW()).append(u"\n");
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size() * sizeof(char16_t)), &written,
            nullptr);
  CloseHandle(file);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      std::u16string text = u"Updating the firmware of ";
      text.append(static_cast<const char16_t*>(create->lpCreateParams));
      CreateWindowExW(0, u"Static", text.c_str(), WS_CHILD | WS_VISIBLE, 16, 16, 340, 20, hwnd,
                      nullptr, nullptr, nullptr);
      CreateWindowExW(0, u"Button", u"Close", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 260, 60, 96,
                      28, hwnd, reinterpret_cast<HMENU>(kCloseButton), nullptr, nullptr);
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kCloseButton && HIWORD(wParam) == BN_CLICKED) DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR arguments, int show) {
  RecordStart();
  const std::u16string printer = arguments ? arguments : u"";
  const std::u16string title = printer + fwupdate::kTitleSuffix;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = fwupdate::kWindowClass;
  if (!RegisterClassExW(&wc)) return 1;
  HWND hwnd = CreateWindowExW(0, fwupdate::kWindowClass, title.c_str(),
                              WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 120, 120, 390, 140, nullptr,
                              nullptr, instance, const_cast<char16_t*>(printer.c_str()));
  if (!hwnd) return 1;
  ShowWindow(hwnd, show);
  UpdateWindow(hwnd);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
