// CallContext: what travels with one call besides its request.
//
// A call context carries a deadline, a cancellation signal, the outgoing request metadata,
// the incoming metadata of the call being served (when there is one) and typed values
// (the token an authenticator used, a resolver to use for this call). It is an immutable,
// cheaply copied value: every With… method returns a new context derived from this one,
// and the original stays as it was.
//
// Cancellation flows from a context to every context derived from it. A context made by
// WithCancel, WithTimeout or WithDeadline comes with a CancelScope that ends it when called
// or destroyed, so a derived context never outlives the scope that made it:
//
//   auto [attempt, cancel] = ctx.WithTimeout(20s);
//   Status s = next(attempt, call, options);   // the attempt ends when `cancel` goes
//
// Done() and Err() report the end: Err() is ContextCanceled() after a cancellation and
// ContextDeadlineExceeded() once the deadline has passed, whichever came first.
#ifndef QUORIX_VOSDK_CONN_CALL_CONTEXT_H_
#define QUORIX_VOSDK_CONN_CALL_CONTEXT_H_

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "vosdk/conn/metadata.h"

namespace vosdk::conn {

/// The kind of the error of a cancelled context ("context canceled").
struct ContextCanceledError : quorix::ErrorKind {};
/// The kind of the error of a context whose deadline passed ("context deadline exceeded").
struct ContextDeadlineExceededError : quorix::ErrorKind {};

/// The error of a cancelled context.
quorix::Error ContextCanceled();
/// The error of a context whose deadline passed.
quorix::Error ContextDeadlineExceeded();

/// Identifies one typed value of a call context by its address. Declare keys as
/// `inline constexpr ContextKey<T> kMyKey;` so that every translation unit shares one.
template <typename T>
class ContextKey {
 public:
  constexpr ContextKey() = default;
  ContextKey(const ContextKey&) = delete;
  ContextKey& operator=(const ContextKey&) = delete;
};

namespace internal {
struct CancelNode;
struct OutgoingNode;

// One typed value of a context and the values of the contexts it came from. The value is
// held in the node itself, so that storing one costs a single allocation.
struct ValueNode {
  ValueNode(const void* key, const void* value, std::shared_ptr<const ValueNode> next)
      : key(key), value(value), next(std::move(next)) {}
  virtual ~ValueNode() = default;
  const void* key;
  const void* value;
  std::shared_ptr<const ValueNode> next;
};

template <typename T>
struct TypedValueNode final : ValueNode {
  TypedValueNode(const void* key, T v, std::shared_ptr<const ValueNode> next)
      : ValueNode(key, &held, std::move(next)), held(std::move(v)) {}
  T held;
};
}  // namespace internal

class CancelScope;

/// See the file comment.
class CallContext {
 public:
  using Clock = std::chrono::steady_clock;

  /// The background context: no deadline, never cancelled, no metadata, no values.
  CallContext() = default;

  /// The time by which the context ends, if it has one.
  std::optional<Clock::time_point> Deadline() const { return deadline_; }
  /// Whether the deadline comes at most `d` from now: a bound of `d` would then change
  /// nothing.
  bool DeadlineWithin(Clock::duration d) const {
    return deadline_ && *deadline_ - Clock::now() <= d;
  }
  /// Whether the context was cancelled or its deadline has passed.
  bool Done() const;
  /// OK while the context is live; ContextCanceled() or ContextDeadlineExceeded() after.
  quorix::Status Err() const;

  /// A child that also ends when the returned scope is called or destroyed.
  std::pair<CallContext, CancelScope> WithCancel() const;
  /// A child that also ends `timeout` from now.
  std::pair<CallContext, CancelScope> WithTimeout(Clock::duration timeout) const;
  /// A child that also ends at `deadline` (or this context's, when that is earlier).
  std::pair<CallContext, CancelScope> WithDeadline(Clock::time_point deadline) const;
  /// The same metadata and values without the deadline and the cancellation: a context
  /// for work that must outlive the call that started it.
  CallContext WithoutCancel() const;

