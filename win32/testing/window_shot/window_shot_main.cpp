// window_shot: what tools/windows-pictures does inside Wine, one step a run.
//   window_shot add-printer NAME
//       adds the printer on a file port, as the tests' spooler fixture does
//   window_shot send MESSAGE
//       sends one report to the status monitor's pipe (TLV820SM.exe's), without waiting for
//       an answer
//   window_shot save TITLE FILE.png [CONTROL-ID TEXT]
//       waits for the visible top-level window titled TITLE (with CONTROL-ID: until that
//       control's text begins with TEXT, or shows any text for an empty TEXT), brings it to the
//       front, lets it paint, and saves what the screen shows of it, frame and children, as
//       FILE.png
// Exit code 0 when done, 1 when it failed (a line on the standard error says why), 2 for a
// wrong command line.
#include <windows.h>
// With WIN32_LEAN_AND_MEAN, gdiplus.h needs objidl.h's property types before it.
#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "status_message.h"
#include "unique_handle.h"
#include "unique_printer.h"
#include "winplat_testing/spooler.h"

namespace {

// Real milliseconds: ample for a program's start and a report's way to its window under Wine
// on a loaded machine.
constexpr DWORD kWaitMs = 60000;
constexpr DWORD kLookMs = 100;
// Between two looks at a window that is still painted.
constexpr DWORD kSettleMs = 500;
// Sent messages must come back within this time, else the window's thread is taken as hung.
constexpr UINT kAnswerMs = 10000;

int Failed(const char* what, DWORD error = ERROR_SUCCESS) {
  if (error != ERROR_SUCCESS)
    std::fprintf(stderr, "window_shot: %s (error %lu)\n", what, static_cast<unsigned long>(error));
  else
    std::fprintf(stderr, "window_shot: %s\n", what);
  return 1;
}

int AddPrinter(const WCHAR* name) {
  winplat::testing::AddPrinter({.name = name, .driver = TEXT("V820")});
  UniquePrinterHandle printer;
  if (!OpenPrinterW(const_cast<LPWSTR>(name), printer.Put(), nullptr))
    return Failed("the printer was not added", GetLastError());
  return 0;
}

int Send(const WCHAR* message) {
  const WideStringView text(message);
  const std::optional<StatusMessage> parsed = ParseStatusMessage(text);
  if (!parsed || !parsed->complete)
    return Failed(
        "not a whole message of the status pipe (a word and its fields, each ended by '/')");
  const WideString pipeName = StatusPipeNameForProgram(TEXT("TLV820SM.exe"));
  UniqueFileHandle pipe;
  // The monitor serves one connection at a time and opens its pipe a moment after it starts.
  for (DWORD waited = 0;; waited += kLookMs) {
    pipe.Reset(CreateFileW(pipeName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr));
    const DWORD error = GetLastError();
    if (pipe) break;
    if (waited >= kWaitMs) return Failed("the status monitor's pipe did not open", error);
    Sleep(kLookMs);
  }
  DWORD mode = PIPE_READMODE_MESSAGE;
  const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
  DWORD done = 0;
  const bool sent = SetNamedPipeHandleState(pipe.Get(), &mode, nullptr, nullptr) &&
                    WriteFile(pipe.Get(), message, bytes, &done, nullptr) && done == bytes;
  const DWORD error = GetLastError();
  return sent ? 0 : Failed("the status monitor did not take the message", error);
}

struct WindowSearch {
  const WCHAR* title;
  HWND found;
};

BOOL CALLBACK MatchTitle(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  WCHAR text[256] = {};
  GetWindowTextW(hwnd, text, 256);
  if (!IsWindowVisible(hwnd) || std::wcscmp(text, search->title) != 0) return TRUE;
  search->found = hwnd;
  return FALSE;
}

HWND FindVisibleWindow(const WCHAR* title) {
  WindowSearch search{title, nullptr};
  EnumWindows(&MatchTitle, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool TextBegins(HWND window, int controlId, const WCHAR* begin) {
  HWND control = GetDlgItem(window, controlId);
  WCHAR text[1024] = {};
  DWORD_PTR copied = 0;
  if (!control || !SendMessageTimeoutW(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text),
                                       SMTO_ABORTIFHUNG, kAnswerMs, &copied))
    return false;
  if (*begin == L'\0') return text[0] != L'\0';
  return std::wcsncmp(text, begin, std::wcslen(begin)) == 0;
}

// Until the window's thread has dealt with everything sent to it before.
bool WaitIdle(HWND window) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &ignored) != 0;
}

