#include "vosdk/conn/resolver_chain.h"

namespace vosdk::conn {

using quorix::Error;
using quorix::Result;
using quorix::log::Attr;
using quorix::log::Level;
using quorix::log::Value;

Result<Address> ResolversChain::Resolve(const CallContext& ctx, const ServiceID& id) const {
  std::vector<Error> failures;
  for (const auto& member : members_) {
    Result<Address> answer = member->Resolve(ctx, id);
    if (answer) return answer;
    const auto* unknown = answer.error().As<UnknownServiceError>();
    if (unknown && unknown->id == id) continue;
    failures.push_back(std::move(answer.error()));
  }
  if (!failures.empty()) return quorix::Fail(Error::Join(std::move(failures)));
  return quorix::Fail(NewUnknownServiceError(id));
}

std::shared_ptr<const ResolversChain> NewResolversChain(
    std::vector<std::shared_ptr<const Resolver>> resolvers) {
  std::vector<std::shared_ptr<const Resolver>> members;
  members.reserve(resolvers.size());
  for (auto& r : resolvers) {
    if (const auto* chain = dynamic_cast<const ResolversChain*>(r.get())) {
      members.insert(members.end(), chain->members().begin(), chain->members().end());
    } else {
      members.push_back(std::move(r));
    }
  }
  return std::make_shared<const ResolversChain>(std::move(members));
}

Result<Address> LoggingResolver::Resolve(const CallContext& ctx, const ServiceID& id) const {
  Result<Address> answer = next_->Resolve(ctx, id);
  if (!answer || !logger_.Enabled(Level::kDebug)) return answer;
  // The wrapped resolver's attributes stand beside the fixed ones (a group without a key
  // is written inline).
  Value::Group extra = next_->LogAttributes(id, *answer);
  logger_.Debug("service address is resolved by resolver", {{"service", id},
                                                            {"address", *answer},
                                                            {"resolver_type", next_->TypeName()},
                                                            {"", Value(std::move(extra))}});
  return answer;
}

std::shared_ptr<const Resolver> NewLoggingResolver(quorix::log::Logger logger,
                                                   std::shared_ptr<const Resolver> resolver) {
  if (dynamic_cast<const LoggingResolver*>(resolver.get())) return resolver;
  if (const auto* chain = dynamic_cast<const ResolversChain*>(resolver.get())) {
    std::vector<std::shared_ptr<const Resolver>> members;
    members.reserve(chain->members().size());
    for (const auto& m : chain->members()) members.push_back(NewLoggingResolver(logger, m));
    return NewResolversChain(std::move(members));
  }
  return std::make_shared<const LoggingResolver>(std::move(logger), std::move(resolver));
}

}  // namespace vosdk::conn
