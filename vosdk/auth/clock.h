// The wall clock of the token sources, replaceable in tests.
//
// Token expiries are wall-clock instants (they come from servers and files), so the
// sources compare them with this clock; elapsed times for metrics use the steady clock.
#ifndef QUORIX_VOSDK_AUTH_CLOCK_H_
#define QUORIX_VOSDK_AUTH_CLOCK_H_

#include <chrono>
#include <functional>

namespace vosdk::auth {

/// A wall-clock instant.
using TimePoint = std::chrono::system_clock::time_point;

/// Gives the current time.
using Clock = std::function<TimePoint()>;

/// The system's wall clock.
inline Clock SystemClock() {
  return [] { return std::chrono::system_clock::now(); };
}

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_CLOCK_H_
