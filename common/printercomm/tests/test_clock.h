// The clock scales of the layer's tests. Each test names the scale at which the waits of the
// package that must not end keep about half a second of real time on a loaded machine. The
// thread sanitizer slows the printer's threads and the port's so much more that those waits
// need their whole time there: under it the clock keeps its own speed.
#pragma once

namespace printercomm::testing {

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif

// `scale`, or 1 under the thread sanitizer.
constexpr double TestScale(double scale) { return kThreadSanitizer ? 1 : scale; }

}  // namespace printercomm::testing