// GDI+'s PNG encoder, by its documented class id.
const CLSID kPngEncoder = {
    0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

bool SavePng(HBITMAP bitmap, const WCHAR* file) {
  using namespace Gdiplus::DllExports;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
  Gdiplus::GpBitmap* image = nullptr;
  bool saved = GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image) == Gdiplus::Ok;
  if (saved) {
    saved = GdipSaveImageToFile(image, file, &kPngEncoder, nullptr) == Gdiplus::Ok;
    GdipDisposeImage(image);
  }
  Gdiplus::GdiplusShutdown(token);
  return saved;
}

// What the screen shows of a rectangle, as a bitmap of the screen's format.
struct ScreenCopy {
  ScreenCopy() = default;
  ScreenCopy(const ScreenCopy&) = delete;
  ScreenCopy& operator=(const ScreenCopy&) = delete;
  ~ScreenCopy() {
    if (bitmap) DeleteObject(bitmap);
  }
  HBITMAP bitmap = nullptr;
  std::vector<uint32_t> pixels;
};

bool CopyScreen(const RECT& rect, ScreenCopy* copy) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  copy->bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, copy->bitmap);
  bool copied = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  copy->pixels.resize(static_cast<size_t>(width) * height);
  copied = copied && GetDIBits(memory, copy->bitmap, 0, height, copy->pixels.data(), &info,
                               DIB_RGB_COLORS) == height;
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return copied;
}

// What the screen shows of the window: its frame drawn by Wine's desktop, its children and
// anything over it. A window whose program still paints it (a list filled by a worker
// thread) is saved once two looks a moment apart agree.
bool SaveScreenOf(HWND window, const WCHAR* file) {
  auto previous = std::make_unique<ScreenCopy>();
  for (DWORD waited = 0;; waited += kSettleMs) {
    RECT rect = {};
    auto current = std::make_unique<ScreenCopy>();
    if (!GetWindowRect(window, &rect) || !CopyScreen(rect, current.get())) return false;
    if (current->pixels == previous->pixels || waited >= kWaitMs)
      return SavePng(current->bitmap, file);
    previous = std::move(current);
    Sleep(kSettleMs);
    WaitIdle(window);
  }
}

int Save(const WCHAR* title, const WCHAR* file, const WCHAR* controlId, const WCHAR* begin) {
  HWND window = nullptr;
  for (DWORD waited = 0;; waited += kLookMs) {
    window = FindVisibleWindow(title);
    if (window && (!controlId || TextBegins(window, _wtoi(controlId), begin))) break;
    if (waited >= kWaitMs)
      return Failed(window ? "the window did not show the text" : "the window did not open");
    Sleep(kLookMs);
  }
  // In front of every other window, wholly painted: the frame, then every child.
  SetForegroundWindow(window);
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  if (!WaitIdle(window)) return Failed("the window's program does not answer");
  GdiFlush();
  return SaveScreenOf(window, file) ? 0 : Failed("cannot save the window", GetLastError());
}

int Usage() {
  std::fprintf(stderr,
               "usage: window_shot add-printer NAME | send MESSAGE | "
               "save TITLE FILE.png [CONTROL-ID TEXT]\n");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  const std::wstring command = argv[1];
  if (command == L"add-printer" && argc == 3) return AddPrinter(argv[2]);
  if (command == L"send" && argc == 3) return Send(argv[2]);
  if (command == L"save" && argc == 4) return Save(argv[2], argv[3], nullptr, nullptr);
  if (command == L"save" && argc == 6) return Save(argv[2], argv[3], argv[4], argv[5]);
  return Usage();
}
