// Resolution: from an API service's name to the address that serves it.
//
// A Resolver answers an Address for a ServiceID, or UnknownServiceError when it does not
// know the service, so that a chain can ask the next one. The SDK stacks, outermost first:
// ContextResolver, CachedResolver, TemplateExpander (fills "{domain}") and a ResolversChain
// of the caller's overrides followed by the ConventionResolver.
//
//   quorix::Result<Address> a = resolver->Resolve(ctx, "quorix.compute.v1.DiskService");
//   // "compute.{domain}" from the convention, "compute.api.example.net:443" once expanded
#ifndef QUORIX_VOSDK_CONN_RESOLVER_H_
#define QUORIX_VOSDK_CONN_RESOLVER_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "base/result.h"
#include "vosdk/conn/address.h"
#include "vosdk/conn/call_context.h"

namespace vosdk::conn {

/// Maps service IDs to addresses. Implementations are immutable or synchronised: one
/// resolver serves every concurrent call.
class Resolver {
 public:
  virtual ~Resolver() = default;
  /// The address of `id`, or an error (UnknownServiceError when the service is not known).
  virtual quorix::Result<Address> Resolve(const CallContext& ctx, const ServiceID& id) const = 0;
  /// Attributes added to the debug record of a successful resolution; none by default.
  virtual std::vector<quorix::log::Attr> LogAttributes(const ServiceID& id,
                                                       const Address& address) const;
  /// The name of the resolver's kind, logged as `resolver_type`.
  virtual std::string_view TypeName() const = 0;
};

/// The kind of the error "unknown service <id>": no resolver knows the service.
struct UnknownServiceError : quorix::ErrorKind {
  explicit UnknownServiceError(ServiceID id) : id(std::move(id)) {}
  ServiceID id;
};

/// An UnknownServiceError for `id`.
quorix::Error NewUnknownServiceError(const ServiceID& id);

/// Answers `address` for exactly one service ID.
class SingleResolver : public Resolver {
 public:
  SingleResolver(ServiceID id, Address address)
      : id_(std::move(id)), address_(std::move(address)) {}
  quorix::Result<Address> Resolve(const CallContext& ctx, const ServiceID& id) const override;
  std::vector<quorix::log::Attr> LogAttributes(const ServiceID& id,
                                               const Address& address) const override;
  std::string_view TypeName() const override { return "SingleResolver"; }

 private:
  ServiceID id_;
  Address address_;
};

/// Answers `address` for every service ID that begins with a prefix (the empty prefix
/// matches every ID).
class PrefixResolver : public Resolver {
 public:
  PrefixResolver(std::string prefix, Address address)
      : prefix_(std::move(prefix)), address_(std::move(address)) {}
  quorix::Result<Address> Resolve(const CallContext& ctx, const ServiceID& id) const override;
  std::vector<quorix::log::Attr> LogAttributes(const ServiceID& id,
                                               const Address& address) const override;
  std::string_view TypeName() const override { return "PrefixResolver"; }

 private:
  std::string prefix_;
  Address address_;
};

/// The naming convention: "quorix.<group>.…" resolves to "<label>.{domain}", the label
/// coming from the endpoint-label table or, for a service without an entry, the group.
/// Other IDs, and IDs of two parts or fewer, are unknown.
class ConventionResolver : public Resolver {
 public:
  quorix::Result<Address> Resolve(const CallContext& ctx, const ServiceID& id) const override;
  std::vector<quorix::log::Attr> LogAttributes(const ServiceID& id,
                                               const Address& address) const override;
  std::string_view TypeName() const override { return "ConventionResolver"; }
};

/// A PrefixResolver for `id` without its last character when `id` ends in "*", else a
/// SingleResolver.
std::shared_ptr<const Resolver> NewBasicResolver(const std::string& id, Address address);

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_RESOLVER_H_
