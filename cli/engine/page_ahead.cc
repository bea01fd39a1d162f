#include "cli/engine/page_ahead.h"

#include <utility>

#include "proto/descriptors.h"

namespace quorix::cli::engine {

PageAhead::PageAhead(std::function<Page()> fetch) : fetch_(std::move(fetch)) {}

PageAhead::~PageAhead() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void PageAhead::Start() {
  if (!thread_.joinable()) {
    // The thread reads messages while this one encodes them: no schema file may still be
    // registering lazily once it runs.
    quorix::proto::EnsureSchemaDescriptors();
    thread_ = std::thread([this] { Loop(); });
  }
  {
    std::lock_guard lock(mu_);
    asked_ = true;
  }
  cv_.notify_all();
}

PageAhead::Page PageAhead::Take() {
  std::unique_lock lock(mu_);
  cv_.wait(lock, [this] { return page_.has_value(); });
  Page page = std::move(*page_);
  page_.reset();
  return page;
}

void PageAhead::Loop() {
  std::unique_lock lock(mu_);
  while (true) {
    cv_.wait(lock, [this] { return asked_ || stop_; });
    if (!asked_) return;  // stopped with nothing asked for
    asked_ = false;
    lock.unlock();
    Page page = fetch_();
    lock.lock();
    page_ = std::move(page);
    cv_.notify_all();
  }
}

}  // namespace quorix::cli::engine
