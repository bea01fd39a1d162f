#include "vosdk/conn/call_context.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

namespace vosdk::conn {
namespace internal {

// One cancellable level of a context tree. Cancellation is pushed down to the children
// at once, so a context only needs to look at its own node.
struct CancelNode {
  using Clock = CallContext::Clock;

  std::atomic<bool> canceled{false};
  Clock::time_point canceled_at;  // written once, before `canceled` is set

  std::mutex mu;  // guards children and canceled_at's writer
  std::vector<std::weak_ptr<CancelNode>> children;

  // Callbacks run under callbacks_mu, so a Registration that goes away waits for its
  // callback to finish.
  std::mutex callbacks_mu;
  std::map<uint64_t, std::function<void()>> callbacks;
  uint64_t next_id = 1;

  void Cancel(Clock::time_point at) {
    std::vector<std::weak_ptr<CancelNode>> kids;
    {
      std::lock_guard lock(mu);
      if (canceled.load(std::memory_order_relaxed)) return;
      canceled_at = at;
      canceled.store(true, std::memory_order_release);
      kids.swap(children);
    }
    {
      std::lock_guard lock(callbacks_mu);
      for (auto& [id, fn] : callbacks) fn();
      callbacks.clear();
    }
    for (const auto& weak : kids) {
      if (auto kid = weak.lock()) kid->Cancel(at);
    }
  }

  // Adds a child; cancels it at once when this node already is.
  void Adopt(const std::shared_ptr<CancelNode>& kid) {
    Clock::time_point at;
    {
      std::lock_guard lock(mu);
      if (!canceled.load(std::memory_order_relaxed)) {
        // Drop expired children now and then so a long-lived parent does not grow.
        if (children.size() >= 16 && children.size() % 16 == 0) {
          std::erase_if(children, [](const auto& w) { return w.expired(); });
        }
        children.push_back(kid);
        return;
      }
      at = canceled_at;
    }
    kid->Cancel(at);
  }
};

struct ValueNode {
  const void* key;
  std::shared_ptr<const void> value;
  std::shared_ptr<const ValueNode> next;
};

}  // namespace internal

namespace {

const Metadata& EmptyMetadata() {
  static const Metadata* empty = new Metadata();
  return *empty;
}

}  // namespace

quorix::Error ContextCanceled() {
  return quorix::Error::Of(ContextCanceledError{}, "context canceled");
}

quorix::Error ContextDeadlineExceeded() {
  return quorix::Error::Of(ContextDeadlineExceededError{}, "context deadline exceeded");
}

bool CallContext::Done() const {
  if (cancel_ && cancel_->canceled.load(std::memory_order_acquire)) return true;
  return deadline_ && Clock::now() >= *deadline_;
}

quorix::Status CallContext::Err() const {
  if (cancel_ && cancel_->canceled.load(std::memory_order_acquire)) {
    // A cancellation after the deadline had passed does not change why the context ended.
    if (deadline_ && cancel_->canceled_at >= *deadline_) {
      return quorix::Fail(ContextDeadlineExceeded());
    }
    return quorix::Fail(ContextCanceled());
  }
  if (deadline_ && Clock::now() >= *deadline_) return quorix::Fail(ContextDeadlineExceeded());
  return quorix::Ok();
}

std::pair<CallContext, CancelScope> CallContext::Derive(
    std::optional<Clock::time_point> deadline) const {
  CallContext child = *this;
  if (deadline && (!child.deadline_ || *deadline < *child.deadline_)) child.deadline_ = deadline;
  auto node = std::make_shared<internal::CancelNode>();
  if (cancel_) cancel_->Adopt(node);
  child.cancel_ = node;
  return {std::move(child), CancelScope(node)};
}

std::pair<CallContext, CancelScope> CallContext::WithCancel() const { return Derive(std::nullopt); }

std::pair<CallContext, CancelScope> CallContext::WithTimeout(Clock::duration timeout) const {
  const Clock::time_point now = Clock::now();
  // A time-out past the clock's range means no deadline rather than an overflow.
  if (timeout > Clock::time_point::max() - now) return Derive(std::nullopt);
  return Derive(now + timeout);
}

std::pair<CallContext, CancelScope> CallContext::WithDeadline(Clock::time_point deadline) const {
  return Derive(deadline);
}

CallContext CallContext::WithoutCancel() const {
  CallContext out = *this;
  out.deadline_.reset();
  out.cancel_.reset();
  return out;
}

const Metadata& CallContext::Outgoing() const {
  return outgoing_ ? *outgoing_ : EmptyMetadata();
}

CallContext CallContext::WithOutgoing(Metadata md) const {
  CallContext out = *this;
  out.outgoing_ = std::make_shared<const Metadata>(std::move(md));
  return out;
}

const Metadata& CallContext::Incoming() const {
  return incoming_ ? *incoming_ : EmptyMetadata();
}

CallContext CallContext::WithIncoming(Metadata md) const {
  CallContext out = *this;
  out.incoming_ = std::make_shared<const Metadata>(std::move(md));
  return out;
}

CallContext CallContext::WithRawValue(const void* key, std::shared_ptr<const void> value) const {
  CallContext out = *this;
  out.values_ = std::make_shared<const internal::ValueNode>(
      internal::ValueNode{key, std::move(value), values_});
  return out;
}

const void* CallContext::RawValue(const void* key) const {
  for (const internal::ValueNode* n = values_.get(); n; n = n->next.get()) {
    if (n->key == key) return n->value.get();
  }
  return nullptr;
}

bool CallContext::SleepFor(Clock::duration d) const {
  const Clock::time_point wake = Clock::now() + d;
  std::mutex mu;
  std::condition_variable cv;
  bool canceled = false;
  Registration reg = OnCancel([&] {
    std::lock_guard lock(mu);
    canceled = true;
    cv.notify_all();
  });
  const Clock::time_point until = deadline_ && *deadline_ < wake ? *deadline_ : wake;
  std::unique_lock lock(mu);
  cv.wait_until(lock, until, [&] { return canceled; });
  if (canceled) return false;
  lock.unlock();
  return !Done() && Clock::now() >= wake;
}

CallContext::Registration CallContext::OnCancel(std::function<void()> fn) const {
  Registration reg;
  if (!cancel_) return reg;
  {
    std::lock_guard lock(cancel_->callbacks_mu);
    if (!cancel_->canceled.load(std::memory_order_acquire)) {
      reg.node_ = cancel_;
      reg.id_ = cancel_->next_id++;
      cancel_->callbacks.emplace(reg.id_, std::move(fn));
      return reg;
    }
  }
  fn();
  return reg;
}

CallContext::Registration& CallContext::Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    Registration old(std::move(*this));
    node_ = std::move(other.node_);
    id_ = other.id_;
  }
  return *this;
}

CallContext::Registration::~Registration() {
  if (!node_) return;
  std::lock_guard lock(node_->callbacks_mu);
  node_->callbacks.erase(id_);
}

CancelScope& CancelScope::operator=(CancelScope&& other) noexcept {
  if (this != &other) {
    (*this)();
    node_ = std::move(other.node_);
  }
  return *this;
}

CancelScope::~CancelScope() { (*this)(); }

void CancelScope::operator()() const {
  if (node_) node_->Cancel(CallContext::Clock::now());
}

}  // namespace vosdk::conn
