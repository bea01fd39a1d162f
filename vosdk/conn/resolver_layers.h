// The layers the SDK puts above its resolver chain: placeholder expansion, the address
// cache, and a resolver carried by the call context.
#ifndef QUORIX_VOSDK_CONN_RESOLVER_LAYERS_H_
#define QUORIX_VOSDK_CONN_RESOLVER_LAYERS_H_

#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "base/log.h"
#include "vosdk/conn/resolver.h"

namespace vosdk::conn {

/// Replaces placeholders ("{domain}") in the addresses its next resolver answers.
class TemplateExpander : public Resolver {
 public:
  TemplateExpander(std::shared_ptr<const Resolver> next,
                   std::map<std::string, std::string> substitutions)
      : next_(std::move(next)), substitutions_(std::move(substitutions)) {}
  /// The next answer with every occurrence of every placeholder replaced.
  quorix::Result<Address> Resolve(const CallContext& ctx, const ServiceID& id) const override;
  std::string_view TypeName() const override { return "TemplateExpander"; }

 private:
  std::shared_ptr<const Resolver> next_;
  std::map<std::string, std::string> substitutions_;
};

/// Remembers every successful answer of its next resolver for its whole life; failures are
/// not remembered. Concurrent misses of one ID may each ask the next resolver.
class CachedResolver : public Resolver {
 public:
  CachedResolver(quorix::log::Logger logger, std::shared_ptr<const Resolver> next)
      : logger_(std::move(logger)), next_(std::move(next)) {}
  quorix::Result<Address> Resolve(const CallContext& ctx, const ServiceID& id) const override;
  std::string_view TypeName() const override { return "CachedResolver"; }

 private:
  quorix::log::Logger logger_;
  std::shared_ptr<const Resolver> next_;
  mutable std::shared_mutex mu_;
  mutable std::unordered_map<ServiceID, Address> cache_;
};

/// Uses the resolver carried by the call context (made to log) when there is one, and
/// its next resolver otherwise; the layers below it are then not consulted.
class ContextResolver : public Resolver {
 public:
  ContextResolver(quorix::log::Logger logger, std::shared_ptr<const Resolver> next)
      : logger_(std::move(logger)), next_(std::move(next)) {}
  quorix::Result<Address> Resolve(const CallContext& ctx, const ServiceID& id) const override;
  std::string_view TypeName() const override { return "ContextResolver"; }

 private:
  quorix::log::Logger logger_;
  std::shared_ptr<const Resolver> next_;
};

/// `ctx` carrying `resolver` for ContextResolver.
CallContext WithResolver(const CallContext& ctx, std::shared_ptr<const Resolver> resolver);

/// The resolver `ctx` carries, or null.
std::shared_ptr<const Resolver> ResolverFromContext(const CallContext& ctx);

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_RESOLVER_LAYERS_H_