  /// The request metadata sent with calls made under this context.
  const Metadata& Outgoing() const;
  /// This context with `md` as its outgoing metadata.
  CallContext WithOutgoing(Metadata md) const;
  /// This context with `value` as the only value under `key` in its outgoing metadata,
  /// placed last: what WithOutgoing(Outgoing().With(key, value)) makes, without copying
  /// the metadata there already (the whole is put together only when Outgoing() asks).
  CallContext WithOutgoingValue(std::string_view key, std::string value) const;
  /// The same, copying `value`: a short key and value (64 bytes together) are kept in the
  /// context's own node, so that text made on the caller's stack needs no string.
  CallContext WithOutgoingText(std::string_view key, std::string_view value) const;
  /// Calls `fn(key, value)` for every entry of Outgoing() in order, without putting the
  /// whole together. The views are into the context's own nodes: they stay valid while
  /// the context (or a copy of it) lives.
  void ForEachOutgoing(
      const std::function<void(std::string_view key, std::string_view value)>& fn) const;
  /// The metadata of the incoming call this context serves (empty for a client).
  const Metadata& Incoming() const;
  /// This context with `md` as its incoming metadata.
  CallContext WithIncoming(Metadata md) const;

  /// This context with `value` stored under `key`, hiding an earlier value of that key.
  template <typename T>
  CallContext WithValue(const ContextKey<T>& key, T value) const {
    return CallContext(
        deadline_, cancel_, outgoing_,
        std::make_shared<const internal::TypedValueNode<T>>(&key, std::move(value), values_));
  }
  /// The value stored under `key`, or null.
  template <typename T>
  const T* Value(const ContextKey<T>& key) const {
    return static_cast<const T*>(RawValue(&key));
  }

  /// Waits `d` or until the context ends, whichever comes first. True when the whole
  /// duration passed with the context still live.
  bool SleepFor(Clock::duration d) const;

  /// Runs a function when the context is cancelled, while the registration lives.
  class Registration {
   public:
    Registration() = default;
    Registration(Registration&& other) noexcept : node_(std::move(other.node_)), id_(other.id_) {}
    Registration& operator=(Registration&& other) noexcept;
    /// Unregisters; when the function is running, waits for it to return.
    ~Registration();

   private:
    friend class CallContext;
    std::shared_ptr<internal::CancelNode> node_;
    uint64_t id_ = 0;
  };
  /// Calls `fn` once, on the cancelling thread, when this context (or an ancestor) is
  /// cancelled; at once when it already is. Deadlines do not trigger it: a transport
  /// applies Deadline() itself. No lock of the context is held while `fn` runs: it may
  /// derive from the context and register on it, but not drop its own registration.
  Registration OnCancel(std::function<void()> fn) const;

 private:
  friend class CancelScope;
  CallContext(std::optional<Clock::time_point> deadline,
              std::shared_ptr<internal::CancelNode> cancel,
              std::shared_ptr<const internal::OutgoingNode> outgoing,
              std::shared_ptr<const internal::ValueNode> values)
      : deadline_(deadline),
        cancel_(std::move(cancel)),
        outgoing_(std::move(outgoing)),
        values_(std::move(values)) {}
  std::pair<CallContext, CancelScope> Derive(std::optional<Clock::time_point> deadline) const;
  const void* RawValue(const void* key) const;

  std::optional<Clock::time_point> deadline_;
  std::shared_ptr<internal::CancelNode> cancel_;
  std::shared_ptr<const internal::OutgoingNode> outgoing_;
  // The incoming metadata, rare in a client, is one of the values.
  std::shared_ptr<const internal::ValueNode> values_;
};

/// Ends the context it came with when called or destroyed; calling it again does nothing.
class CancelScope {
 public:
  CancelScope() = default;
  CancelScope(CancelScope&&) noexcept = default;
  CancelScope& operator=(CancelScope&& other) noexcept;
  ~CancelScope();

  /// Cancels the context (and everything derived from it).
  void operator()() const;

 private:
  friend class CallContext;
  explicit CancelScope(std::shared_ptr<internal::CancelNode> node) : node_(std::move(node)) {}
  std::shared_ptr<internal::CancelNode> node_;
};

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_CALL_CONTEXT_H_
