#include "vosdk/conn/resolver_layers.h"

#include <mutex>

#include "vosdk/conn/resolver_chain.h"

namespace vosdk::conn {
namespace {

inline constexpr ContextKey<std::shared_ptr<const Resolver>> kResolverContextKey;

}  // namespace

using quorix::Result;

Result<Address> TemplateExpander::Resolve(const CallContext& ctx, const ServiceID& id) const {
  Result<Address> answer = next_->Resolve(ctx, id);
  if (!answer) return answer;
  Address& address = *answer;
  for (const auto& [find, replace] : substitutions_) {
    if (find.empty()) continue;
    for (size_t pos = address.find(find); pos != std::string::npos;
         pos = address.find(find, pos + replace.size())) {
      address.replace(pos, find.size(), replace);
    }
  }
  return answer;
}

Result<Address> CachedResolver::Resolve(const CallContext& ctx, const ServiceID& id) const {
  {
    std::shared_lock lock(mu_);
    auto it = cache_.find(id);
    if (it != cache_.end()) return it->second;
  }
  quorix::log::Logger log = logger_.With({{"service", id}});
  log.Debug("resolving service address");
  Result<Address> answer = next_->Resolve(ctx, id);
  if (!answer) return answer;
  log.Debug("service address is resolved", {{"address", *answer}});
  std::lock_guard lock(mu_);
  cache_[id] = *answer;
  return answer;
}

Result<Address> ContextResolver::Resolve(const CallContext& ctx, const ServiceID& id) const {
  if (auto carried = ResolverFromContext(ctx)) {
    return NewLoggingResolver(logger_, std::move(carried))->Resolve(ctx, id);
  }
  return next_->Resolve(ctx, id);
}

CallContext WithResolver(const CallContext& ctx, std::shared_ptr<const Resolver> resolver) {
  return ctx.WithValue(kResolverContextKey, std::move(resolver));
}

std::shared_ptr<const Resolver> ResolverFromContext(const CallContext& ctx) {
  const auto* r = ctx.Value(kResolverContextKey);
  return r ? *r : nullptr;
}

}  // namespace vosdk::conn
