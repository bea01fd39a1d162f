// A metrics sink that records every event as a line of text, for tests:
//
//   "TokenAcquire kind=static result=success attempt=1"
//   "CacheMiss kind=file result=error"
//   "TokenLifetime kind=imds remaining=100s"
//
// Latencies and durations are left out of the lines (they vary); Durations() keeps them.
#ifndef QUORIX_VOSDK_AUTH_TESTING_RECORDING_METRICS_H_
#define QUORIX_VOSDK_AUTH_TESTING_RECORDING_METRICS_H_

#include <fmt/format.h>

#include <mutex>
#include <string>
#include <vector>

#include "base/text.h"
#include "vosdk/auth/metrics.h"

namespace vosdk::auth::testing {

/// See the file comment. Safe from any thread.
class RecordingMetrics : public Metrics {
 public:
  void CacheHit(const conn::CallContext&, std::string_view kind) override {
    Add(fmt::format("CacheHit kind={}", kind));
  }
  void CacheInvalidate(const conn::CallContext&, std::string_view kind) override {
    Add(fmt::format("CacheInvalidate kind={}", kind));
  }
  void CacheMiss(const conn::CallContext&, std::string_view kind,
                 std::string_view result) override {
    Add(fmt::format("CacheMiss kind={} result={}", kind, result));
  }
  void CacheRefresh(const conn::CallContext&, std::string_view kind,
                    std::string_view result) override {
    Add(fmt::format("CacheRefresh kind={} result={}", kind, result));
  }
  void CacheStore(const conn::CallContext&, std::string_view kind,
                  std::string_view result) override {
    Add(fmt::format("CacheStore kind={} result={}", kind, result));
  }
  void TokenAcquire(const conn::CallContext&, std::string_view kind, std::string_view result,
                    std::chrono::nanoseconds latency, int attempt) override {
    Add(fmt::format("TokenAcquire kind={} result={} attempt={}", kind, result, attempt), latency);
  }
  void TokenLifetime(const conn::CallContext&, std::string_view kind,
                     std::chrono::nanoseconds remaining) override {
    Add(fmt::format("TokenLifetime kind={} remaining={}", kind, quorix::FormatDuration(remaining)));
  }
  void TokenRefresh(const conn::CallContext&, std::string_view kind, std::string_view result,
                    std::chrono::nanoseconds duration, bool background) override {
    Add(fmt::format("TokenRefresh kind={} result={} background={}", kind, result, background),
        duration);
  }

  /// The events so far, in order.
  std::vector<std::string> Events() const {
    std::lock_guard lock(mu_);
    return events_;
  }
  /// The events that contain `part`, in order.
  std::vector<std::string> Matching(std::string_view part) const {
    std::vector<std::string> out;
    for (std::string& e : Events()) {
      if (e.find(part) != std::string::npos) out.push_back(std::move(e));
    }
    return out;
  }
  /// The latencies and durations of the events that have one, in order.
  std::vector<std::chrono::nanoseconds> Durations() const {
    std::lock_guard lock(mu_);
    return durations_;
  }
  /// Forgets the events so far.
  void Clear() {
    std::lock_guard lock(mu_);
    events_.clear();
    durations_.clear();
  }

 private:
  void Add(std::string event) {
    std::lock_guard lock(mu_);
    events_.push_back(std::move(event));
  }
  void Add(std::string event, std::chrono::nanoseconds d) {
    std::lock_guard lock(mu_);
    events_.push_back(std::move(event));
    durations_.push_back(d);
  }

  mutable std::mutex mu_;
  std::vector<std::string> events_;
  std::vector<std::chrono::nanoseconds> durations_;
};

}  // namespace vosdk::auth::testing

#endif  // QUORIX_VOSDK_AUTH_TESTING_RECORDING_METRICS_H_
