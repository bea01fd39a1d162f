#include "vosdk/conn/call_context.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace vosdk::conn {
namespace internal {

// One cancellable level of a context tree. Cancellation is pushed down to the children
// at once, so a context only needs to look at its own node.
//
// A node has most often one child at a time and one callback at a time (every layer of a
// call derives one context from the one above it, and the transport registers one
// callback per attempt), so the oldest of each is held in place: deriving a context and
// registering a callback then allocate nothing beyond the node itself.
struct CancelNode {
  using Clock = CallContext::Clock;

  std::atomic<bool> canceled{false};
  Clock::time_point canceled_at;  // written once, before `canceled` is set

  std::mutex mu;  // guards the children and canceled_at's writer
  // The children in the order adopted: the first, then the rest.
  std::weak_ptr<CancelNode> first_child;
  std::vector<std::weak_ptr<CancelNode>> more_children;

  // Callbacks run under callbacks_mu, so a Registration that goes away waits for its
  // callback to finish. The one in place, when there is one, is the oldest: it is used
  // only when no other callback is registered.
  std::mutex callbacks_mu;
  uint64_t first_callback_id = 0;  // 0: none in place
  std::function<void()> first_callback;
  std::map<uint64_t, std::function<void()>> callbacks;
  uint64_t next_id = 1;

  void Cancel(Clock::time_point at) {
    std::weak_ptr<CancelNode> first;
    std::vector<std::weak_ptr<CancelNode>> more;
    {
      std::lock_guard lock(mu);
      if (canceled.load(std::memory_order_relaxed)) return;
      canceled_at = at;
      canceled.store(true, std::memory_order_release);
      first.swap(first_child);
      more.swap(more_children);
    }
    {
      std::lock_guard lock(callbacks_mu);
      if (first_callback_id != 0) {
        first_callback();
        first_callback = nullptr;
        first_callback_id = 0;
      }
      for (auto& [id, fn] : callbacks) fn();
      callbacks.clear();
    }
    if (auto kid = first.lock()) kid->Cancel(at);
    for (const auto& weak : more) {
      if (auto kid = weak.lock()) kid->Cancel(at);
    }
  }

  // Adds a child; cancels it at once when this node already is.
  void Adopt(const std::shared_ptr<CancelNode>& kid) {
    Clock::time_point at;
    {
      std::lock_guard lock(mu);
      if (!canceled.load(std::memory_order_relaxed)) {
        // An ended first child gives its place to the next one while it has no followers.
        if (more_children.empty() && first_child.expired()) {
          first_child = kid;
          return;
        }
        // Drop expired children now and then so a long-lived parent does not grow.
        if (more_children.size() >= 16 && more_children.size() % 16 == 0) {
          std::erase_if(more_children, [](const auto& w) { return w.expired(); });
        }
        more_children.push_back(kid);
        return;
      }
      at = canceled_at;
    }
    kid->Cancel(at);
  }

  // Whether no child of this node is alive, so that no context of them could see it end.
  bool Childless() {
    std::lock_guard lock(mu);
    return first_child.expired() && std::all_of(more_children.begin(), more_children.end(),
                                                [](const auto& w) { return w.expired(); });
  }

  // Registers `fn` under a new id; 0 when the node is cancelled already.
  uint64_t Register(std::function<void()>& fn) {
    std::lock_guard lock(callbacks_mu);
    if (canceled.load(std::memory_order_acquire)) return 0;
    const uint64_t id = next_id++;
    if (first_callback_id == 0 && callbacks.empty()) {
      first_callback_id = id;
      first_callback = std::move(fn);
    } else {
      callbacks.emplace(id, std::move(fn));
    }
    return id;
  }

  void Unregister(uint64_t id) {
    std::lock_guard lock(callbacks_mu);
    if (id == first_callback_id) {
      first_callback = nullptr;
      first_callback_id = 0;
    } else {
      callbacks.erase(id);
    }
  }
};

// The outgoing metadata of a context: a whole Metadata, or one key set on top of the
// outgoing metadata below it. Layers that add a header each add a node of the second
// kind and copy nothing; the transport reads the entries through the nodes, and a whole
// Metadata is put together (once) only for a caller of Outgoing().
//
// A set node given its value as text keeps a short key and value in the node itself, so
// that a layer adding a header it made on its stack (an idempotency key) allocates only
// the node.
struct OutgoingNode {
  static constexpr size_t kInline = 64;

