// Small helpers of the window tests: a recording window class and a UI thread with its own
// message loop.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace user_test {

struct Recorded {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD thread;
};

// Every message any window of the class "Recorder" receives, in order.
class Recorder {
 public:
  static Recorder& Get() {
    static Recorder recorder;
    return recorder;
  }
  void Add(const Recorded& r) {
    std::lock_guard lock(mutex_);
    log_.push_back(r);
  }
  std::vector<Recorded> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(log_, {});
  }
  std::vector<UINT> MessagesOf(HWND hwnd, std::initializer_list<UINT> only = {}) {
    std::lock_guard lock(mutex_);
    std::vector<UINT> out;
    for (auto& r : log_) {
      if (r.hwnd != hwnd) continue;
      if (only.size() && std::find(only.begin(), only.end(), r.message) == only.end()) continue;
      out.push_back(r.message);
    }
    return out;
  }
  // The procedure's hook: a test sets it to answer a message itself.
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> hook;

 private:
  std::mutex mutex_;
  std::vector<Recorded> log_;
};

inline LRESULT CALLBACK RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Recorder::Get().Add({hwnd, message, wParam, lParam, GetCurrentThreadId()});
  LRESULT result = 0;
  if (Recorder::Get().hook && Recorder::Get().hook(hwnd, message, wParam, lParam, result))
    return result;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

inline const WCHAR* RecorderClass() {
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

// A thread that makes its windows with `setup` and then runs GetMessageW until WM_QUIT.
class UiThread {
 public:
  explicit UiThread(std::function<void()> setup) {
    std::promise<DWORD> started;
    auto id = started.get_future();
    thread_ = std::thread([this, setup = std::move(setup), started = std::move(started)]() mutable {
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
  ~UiThread() {
    PostThreadMessageW(id_, WM_QUIT, 0, 0);
    thread_.join();
  }
  DWORD id() const { return id_; }

 private:
  std::thread thread_;
  DWORD id_ = 0;
};

}  // namespace user_test
