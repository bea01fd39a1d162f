#include "vosdk/conn/call_context.h"

#include <absl/container/inlined_vector.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

#include "base/text.h"

namespace vosdk::conn {
namespace internal {

// One cancellable level of a context tree. Cancellation is pushed down to the children
// at once, so a context only needs to look at its own node.
//
// A node has most often one child at a time and one callback at a time (every layer of a
// call derives one context from the one above it, and the transport registers one
// callback per attempt), so the oldest of each is held in place and the rest, made only
// when a second one comes, out of line: a node of a call is then a few words to make and
// to destroy.
struct CancelNode {
  using Clock = CallContext::Clock;
  using Callback = std::function<void()>;
  static constexpr Clock::rep kLive = std::numeric_limits<Clock::rep>::min();

  // The children and callbacks beyond the first of each.
  struct More {
    std::vector<std::weak_ptr<CancelNode>> children;
    std::map<uint64_t, Callback> callbacks;
  };

  // When the node was cancelled, kLive until then; set once, under mu.
  std::atomic<Clock::rep> canceled_at{kLive};
  // Guards the children and the callbacks. Callbacks run outside it, one at a time, so
  // that they may use the context; `running` names the one that runs.
  std::mutex mu;
  // The children in the order adopted: the first, then the rest. Written only by Adopt,
  // under the lock.
  std::weak_ptr<CancelNode> first_child;
  uint64_t first_callback_id = 0;  // 0: none in place
  Callback first_callback;
  uint64_t next_id = 1;
  // The id of the callback being run by the cancelling thread (0: none), for an
  // Unregister that must wait for it.
  std::atomic<uint64_t> running{0};
  std::unique_ptr<More> more;

  bool Canceled() const { return canceled_at.load(std::memory_order_acquire) != kLive; }
  Clock::time_point CanceledAt() const {
    return Clock::time_point(Clock::duration(canceled_at.load(std::memory_order_acquire)));
  }

  [[gnu::cold]] void Cancel(Clock::time_point at) {
    std::vector<std::shared_ptr<CancelNode>> kids;
    {
      std::lock_guard lock(mu);
      if (canceled_at.load(std::memory_order_relaxed) != kLive) return;
      // The time is never kLive: that is the clock's earliest tick, long past.
      canceled_at.store(at.time_since_epoch().count(), std::memory_order_release);
      // The children stay in place (a scope may be reading them without the lock): they
      // go with the node.
      if (auto kid = first_child.lock()) kids.push_back(std::move(kid));
      if (more) {
        for (const auto& weak : more->children) {
          if (auto kid = weak.lock()) kids.push_back(std::move(kid));
        }
      }
    }
    // The callbacks in the order registered (the one in place is the oldest), taken one
    // by one so that an Unregister meanwhile drops one that has not run yet.
    while (true) {
      Callback fn;
      {
        std::lock_guard lock(mu);
        if (first_callback_id != 0) {
          fn = std::move(first_callback);
          running.store(first_callback_id, std::memory_order_relaxed);
          first_callback_id = 0;
        } else if (more && !more->callbacks.empty()) {
          auto it = more->callbacks.begin();
          fn = std::move(it->second);
          running.store(it->first, std::memory_order_relaxed);
          more->callbacks.erase(it);
        } else {
          break;
        }
      }
      fn();
      fn = nullptr;
      running.store(0, std::memory_order_release);
      running.notify_all();
    }
    for (const auto& kid : kids) kid->Cancel(at);
  }

  // Adds a child; cancels it at once when this node already is.
  void Adopt(const std::shared_ptr<CancelNode>& kid) {
    {
      std::lock_guard lock(mu);
      if (canceled_at.load(std::memory_order_relaxed) == kLive) [[likely]] {
        // An ended first child gives its place to the next one while it has no followers.
        if ((!more || more->children.empty()) && first_child.expired()) [[likely]] {
          first_child = kid;
        } else {
          AdoptMore(kid);
        }
        return;
      }
    }
    kid->Cancel(CanceledAt());
  }

  [[gnu::cold]] void AdoptMore(const std::shared_ptr<CancelNode>& kid) {
    if (!more) more = std::make_unique<More>();
    auto& children = more->children;
    // Drop expired children now and then so a long-lived parent does not grow.
    if (children.size() >= 16 && children.size() % 16 == 0) {
      std::erase_if(children, [](const auto& w) { return w.expired(); });
    }
    children.push_back(kid);
  }

  // Whether no child of this node is alive, so that no context of them could see it end.
  // Only for the holder of the last reference to the node: no one else can adopt a child
  // then, and Cancel leaves the children in place, so they are read without the lock.
  bool Childless() const {
    return first_child.expired() &&
           (!more || std::all_of(more->children.begin(), more->children.end(),
                                 [](const auto& w) { return w.expired(); }));
  }

