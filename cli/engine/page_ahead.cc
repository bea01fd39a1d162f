#include "cli/engine/page_ahead.h"

#include <utility>

#include "base/string_set.h"
#include "base/text.h"
#include "cli/runtime/errors/errors.h"
#include "proto/thread.h"

namespace quorix::cli::engine {

PageAhead::PageAhead(const google::protobuf::Message& prototype, Fetch fetch, int pages_in_place)
    : fetch_(std::move(fetch)),
      in_place_left_(pages_in_place),
      current_(prototype.New()),
      spare_(prototype.New()) {}

PageAhead::~PageAhead() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

Result<google::protobuf::Message*> PageAhead::First() {
  if (Status s = fetch_(*current_); !s) return Fail(s.error());
  return current_.get();
}

void PageAhead::Start() {
  if (in_place_left_ > 0) {
    --in_place_left_;
    in_place_ = true;
    return;
  }
  if (!thread_.joinable()) {
    thread_ = quorix::proto::Thread([this] { Loop(); });
  }
  {
    std::lock_guard lock(mu_);
    asked_ = true;
  }
  cv_.notify_one();
}

Result<google::protobuf::Message*> PageAhead::Take() {
  if (in_place_) {
    in_place_ = false;
    spare_->Clear();
    if (Status s = fetch_(*spare_); !s) return Fail(s.error());
    std::swap(current_, spare_);
    return current_.get();
  }
  std::unique_lock lock(mu_);
  cv_.wait(lock, [this] { return fetched_.has_value(); });
  Status fetched = std::move(*fetched_);
  fetched_.reset();
  if (!fetched) return Fail(fetched.error());
  std::swap(current_, spare_);
  return current_.get();
}

void PageAhead::Loop() {
  std::unique_lock lock(mu_);
  while (true) {
    cv_.wait(lock, [this] { return asked_ || stop_; });
    if (!asked_) return;  // stopped with nothing asked for
    asked_ = false;
    lock.unlock();
    // What was freed is freed here, by the thread that read it in.
    spare_->Clear();
    Status fetched = fetch_(*spare_);
    lock.lock();
    fetched_ = std::move(fetched);
    cv_.notify_one();
  }
}

Status ReadPages(PageAhead& ahead, std::string first_token,
                 const std::function<std::string(const google::protobuf::Message&)>& next_token,
                 const std::function<void(std::string)>& set_token,
                 const std::function<void(google::protobuf::Message&)>& each) {
  // Every token of the list is kept: those of 20,000 pages in some 300 KiB.
  StringSet seen;
  seen.Insert(first_token);
  Result<google::protobuf::Message*> page = ahead.First();
  while (true) {
    if (!page) return Fail(page.error());
    std::string next = next_token(**page);
    const bool last = next.empty();
    if (!last) {
      if (!seen.Insert(next)) {
        return Fail(errors::NewInternalError(
            Error("the service repeated the page token " + Quote(next) + " of an earlier page")));
      }
      set_token(std::move(next));
      ahead.Start();
    }
    each(**page);
    if (last) return Ok();
    page = ahead.Take();
  }
}

}  // namespace quorix::cli::engine
