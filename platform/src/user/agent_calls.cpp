// PostMessageW, SendMessageW, ShowWindow and SetForegroundWindow across processes: the
// caller's side and the operations the target's agent runs.
#include "user/agent_calls.h"

#include "user/agent.h"
#include "user/registry.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>

#include <algorithm>
#include <tuple>

namespace winplat::user::remote {
namespace {

using Result = std::tuple<LONG_PTR, DWORD>;

// Pairs a result with the reason for it: a non-zero value carries error 0, while zero carries the
// last error of the thread that ran the call. Serve clears that error before each request, so a
// zero without a failure does not pick up a stale code.
Result Finish(LONG_PTR value) { return {value, value ? 0 : GetLastError()}; }

// Runs an operation in the window's process; false with the last error set when it failed.
bool Invoke(HWND hwnd, const char* op, LONG_PTR* value, const auto&... args) {
  // Failures of the request itself end here with false. A failure of the Win32 call comes back as
  // true with a zero value, so callers test both.
  std::string reply;
  if (!agent::Run(agent::ProcessOfHandle(hwnd), op, agent::Encode(args...), &reply)) {
    // These two errors pass through to the caller. Others, such as ERROR_INVALID_FUNCTION from an
    // agent that lacks the operation, become ERROR_INVALID_WINDOW_HANDLE.
    if (GetLastError() == ERROR_INVALID_WINDOW_HANDLE || GetLastError() == ERROR_ACCESS_DENIED)
      return false;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  std::tuple<LONG_PTR, DWORD> out;
  if (!agent::Decode(reply, out)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  *value = std::get<0>(out);
  // The remote error is copied to this thread only for a zero value that came with one. A zero
  // with error 0, such as ShowWindow on a hidden window, leaves the last error as it was.
  if (!*value && std::get<1>(out)) SetLastError(std::get<1>(out));
  return true;
}

// An address in these parameters means something only in the sender's address space. WM_GETTEXT
// and WM_SETTEXT are listed too, but Send carries their text by value before it consults the
// table. The lookup is linear, so the order of entries does not matter.
constexpr UINT kPointerMessages[] = {
    0x0001 /* WM_CREATE */,         0x000C /* WM_SETTEXT */,
    0x000D /* WM_GETTEXT */,        0x001A /* WM_SETTINGCHANGE */,
    0x001B /* WM_DEVMODECHANGE */,  0x0024 /* WM_GETMINMAXINFO */,
    0x002B /* WM_DRAWITEM */,       0x002C /* WM_MEASUREITEM */,
    0x002D /* WM_DELETEITEM */,     0x0039 /* WM_COMPAREITEM */,
    0x0046 /* WM_WINDOWPOSCHANGING */, 0x0047 /* WM_WINDOWPOSCHANGED */,
    0x004A /* WM_COPYDATA */,       0x004E /* WM_NOTIFY */,
    0x0053 /* WM_HELP */,           0x007C /* WM_STYLECHANGING */,
    0x007D /* WM_STYLECHANGED */,   0x0081 /* WM_NCCREATE */,
    0x0083 /* WM_NCCALCSIZE */,     0x0087 /* WM_GETDLGCODE */,
    0x00B0 /* EM_GETSEL */,         0x00B2 /* EM_GETRECT */,
    0x00B3 /* EM_SETRECT */,        0x00B4 /* EM_SETRECTNP */,
    0x00C2 /* EM_REPLACESEL */,     0x00C4 /* EM_GETLINE */,
    0x00CB /* EM_SETTABSTOPS */,    0x0140 /* CB_GETEDITSEL */,
    0x0143 /* CB_ADDSTRING */,      0x0145 /* CB_DIR */,
    0x0148 /* CB_GETLBTEXT */,      0x014A /* CB_INSERTSTRING */,
    0x014C /* CB_FINDSTRING */,     0x014D /* CB_SELECTSTRING */,
    0x0152 /* CB_GETDROPPEDCONTROLRECT */, 0x0158 /* CB_FINDSTRINGEXACT */,
    0x0180 /* LB_ADDSTRING */,      0x0181 /* LB_INSERTSTRING */,
    0x0189 /* LB_GETTEXT */,        0x018C /* LB_SELECTSTRING */,
    0x018D /* LB_DIR */,            0x018F /* LB_FINDSTRING */,
    0x0191 /* LB_GETSELITEMS */,    0x0192 /* LB_SETTABSTOPS */,
    0x0198 /* LB_GETITEMRECT */,    0x01A2 /* LB_FINDSTRINGEXACT */,
    0x0214 /* WM_SIZING */,         0x0216 /* WM_MOVING */,
    0x0219 /* WM_DEVICECHANGE */,   0x0220 /* WM_MDICREATE */,
};

// WM_TIMER and WM_SYSTIMER name a procedure of the target's own in lParam.
bool NamesProcedure(UINT message) { return message == WM_TIMER || message == 0x0118; }

const agent::Operation kPost("user.post", +[](HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  return Finish(PostMessageW(hwnd, message, w, l));
});

// Returns three values because a message may rightly answer 0: whether the send completed, what
// the window procedure returned, and the error when it did not complete.
const agent::Operation kSend("user.send", +[](HWND hwnd, UINT message, WPARAM w, LPARAM l,
                                              UINT flags, UINT timeout) {
  DWORD_PTR result = 0;
  const LRESULT done = SendMessageTimeoutW(hwnd, message, w, l, flags, timeout, &result);
  return std::tuple<LONG_PTR, LONG_PTR, DWORD>{done, static_cast<LONG_PTR>(result),
                                               done ? 0 : GetLastError()};
});

const agent::Operation kGetText("user.get_text", +[](HWND hwnd, int maxCount) {
  // The count includes the terminator, as in GetWindowTextW, so 10 yields at most 9 characters.
  // The clamp keeps the buffer between 1 and 1,048,576 units whatever count the request names.
  std::u16string text(static_cast<size_t>(std::clamp(maxCount, 1, 1 << 20)), u'\0');
  const int n = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(std::max(n, 0)));
  // GetWindowTextW gives 0 both for an empty title and for a window that is gone; IsWindow tells
  // the two apart.
  return std::tuple<std::u16string, BOOL>{text, IsWindow(hwnd)};
});

const agent::Operation kSetText("user.set_text", +[](HWND hwnd, std::u16string text) {
  return Finish(SetWindowTextW(hwnd, text.c_str()));
});

const agent::Operation kShow("user.show", +[](HWND hwnd, int command) {
  SetLastError(0);
  const BOOL was = ShowWindow(hwnd, command);
  // ShowWindow returns the earlier visibility, so its zero is no sign of failure. The error is
  // therefore taken from whether the window still exists, not from Finish.
  return std::tuple<LONG_PTR, DWORD>{was, IsWindow(hwnd) ? 0 : ERROR_INVALID_WINDOW_HANDLE};
});

const agent::Operation kForeground("user.foreground", +[](HWND hwnd) {
  if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
  return Finish(SetForegroundWindow(hwnd));
});

const agent::Operation kLoseForeground("user.lose_foreground", +[](HWND hwnd) {
  // A window that no longer has the foreground is left alone, and the request still counts as
  // done.
  if (GetForegroundWindow() == hwnd) DropForeground();
  return Finish(TRUE);
});

}  // namespace

bool CarriesPointers(UINT message) {
  return std::find(std::begin(kPointerMessages), std::end(kPointerMessages), message) !=
         std::end(kPointerMessages);
}

BOOL Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Such a message is refused before any connection is made, since its lParam would be taken for a
  // procedure address in the other process.
  if (NamesProcedure(message)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  LONG_PTR value = 0;
  // TRUE needs both a completed request and a non-zero result from PostMessageW over there.
  return Invoke(hwnd, "user.post", &value, hwnd, message, wParam, lParam) && value ? TRUE : FALSE;
}

// The return value says whether the message was delivered and answered; the answer itself goes to
// `result`. WM_GETTEXT and WM_SETTEXT use operations of their own, which take neither `flags` nor
// `timeout`.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
             PDWORD_PTR result) {
  // Cleared first, so each failing return below leaves 0 rather than the caller's old value.
  if (result) *result = 0;
  const DWORD process = agent::ProcessOfHandle(hwnd);
  std::string reply;
  if (message == WM_GETTEXT) {
    auto* buffer = reinterpret_cast<WCHAR*>(lParam);
    const int max = static_cast<int>(wParam);
    // With nowhere to write, the call succeeds with 0 characters and the other process is not
    // contacted.
    if (!buffer || max <= 0) return 1;
    std::tuple<std::u16string, BOOL> out;
    if (!agent::Run(process, "user.get_text", agent::Encode(hwnd, max), &reply) ||
        !agent::Decode(reply, out) || !std::get<1>(out)) {
      // A refusal by the agent, an undecodable reply and a vanished window all end in this one
      // error.
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    const std::u16string& text = std::get<0>(out);
    // Bounds the copy by the caller's own buffer, whatever length the reply has, and keeps one
    // unit for the terminator. With max 5 at most 4 characters are copied; with max 1 only the
    // terminator is written.
    const int n = std::min<int>(static_cast<int>(text.size()), max - 1);
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = 0;
    if (result) *result = static_cast<DWORD_PTR>(n);
    return 1;
  }
  if (message == WM_SETTEXT) {
    const auto* text = reinterpret_cast<const WCHAR*>(lParam);
    LONG_PTR value = 0;
    // A null text is sent as an empty string.
    if (!Invoke(hwnd, "user.set_text", &value, hwnd, std::u16string(text ? text : u"")))
      return 0;
    if (result) *result = static_cast<DWORD_PTR>(value);
    return 1;
  }
  // Must follow the two text cases, because both are in the pointer table and would be rejected
  // here.
  if (CarriesPointers(message) || NamesProcedure(message)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  std::tuple<LONG_PTR, LONG_PTR, DWORD> out;
  if (!agent::Run(process, "user.send", agent::Encode(hwnd, message, wParam, lParam, flags, timeout),
                  &reply) ||
      !agent::Decode(reply, out)) {
    // A refusal keeps its own error; other failures of the request read as an invalid window.
    if (GetLastError() != ERROR_ACCESS_DENIED) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!std::get<0>(out)) {
    // The request arrived but SendMessageTimeoutW did not complete, so the error it left in the
    // target process is handed on.
    SetLastError(std::get<2>(out));
    return 0;
  }
  if (result) *result = static_cast<DWORD_PTR>(std::get<1>(out));
  return 1;
}

// FALSE covers both a window that was hidden before and a request that failed; in the second case
// the last error is set.
BOOL Show(HWND hwnd, int command) {
  LONG_PTR value = 0;
  return Invoke(hwnd, "user.show", &value, hwnd, command) && value ? TRUE : FALSE;
}

BOOL Foreground(HWND hwnd) {
  LONG_PTR value = 0;
  if (!Invoke(hwnd, "user.foreground", &value, hwnd) || !value) return FALSE;
  return TRUE;
}

// The outcome is ignored, so a process that has ended or refuses does not stop the caller, though
// the last error may change.
void LoseForeground(HWND hwnd) {
  LONG_PTR value = 0;
  Invoke(hwnd, "user.lose_foreground", &value, hwnd);
}

}  // namespace winplat::user::remote
