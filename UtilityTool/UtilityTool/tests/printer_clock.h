// Clock scales for the tests that talk to the simulated printer. Where the printer is to
// answer, the layer's waits that must not run out keep about half a second of real time at
// these scales; four times that under the thread sanitizer, which slows each of the hops
// between the threads of an exchange (and the threads each link starts) many times over.
#pragma once

namespace printer_clock {

#if defined(__SANITIZE_THREAD__)
inline constexpr double kRoom = 4;
#else
inline constexpr double kRoom = 1;
#endif

// The 1000 ms waits: the USB transfers' and the network search's and queries' reply windows.
inline constexpr double kFor1000MsWaits = 2 / kRoom;
// The 5000 ms waits: the TCP/IP reply limit and the USB identity request's.
inline constexpr double kFor5000MsWaits = 10 / kRoom;

}  // namespace printer_clock
