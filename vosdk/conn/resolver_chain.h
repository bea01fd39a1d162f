// Combining resolvers: a chain that asks its members in order, and the logging wrapper.
//
// A ResolversChain answers with its first member that knows the service. Members that
// answer UnknownServiceError for the asked ID are skipped; other failures are collected and
// returned joined only when no member answers.
#ifndef QUORIX_VOSDK_CONN_RESOLVER_CHAIN_H_
#define QUORIX_VOSDK_CONN_RESOLVER_CHAIN_H_

#include <memory>
#include <vector>

#include "base/log.h"
#include "vosdk/conn/resolver.h"

namespace vosdk::conn {

/// The resolvers in order; see the file comment.
class ResolversChain : public Resolver {
 public:
  explicit ResolversChain(std::vector<std::shared_ptr<const Resolver>> members)
      : members_(std::move(members)) {}
  quorix::Result<Address> Resolve(const CallContext& ctx, const ServiceID& id) const override;
  std::string_view TypeName() const override { return "ResolversChain"; }
  /// The members, in order.
  const std::vector<std::shared_ptr<const Resolver>>& members() const { return members_; }

 private:
  std::vector<std::shared_ptr<const Resolver>> members_;
};

/// A chain of `resolvers`, where a member that is itself a ResolversChain is replaced by
/// its members (one level).
std::shared_ptr<const ResolversChain> NewResolversChain(
    std::vector<std::shared_ptr<const Resolver>> resolvers);

/// Logs (debug) every successful resolution of the resolver it wraps, with `service`,
/// `address`, `resolver_type` and the wrapped resolver's own attributes.
class LoggingResolver : public Resolver {
 public:
  LoggingResolver(quorix::log::Logger logger, std::shared_ptr<const Resolver> next)
      : logger_(std::move(logger)), next_(std::move(next)) {}
  quorix::Result<Address> Resolve(const CallContext& ctx, const ServiceID& id) const override;
  std::string_view TypeName() const override { return "LoggingResolver"; }

 private:
  quorix::log::Logger logger_;
  std::shared_ptr<const Resolver> next_;
};

/// `resolver` made to log: a LoggingResolver is returned as it is (it keeps its own
/// logger); a chain becomes a new chain of its members each made to log; anything else is
/// wrapped in a LoggingResolver.
std::shared_ptr<const Resolver> NewLoggingResolver(quorix::log::Logger logger,
                                                   std::shared_ptr<const Resolver> resolver);

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_RESOLVER_CHAIN_H_