  // A whole node.
  explicit OutgoingNode(Metadata md) : whole(true), metadata(std::move(md)) {}
  // A node setting `key` (lower-cased) to `value` on top of `below` (null: on nothing).
  OutgoingNode(std::shared_ptr<const OutgoingNode> below, std::string_view key, std::string value)
      : whole(false),
        below(std::move(below)),
        key_text(LowerKey(key)),
        value_text(std::move(value)) {
    this->key = key_text;
    this->value = value_text;
  }
  // The same, copying `value`.
  OutgoingNode(std::shared_ptr<const OutgoingNode> below, std::string_view key,
               std::string_view value)
      : whole(false), below(std::move(below)) {
    if (key.size() + value.size() > kInline) {
      key_text = LowerKey(key);
      value_text = value;
      this->key = key_text;
      this->value = value_text;
      return;
    }
    char* at = inline_text;
    for (char c : key) *at++ = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (!value.empty()) std::memcpy(at, value.data(), value.size());
    this->key = std::string_view(inline_text, key.size());
    this->value = std::string_view(at, value.size());
  }
  OutgoingNode(const OutgoingNode&) = delete;
  OutgoingNode& operator=(const OutgoingNode&) = delete;

  const bool whole;
  const std::shared_ptr<const OutgoingNode> below;
  // A set node's key and value, in the strings or in inline_text.
  std::string_view key;
  std::string_view value;
  std::string key_text;
  std::string value_text;
  char inline_text[kInline];
  // A whole node's metadata; a set node's, once put together.
  mutable Metadata metadata;
  mutable std::once_flag together;
};

}  // namespace internal

namespace {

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
  CallContext child;
  child.deadline_ = deadline_;
  if (deadline && (!deadline_ || *deadline < *deadline_)) child.deadline_ = deadline;
  child.outgoing_ = outgoing_;
  child.incoming_ = incoming_;
  child.values_ = values_;
  auto node = std::make_shared<internal::CancelNode>();
  if (cancel_) cancel_->Adopt(node);
  child.cancel_ = node;
  return {std::move(child), CancelScope(std::move(node))};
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
  CallContext out = *this;
  out.outgoing_ = std::make_shared<const internal::OutgoingNode>(std::move(md));
  return out;
}

CallContext CallContext::WithOutgoingValue(std::string_view key, std::string value) const {
  return WithOutgoingNode(
      std::make_shared<const internal::OutgoingNode>(outgoing_, key, std::move(value)));
}

CallContext CallContext::WithOutgoingText(std::string_view key, std::string_view value) const {
  return WithOutgoingNode(std::make_shared<const internal::OutgoingNode>(outgoing_, key, value));
}

CallContext CallContext::WithOutgoingNode(
    std::shared_ptr<const internal::OutgoingNode> node) const {
  CallContext out;
  out.deadline_ = deadline_;
  out.cancel_ = cancel_;
  out.outgoing_ = std::move(node);
  out.incoming_ = incoming_;
  out.values_ = values_;
  return out;
}

void CallContext::ForEachOutgoing(
    const std::function<void(std::string_view key, std::string_view value)>& fn) const {
  // The set nodes from the top down to a whole node or the end; a set node hides every
  // value of its key below it (as Metadata::Set removes them).
  constexpr size_t kMaxSets = 16;
  const internal::OutgoingNode* sets[kMaxSets];
  size_t count = 0;
  const internal::OutgoingNode* node = outgoing_.get();
  for (; node && !node->whole; node = node->below.get()) {
    if (count == kMaxSets) {
      for (const auto& [key, value] : Outgoing().entries()) fn(key, value);
      return;
    }
    sets[count++] = node;
  }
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

const Metadata& CallContext::Incoming() const { return incoming_ ? *incoming_ : EmptyMetadata(); }

CallContext CallContext::WithIncoming(Metadata md) const {
  CallContext out = *this;
  out.incoming_ = std::make_shared<const Metadata>(std::move(md));
  return out;
}

CallContext CallContext::WithValueNode(std::shared_ptr<const internal::ValueNode> node) const {
  CallContext out;
  out.deadline_ = deadline_;
  out.cancel_ = cancel_;
  out.outgoing_ = outgoing_;
  out.incoming_ = incoming_;
  out.values_ = std::move(node);
  return out;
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
  if (node_ && node_.use_count() == 1 && node_->Childless()) return;
  (*this)();
}

void CancelScope::operator()() const {
  if (node_) node_->Cancel(CallContext::Clock::now());
}

}  // namespace vosdk::conn
