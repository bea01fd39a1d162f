#include "vosdk/operations/wait_options.h"

namespace vosdk::operations {

std::shared_ptr<const conn::CallOption> WithPollInterval(std::chrono::nanoseconds interval) {
  return std::make_shared<const PollIntervalOption>(interval);
}

std::shared_ptr<const conn::CallOption> WithPollErrorBackoff(PollBackoff backoff) {
  return std::make_shared<const PollErrorBackoffOption>(std::move(backoff));
}

std::shared_ptr<const conn::CallOption> WithPollRetryLimit(std::chrono::nanoseconds limit) {
  return std::make_shared<const PollRetryLimitOption>(limit);
}

std::shared_ptr<const conn::CallOption> WithPollRetryNotice(PollRetryNotice notice) {
  return std::make_shared<const PollRetryNoticeOption>(std::move(notice));
}

std::shared_ptr<const conn::CallOption> WithPollClock(const PollClock& clock) {
  return std::make_shared<const PollClockOption>(clock);
}

PollRetry PollRetryOf(const conn::CallOptions& options, PollBackoff backoff) {
  PollRetry retry;
  retry.backoff = std::move(backoff);
  if (const auto* o = conn::FindLast<PollRetryLimitOption>(options)) retry.limit = o->limit();
  if (const auto* o = conn::FindLast<PollRetryNoticeOption>(options)) retry.notice = o->notice();
  if (const auto* o = conn::FindLast<PollClockOption>(options)) retry.clock = &o->clock();
  return retry;
}

PollRetry WaitRetryOf(const conn::CallOptions& options) {
  PollBackoff backoff = [](const conn::CallContext&, unsigned n) {
    return DefaultPollErrorBackoff(n);
  };
  if (const auto* o = conn::FindLast<PollErrorBackoffOption>(options)) backoff = o->backoff();
  return PollRetryOf(options, std::move(backoff));
}

quorix::Status WaitWithOptions(const conn::CallContext& ctx, const conn::CallOptions& options,
                               const std::function<bool()>& done,
                               const std::function<quorix::Status()>& poll) {
  std::chrono::nanoseconds interval = std::chrono::seconds(1);
  if (const auto* o = conn::FindLast<PollIntervalOption>(options);
      o && o->interval() > std::chrono::nanoseconds::zero()) {
    interval = o->interval();
  }
  return PollUntilDone(ctx, interval, WaitRetryOf(options), done, poll);
}

}  // namespace vosdk::operations
