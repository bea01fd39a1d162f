#include "vosdk/operations/support.h"

#include <fmt/format.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <algorithm>
#include <limits>
#include <random>

#include "proto/descriptors.h"
#include "vosdk/conn/timeout.h"
#include "vosdk/proto/registry/read_message.h"
#include "vosdk/serviceerror/retriable.h"

namespace vosdk::operations {

namespace {

// Seconds of 0001-01-01T00:00:00Z and 9999-12-31T23:59:59Z.
constexpr int64_t kMinSeconds = -62135596800;
constexpr int64_t kMaxSeconds = 253402300799;

std::string Describe(const google::protobuf::Timestamp& ts) {
  return fmt::format("seconds:{} nanos:{}", ts.seconds(), ts.nanos());
}

}  // namespace

std::shared_ptr<const google::protobuf::Message> UnpackAny(const google::protobuf::Any* any) {
  if (!any || any->type_url().empty()) return nullptr;
  const std::string& url = any->type_url();
  const std::string name = url.substr(url.rfind('/') + 1);
  // By its name: asking Empty for its descriptor would build its file for nothing more.
  if (name == "google.protobuf.Empty") return nullptr;
  const google::protobuf::Descriptor* type = quorix::proto::FindMessageTypeByName(name);
  if (!type) return nullptr;
  const google::protobuf::Message* prototype = quorix::proto::PrototypeOf(*type);
  if (!prototype) return nullptr;
  std::shared_ptr<google::protobuf::Message> message(prototype->New());
  if (!vosdk::proto::ReadMessage(any->value(), *message)) return nullptr;
  return message;
}

quorix::Status CheckTimestamp(const google::protobuf::Timestamp* ts) {
  if (!ts) return quorix::Fail("timestamp is absent");
  if (ts->seconds() < kMinSeconds) {
    return quorix::Fail(fmt::format("timestamp ({}) before 0001-01-01", Describe(*ts)));
  }
  if (ts->seconds() > kMaxSeconds) {
    return quorix::Fail(fmt::format("timestamp ({}) after 9999-12-31", Describe(*ts)));
  }
  if (ts->nanos() < 0 || ts->nanos() >= 1'000'000'000) {
    return quorix::Fail(fmt::format("timestamp ({}) has out-of-range nanos", Describe(*ts)));
  }
  return quorix::Ok();
}

quorix::Timestamp ToTime(const google::protobuf::Timestamp& ts) {
  using std::chrono::nanoseconds;
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 1'000'000'000 - 1;
  if (ts.seconds() > kLimit) return quorix::Timestamp::max();
  if (ts.seconds() < -kLimit) return quorix::Timestamp::min();
  return quorix::Timestamp(nanoseconds(ts.seconds() * 1'000'000'000 + ts.nanos()));
}

bool IsRetriablePollError(const quorix::Error& err) {
  return err.Is<conn::TimeoutError>() || serviceerror::IsRetriableQuorixError(err);
}

std::chrono::nanoseconds DefaultPollErrorBackoff(unsigned n) {
  using std::chrono::nanoseconds;
  constexpr nanoseconds kCap = std::chrono::seconds(30);
  thread_local std::minstd_rand rng{std::random_device{}()};
  std::uniform_real_distribution<double> jitter(-1.0, 1.0);
  // 1 s × 2^(n−1), saturating: from n = 35 on it is past any representable duration.
  const unsigned shift = n == 0 ? 0 : n - 1;
  const double base = shift >= 34 ? static_cast<double>(nanoseconds::max().count())
                                  : 1e9 * static_cast<double>(uint64_t{1} << shift);
  const double wait = base * (1 + 0.2 * jitter(rng));
  if (wait >= static_cast<double>(kCap.count())) return kCap;
  return nanoseconds(static_cast<int64_t>(wait));
}

const PollClock& SteadyPollClock() {
  class Steady final : public PollClock {
   public:
    conn::CallContext::Clock::time_point Now() const override {
      return conn::CallContext::Clock::now();
    }
    bool SleepFor(const conn::CallContext& ctx,
                  conn::CallContext::Clock::duration d) const override {
      return ctx.SleepFor(d);
    }
  };
  static const Steady* clock = new Steady();
  return *clock;
}

PollRetryState::PollRetryState(PollRetry retry)
    : retry_(std::move(retry)),
      clock_(retry_.clock != nullptr ? retry_.clock : &SteadyPollClock()) {}

quorix::Result<std::chrono::nanoseconds> PollRetryState::OnFailure(const conn::CallContext& ctx,
                                                                   const quorix::Error& err) {
  using Duration = conn::CallContext::Clock::duration;
  if (!retry_.backoff || !IsRetriablePollError(err)) return quorix::Fail(err);
  const auto now = clock_->Now();
  if (failures_++ == 0) first_failure_ = now;
  std::chrono::nanoseconds next = retry_.backoff(ctx, failures_);
  if (retry_.limit > std::chrono::nanoseconds::zero()) {
    const auto left = first_failure_ + retry_.limit - now;
    if (left <= Duration::zero()) {
      return quorix::Fail(quorix::Error::Of(PollRetryLimitError(retry_.limit), err));
    }
    next = std::min<std::chrono::nanoseconds>(next, left);
  }
  if (retry_.notice) retry_.notice(err, next);
  return next;
}

quorix::Error WaitEndedError(const conn::CallContext& ctx) {
  quorix::Status ended = ctx.Err();
  return ended ? conn::ContextCanceled() : std::move(ended).error();
}

quorix::Status PollUntilDone(const conn::CallContext& ctx, std::chrono::nanoseconds interval,
                             const PollRetry& retry, const std::function<bool()>& done,
                             const std::function<quorix::Status()>& poll) {
  using Duration = conn::CallContext::Clock::duration;
  PollRetryState state(retry);
  std::chrono::nanoseconds next = interval;
  while (!done()) {
    if (!state.clock().SleepFor(ctx, std::chrono::duration_cast<Duration>(next))) {
      return quorix::Fail(WaitEndedError(ctx));
    }
    quorix::Status polled = poll();
    if (!polled) {
      quorix::Result<std::chrono::nanoseconds> retried = state.OnFailure(ctx, polled.error());
      if (!retried) return quorix::Fail(std::move(retried).error());
      next = *retried;
      continue;
    }
    next = interval;
    state.OnSuccess();
  }
  return quorix::Ok();
}

}  // namespace vosdk::operations
