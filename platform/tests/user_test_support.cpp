#include "user_test_support.h"

#include <algorithm>
#include <future>
#include <utility>

namespace user_test {

Recorder& Recorder::Get() {
  static Recorder recorder;
  return recorder;
}

void Recorder::Add(const Recorded& r) {
  std::lock_guard lock(mutex_);
  log_.push_back(r);
}

std::vector<Recorded> Recorder::Take() {
  std::lock_guard lock(mutex_);
  return std::exchange(log_, {});
}

std::vector<UINT> Recorder::MessagesOf(HWND hwnd, std::initializer_list<UINT> only) {
  std::lock_guard lock(mutex_);
  std::vector<UINT> out;
  for (auto& r : log_) {
    if (r.hwnd != hwnd) continue;
    if (only.size() && std::find(only.begin(), only.end(), r.message) == only.end()) continue;
    out.push_back(r.message);
  }
  return out;
}

LRESULT CALLBACK RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Recorder::Get().Add({hwnd, message, wParam, lParam, GetCurrentThreadId()});
  LRESULT result = 0;
  if (Recorder::Get().hook && Recorder::Get().hook(hwnd, message, wParam, lParam, result))
    return result;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

const WCHAR* RecorderClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RecorderProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = u"Recorder";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  return u"Recorder";
}

UiThread::UiThread(std::function<void()> setup) {
  std::promise<DWORD> started;
  auto id = started.get_future();
  thread_ = std::thread([setup = std::move(setup), started = std::move(started)]() mutable {
    setup();
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    started.set_value(GetCurrentThreadId());
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  });
  id_ = id.get();
}

UiThread::~UiThread() {
  PostThreadMessageW(id_, WM_QUIT, 0, 0);
  thread_.join();
}

}  // namespace user_test
