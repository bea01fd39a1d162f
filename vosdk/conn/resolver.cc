#include "vosdk/conn/resolver.h"

#include "vosdk/conn/endpoint_labels.h"

namespace vosdk::conn {

using quorix::Error;
using quorix::Result;
using quorix::log::Attr;

std::vector<Attr> Resolver::LogAttributes(const ServiceID&, const Address&) const { return {}; }

Error NewUnknownServiceError(const ServiceID& id) {
  return Error::Of(UnknownServiceError(id), "unknown service " + id);
}

Result<Address> SingleResolver::Resolve(const CallContext&, const ServiceID& id) const {
  if (id == id_) return address_;
  return quorix::Fail(NewUnknownServiceError(id));
}

std::vector<Attr> SingleResolver::LogAttributes(const ServiceID&, const Address&) const {
  return {{"route", "override"}};
}

Result<Address> PrefixResolver::Resolve(const CallContext&, const ServiceID& id) const {
  if (id.starts_with(prefix_)) return address_;
  return quorix::Fail(NewUnknownServiceError(id));
}

std::vector<Attr> PrefixResolver::LogAttributes(const ServiceID&, const Address&) const {
  return {{"route", "override"}, {"resolver_prefix", prefix_}};
}

Result<Address> ConventionResolver::Resolve(const CallContext&, const ServiceID& id) const {
  // "quorix.<second>.<more…>": at least three dotted parts, the first "quorix".
  const size_t first_dot = id.find('.');
  if (first_dot == std::string::npos || id.compare(0, first_dot, "quorix") != 0) {
    return quorix::Fail(NewUnknownServiceError(id));
  }
  const size_t second_dot = id.find('.', first_dot + 1);
  if (second_dot == std::string::npos) return quorix::Fail(NewUnknownServiceError(id));
  std::string label;
  if (auto registered = EndpointLabelOf(id)) {
    label = std::move(*registered);
  } else {
    label = id.substr(first_dot + 1, second_dot - first_dot - 1);
  }
  return label + ".{domain}";
}

std::vector<Attr> ConventionResolver::LogAttributes(const ServiceID&, const Address&) const {
  return {{"route", "gateway"}};
}

std::shared_ptr<const Resolver> NewBasicResolver(const std::string& id, Address address) {
  if (id.ends_with('*')) {
    return std::make_shared<const PrefixResolver>(id.substr(0, id.size() - 1), std::move(address));
  }
  return std::make_shared<const SingleResolver>(id, std::move(address));
}

}  // namespace vosdk::conn