  // Registers `fn` under a new id; 0 when the node is cancelled already.
  uint64_t Register(Callback& fn) {
    std::lock_guard lock(mu);
    if (canceled_at.load(std::memory_order_relaxed) != kLive) return 0;
    const uint64_t id = next_id++;
    if (first_callback_id == 0 && (!more || more->callbacks.empty())) [[likely]] {
      first_callback_id = id;
      first_callback = std::move(fn);
    } else {
      RegisterMore(id, fn);
    }
    return id;
  }

  [[gnu::cold]] void RegisterMore(uint64_t id, Callback& fn) {
    if (!more) more = std::make_unique<More>();
    more->callbacks.emplace(id, std::move(fn));
  }

  void Unregister(uint64_t id) {
    Callback gone;  // destroyed after the lock is released
    {
      std::lock_guard lock(mu);
      if (id == first_callback_id) [[likely]] {
        gone = std::move(first_callback);
        first_callback_id = 0;
        return;
      }
      if (more) {
        if (auto it = more->callbacks.find(id); it != more->callbacks.end()) {
          gone = std::move(it->second);
          more->callbacks.erase(it);
          return;
        }
      }
    }
    // Taken by a cancellation: wait while it runs.
    WaitUnlessRunning(id);
  }

  [[gnu::cold]] void WaitUnlessRunning(uint64_t id) { running.wait(id, std::memory_order_acquire); }
};

// The outgoing metadata of a context: a whole Metadata, or one key set on top of the
// outgoing metadata below it. Layers that add a header each add a node of the second
// kind and copy nothing; the transport reads the entries through the nodes, and a whole
// Metadata is put together (once) only for a caller of Outgoing().
//
// A set node keeps a short key (and a short value given as text) in the node itself, so
// that a layer adding a header it made on its stack (an idempotency key) allocates only
// the node, and one adding a value it made as a string only moves it in.
struct OutgoingNode {
  static constexpr size_t kInline = 64;

  // A whole node.
  explicit OutgoingNode(Metadata md) : whole(true), metadata(std::move(md)) {}
  // A node setting `key` (lower-cased) to `value` on top of `below` (null: on nothing).
  OutgoingNode(std::shared_ptr<const OutgoingNode> below, std::string_view key, std::string value)
      : below(std::move(below)), text(std::move(value)) {
    if (key.size() > kInline) [[unlikely]] {
      Spill(key, text);
      return;
    }
    this->key = LowerInline(key);
    this->value = text;
  }
  // The same, copying `value`.
  OutgoingNode(std::shared_ptr<const OutgoingNode> below, std::string_view key,
               std::string_view value)
      : below(std::move(below)) {
    if (key.size() + value.size() > kInline) [[unlikely]] {
      Spill(key, value);
      return;
    }
    this->key = LowerInline(key);
    char* at = inline_text + key.size();
    if (!value.empty()) std::memcpy(at, value.data(), value.size());
    this->value = std::string_view(at, value.size());
  }
  OutgoingNode(const OutgoingNode&) = delete;
  OutgoingNode& operator=(const OutgoingNode&) = delete;

  std::string_view LowerInline(std::string_view key) {
    char* at = inline_text;
    for (char c : key) *at++ = quorix::AsciiLower(c);
    return std::string_view(inline_text, key.size());
  }
  // Keeps a key and value too long for the node in `text`, one after the other.
  [[gnu::cold]] void Spill(std::string_view key, std::string_view value) {
    std::string joined = LowerKey(key);
    joined.append(value);
    text = std::move(joined);
    this->key = std::string_view(text).substr(0, key.size());
    this->value = std::string_view(text).substr(key.size());
  }

