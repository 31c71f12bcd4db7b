// The window agent: named operations that another process of the machine can have this
// process run, over the agent's Unix socket beside the window registry. Internal to winplat.
//
// A request is one frame (a 32-bit little-endian length, then Encode(name, arguments)); the
// reply one frame of Encode(ok, last error, result). One request per connection. The agent
// admits a peer only when SO_PEERCRED names the same user or root, and a client talks only to
// an agent of the same user or root; anything else is closed unanswered.
#pragma once

#include "user/agent_wire.h"

#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace winplat::user::agent {

// How long an operation waits for the thread of the window it worked on to become idle.
inline constexpr DWORD kIdleMs = 5000;

// An operation: decodes its arguments, runs, encodes its result. False for arguments that do
// not decode (the caller gets ERROR_INVALID_PARAMETER).
using Handler = std::function<bool(std::string_view args, std::string* result)>;

void Register(const char* name, Handler handler);

// Registers a function as a named operation, at namespace scope:
//   static const agent::Operation kClick("test.click", +[](HWND hwnd) { ...; return true; });
// Arguments and result are values Put/Get know (integers, bool, HWND, POINT, strings,
// vectors, and structs with their own Put/Get).
class Operation {
 public:
  template <class R, class... A>
  Operation(const char* name, R (*fn)(A...)) {
    Register(name, [fn](std::string_view in, std::string* out) {
      std::tuple<std::decay_t<A>...> args;
      if (!Decode(in, args)) return false;
      *out = Encode(std::apply(fn, std::move(args)));
      return true;
    });
  }
};

// The process a window handle belongs to (handles carry it), 0 for none or the desktop.
DWORD ProcessOfHandle(HWND hwnd);
// A handle of another process of the machine (whether or not it is still alive).
bool IsOtherProcess(HWND hwnd);

// Runs operation `name` in process `processId` (this process: directly, on the calling
// thread; another: through its agent). False with the last error set when the process has
// no agent (ERROR_INVALID_WINDOW_HANDLE), refuses us (ERROR_ACCESS_DENIED), does not know the
// operation (ERROR_INVALID_FUNCTION) or the operation failed to decode its arguments.
bool Run(DWORD processId, std::string_view name, const std::string& args, std::string* result);

// Typed: false when the call failed or its result does not decode.
template <class R, class... A>
bool Call(DWORD processId, std::string_view name, R* result, const A&... args) {
  std::string reply;
  if (!Run(processId, name, Encode(args...), &reply)) return false;
  std::tuple<R> out;
  if (!Decode(reply, out)) return false;
  *result = std::move(std::get<0>(out));
  return true;
}

// Whether the agent of `processId` answers (its socket is there and listening).
bool AgentAlive(DWORD processId);

// Starts this process's agent thread (once). False when its socket cannot be made.
bool StartAgent();
// Removes this process's socket (exit hooks).
void StopAgent();

}  // namespace winplat::user::agent
