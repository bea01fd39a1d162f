// A periodic ticker that can be reset to a new period and stopped, for a loop that
// waits for its next tick or for the end of a context.
//
//   Ticker ticker(60s);
//   ticker.Stop();                     // no tick until the next Reset
//   ticker.Reset(90s);                 // next tick 90 s from now, then every 90 s
//   while (ticker.Wait(ctx)) { ... }   // false once ctx ended
//
// A Reset or Stop discards a tick that no one has taken yet, and ticks that no one waits
// for do not pile up: a late Wait sees at most one. Safe for use from any thread.
#ifndef QUORIX_VOSDK_AUTH_TICKER_H_
#define QUORIX_VOSDK_AUTH_TICKER_H_

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "vosdk/conn/call_context.h"

namespace vosdk::auth {

/// See the file comment.
class Ticker {
 public:
  using Clock = std::chrono::steady_clock;

  /// A running ticker with `period` (> 0).
  explicit Ticker(Clock::duration period);

  /// The next tick `period` (> 0) from now, then every `period`.
  void Reset(Clock::duration period);
  /// No more ticks until the next Reset.
  void Stop();
  /// Waits for the next tick (true) or the end of `ctx` (false).
  bool Wait(const conn::CallContext& ctx);
  /// The current period (kept while stopped).
  Clock::duration Period() const;

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  Clock::duration period_;
  std::optional<Clock::time_point> next_;  // the next tick; none while stopped
};

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_TICKER_H_