  // The text last, so that a node made touches only the part of it that it fills.
  const bool whole = false;
  const std::shared_ptr<const OutgoingNode> below;
  // A set node's key and value, in inline_text or text.
  std::string_view key;
  std::string_view value;
  // A whole node's metadata; a set node's, once put together.
  mutable Metadata metadata;
  mutable std::once_flag together;
  std::string text;
  char inline_text[kInline];
};

}  // namespace internal

namespace {

// The incoming metadata is a value of its own key: a client's contexts, which have none,
// then carry nothing for it.
inline constexpr ContextKey<Metadata> kIncomingKey;

const Metadata& EmptyMetadata() {
  static const Metadata* empty = new Metadata();
  return *empty;
}

const Metadata& NodeMetadata(const internal::OutgoingNode* node) {
  if (!node) return EmptyMetadata();
  if (!node->whole) {
    std::call_once(node->together, [node] {
      node->metadata = NodeMetadata(node->below.get()).With(node->key, std::string(node->value));
    });
  }
  return node->metadata;
}

}  // namespace

quorix::Error ContextCanceled() {
  return quorix::Error::Of(ContextCanceledError{}, "context canceled");
}

quorix::Error ContextDeadlineExceeded() {
  return quorix::Error::Of(ContextDeadlineExceededError{}, "context deadline exceeded");
}

bool CallContext::Done() const {
  if (cancel_ && cancel_->Canceled()) return true;
  return deadline_ && Clock::now() >= *deadline_;
}

quorix::Status CallContext::Err() const {
  if (cancel_ && cancel_->Canceled()) {
    // A cancellation after the deadline had passed does not change why the context ended.
    if (deadline_ && cancel_->CanceledAt() >= *deadline_) {
      return quorix::Fail(ContextDeadlineExceeded());
    }
    return quorix::Fail(ContextCanceled());
  }
  if (deadline_ && Clock::now() >= *deadline_) return quorix::Fail(ContextDeadlineExceeded());
  return quorix::Ok();
}

std::pair<CallContext, CancelScope> CallContext::Derive(
    std::optional<Clock::time_point> deadline) const {
  // Made where the caller keeps it, with no temporaries between.
  std::pair<CallContext, CancelScope> out;
  auto& [child, scope] = out;
  child.deadline_ = !deadline || (deadline_ && *deadline_ <= *deadline) ? deadline_ : deadline;
  scope.node_ = std::make_shared<internal::CancelNode>();
  if (cancel_) cancel_->Adopt(scope.node_);
  child.cancel_ = scope.node_;
  child.outgoing_ = outgoing_;
  child.values_ = values_;
  return out;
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

const Metadata& CallContext::Outgoing() const { return NodeMetadata(outgoing_.get()); }

CallContext CallContext::WithOutgoing(Metadata md) const {
  return CallContext(deadline_, cancel_,
                     std::make_shared<const internal::OutgoingNode>(std::move(md)), values_);
}

CallContext CallContext::WithOutgoingValue(std::string_view key, std::string value) const {
  return CallContext(
      deadline_, cancel_,
      std::make_shared<const internal::OutgoingNode>(outgoing_, key, std::move(value)), values_);
}

CallContext CallContext::WithOutgoingText(std::string_view key, std::string_view value) const {
  return CallContext(deadline_, cancel_,
                     std::make_shared<const internal::OutgoingNode>(outgoing_, key, value),
                     values_);
}

void CallContext::ForEachOutgoing(
    const std::function<void(std::string_view key, std::string_view value)>& fn) const {
  // The set nodes from the top down to a whole node or the end; a set node hides every
  // value of its key below it (as Metadata::Set removes them).
  // A call's few set nodes are listed in place; a longer stack moves to the heap.
  absl::InlinedVector<const internal::OutgoingNode*, 16> sets;
  const internal::OutgoingNode* node = outgoing_.get();
  for (; node && !node->whole; node = node->below.get()) sets.push_back(node);
  const size_t count = sets.size();
  const auto hidden = [&](std::string_view key, size_t above) {
    for (size_t i = 0; i < above; ++i) {
      if (sets[i]->key == key) return true;
    }
    return false;
  };
  if (node) {
    for (const auto& [key, value] : node->metadata.entries()) {
      if (!hidden(key, count)) fn(key, value);
    }
  }
  for (size_t i = count; i-- > 0;) {
    if (!hidden(sets[i]->key, i)) fn(sets[i]->key, sets[i]->value);
  }
}

const Metadata& CallContext::Incoming() const {
  const Metadata* md = Value(kIncomingKey);
  return md ? *md : EmptyMetadata();
}

CallContext CallContext::WithIncoming(Metadata md) const {
  return WithValue(kIncomingKey, std::move(md));
}

const void* CallContext::RawValue(const void* key) const {
  for (const internal::ValueNode* n = values_.get(); n; n = n->next.get()) {
    if (n->key == key) return n->value;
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
  if (const uint64_t id = cancel_->Register(fn); id != 0) {
    reg.node_ = cancel_;
    reg.id_ = id;
    return reg;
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
  if (node_) node_->Unregister(id_);
}

CancelScope& CancelScope::operator=(CancelScope&& other) noexcept {
  if (this != &other) {
    (*this)();
    node_ = std::move(other.node_);
  }
  return *this;
}

CancelScope::~CancelScope() {
  // No one can see the end of a context that nothing refers to any more: every context of
  // it and every registration on it would hold the node, and its children are gone. Such
  // a node just goes, without the clock and the locks of a cancellation.
  if (!node_) return;
  if (node_.use_count() == 1) {
    // The count is read relaxed; the node's lock, under which children are adopted, orders
    // the look at them after any adoption through another reference (one code for every
    // build: ThreadSanitizer would not see a fence do it).
    std::lock_guard lock(node_->mu);
    if (node_->Childless()) return;
  }
  (*this)();
}

void CancelScope::operator()() const {
  if (node_) node_->Cancel(CallContext::Clock::now());
}

}  // namespace vosdk::conn
