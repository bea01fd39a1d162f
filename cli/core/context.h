// Context: the values and the cancellation that a run carries from command to command.
//
// A Context is an immutable, cheaply copied chain. WithValue derives a context that adds
// one value under a key; Value finds the nearest value of a key. Keys are objects of
// type ContextKey<T>; each key object is its own identity, so a package keeps its keys
// private and offers typed accessors:
//
//   namespace { const ContextKey<Deps> kDepsKey; }
//   Context WithDeps(const Context& ctx, Deps deps) { return ctx.WithValue(kDepsKey, deps); }
//   const Deps* DepsFrom(const Context& ctx) { return ctx.Value(kDepsKey); }
//
// WithCancel derives a context that can be cancelled, together with its Canceller;
// cancelling a context cancels every context derived from it.
#ifndef QUORIX_CLI_CORE_CONTEXT_H_
#define QUORIX_CLI_CORE_CONTEXT_H_

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace quorix::cli {

/// A key for values of type T; see the file comment.
template <typename T>
class ContextKey {
 public:
  constexpr ContextKey() = default;
  ContextKey(const ContextKey&) = delete;
  ContextKey& operator=(const ContextKey&) = delete;
};

class Canceller;

/// An immutable chain of values with optional cancellation; see the file comment.
class Context {
 public:
  /// The empty background context: no values, never cancelled.
  Context() = default;

  /// A context that adds `value` under `key`.
  template <typename T>
  Context WithValue(const ContextKey<T>& key, T value) const {
    return Context(std::make_shared<const Node>(
        Node{node_, &key, std::make_shared<const T>(std::move(value)), nullptr}));
  }

  /// A context that holds `value` under `key` in place of any value it had there: a value
  /// set anew for each of many runs does not pile up.
  template <typename T>
  Context WithValueReplaced(const ContextKey<T>& key, T value) const {
    if (Value(key) == nullptr) return WithValue(key, std::move(value));
    std::vector<const Node*> above;  // the nodes nearer than the old value, nearest first
    const Node* n = node_.get();
    for (; n->key != &key; n = n->parent.get()) above.push_back(n);
    std::shared_ptr<const Node> chain = n->parent;
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
      chain = std::make_shared<const Node>(Node{chain, (*it)->key, (*it)->value, (*it)->cancelled});
    }
    return Context(chain).WithValue(key, std::move(value));
  }
  /// The nearest value under `key`, or null.
  template <typename T>
  const T* Value(const ContextKey<T>& key) const {
    for (const Node* n = node_.get(); n != nullptr; n = n->parent.get()) {
      if (n->key == &key) return static_cast<const T*>(n->value.get());
    }
    return nullptr;
  }

  /// A context that is cancelled by the returned Canceller (or when this one is).
  std::pair<Context, Canceller> WithCancel() const;

  /// Whether this context or one it derives from was cancelled.
  bool Cancelled() const;

 private:
  struct Node {
    std::shared_ptr<const Node> parent;
    const void* key;
    std::shared_ptr<const void> value;
    std::shared_ptr<std::atomic<bool>> cancelled;  // set on WithCancel nodes only
  };
  explicit Context(std::shared_ptr<const Node> node) : node_(std::move(node)) {}

  std::shared_ptr<const Node> node_;
};

/// Cancels the context that WithCancel returned with it.
class Canceller {
 public:
  /// Cancels the context; calling it again does nothing.
  void Cancel() const {
    if (flag_) flag_->store(true, std::memory_order_release);
  }

 private:
  friend class Context;
  explicit Canceller(std::shared_ptr<std::atomic<bool>> flag) : flag_(std::move(flag)) {}
  std::shared_ptr<std::atomic<bool>> flag_;
};

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_CONTEXT_H_
