// Small helpers of the window tests: a recording window class and a UI thread with its own
// message loop.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <initializer_list>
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
  static Recorder& Get();
  void Add(const Recorded& r);
  std::vector<Recorded> Take();
  std::vector<UINT> MessagesOf(HWND hwnd, std::initializer_list<UINT> only = {});
  // The procedure's hook: a test sets it to answer a message itself.
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> hook;

 private:
  std::mutex mutex_;
  std::vector<Recorded> log_;
};

LRESULT CALLBACK RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The class "Recorder", registered on first use.
const WCHAR* RecorderClass();

// A thread that makes its windows with `setup` and then runs GetMessageW until WM_QUIT.
class UiThread {
 public:
  explicit UiThread(std::function<void()> setup);
  ~UiThread();
  DWORD id() const { return id_; }

 private:
  std::thread thread_;
  DWORD id_ = 0;
};

}  // namespace user_test
