#include "kernel/clock.h"

#include <winplat/kernel.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace winplat::clock {
namespace {

double ScaleFromEnvironment() {
  const char* text = std::getenv("V820_CLOCK_SCALE");
  if (!text || !*text) return 1.0;
  char* end = nullptr;
  double scale = std::strtod(text, &end);
  return *end == '\0' && std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

// simulated = simBase + (real - realBase) * scale; both bases are zero until the scale changes.
struct State {
  std::mutex mutex;
  double scale = ScaleFromEnvironment();
  RealClock::duration realBase{};
  std::chrono::nanoseconds simBase{};
};

State& TheState() {
  static State* state = new State;  // outlives every static destructor
  return *state;
}

std::chrono::nanoseconds SimulatedAt(const State& state, RealClock::duration real) {
  auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(real - state.realBase);
  return state.simBase +
         std::chrono::nanoseconds(static_cast<int64_t>(static_cast<double>(elapsed.count()) *
                                                       state.scale));
}

}  // namespace

std::chrono::nanoseconds Now() {
  State& state = TheState();
  auto real = RealClock::now().time_since_epoch();
  std::lock_guard lock(state.mutex);
  return SimulatedAt(state, real);
}

double Scale() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return state.scale;
}

void SetScale(double scale) {
  State& state = TheState();
  auto real = RealClock::now().time_since_epoch();
  std::lock_guard lock(state.mutex);
  state.simBase = SimulatedAt(state, real);
  state.realBase = real;
  state.scale = std::isfinite(scale) && scale > 0 ? scale : ScaleFromEnvironment();
}

std::chrono::nanoseconds ToReal(std::chrono::nanoseconds simulated) {
  return std::chrono::nanoseconds(
      static_cast<int64_t>(std::ceil(static_cast<double>(simulated.count()) / Scale())));
}

RealClock::time_point Deadline(DWORD milliseconds) {
  if (milliseconds == INFINITE) return RealClock::time_point::max();
  return RealClock::now() + ToReal(std::chrono::milliseconds(milliseconds));
}

int RealMillisecondsUntil(RealClock::time_point deadline) {
  if (deadline == RealClock::time_point::max()) return -1;
  auto left = deadline - RealClock::now();
  if (left <= RealClock::duration::zero()) return 0;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

void SleepFor(DWORD milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  if (milliseconds == INFINITE) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  std::this_thread::sleep_for(ToReal(std::chrono::milliseconds(milliseconds)));
}

void PollPause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

}  // namespace winplat::clock
