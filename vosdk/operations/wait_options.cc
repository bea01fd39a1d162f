#include "vosdk/operations/wait_options.h"

namespace vosdk::operations {

std::shared_ptr<const conn::CallOption> WithPollInterval(std::chrono::nanoseconds interval) {
  return std::make_shared<const PollIntervalOption>(interval);
}

std::shared_ptr<const conn::CallOption> WithPollErrorBackoff(PollBackoff backoff) {
  return std::make_shared<const PollErrorBackoffOption>(std::move(backoff));
}

}  // namespace vosdk::operations
