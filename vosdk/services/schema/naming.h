// How the schema's packages and services map onto the accessor tree and the typed clients.
//
// A package quorix.<a>.<b>…<v> is a node of the tree under the root: the root's accessor
// for <a>, that group's accessor for <b>, and so on (the exceptions move a package that
// names itself out of line). Accessors are the segments
// capitalised, a letter after a digit too ("v1alpha1" → "V1Alpha1"), unless the exceptions
// spell them otherwise ("iam" → "IAM"). A package joins the tree when it declares services
// or ends in a version segment; every node's C++ namespace is vosdk::services::<a>::<b>….
// A service's accessor is its name without the "Service" suffix, its client interface its
// own name.
#ifndef QUORIX_VOSDK_SERVICES_SCHEMA_NAMING_H_
#define QUORIX_VOSDK_SERVICES_SCHEMA_NAMING_H_

#include <google/protobuf/descriptor.h>

#include <string>
#include <string_view>
#include <vector>

namespace vosdk::services::schema {

/// The segments of `package` after the leading "quorix" ("quorix.iam.v1" → {"iam", "v1"});
/// empty for a package outside the platform's namespace and for "quorix" itself.
std::vector<std::string> TreeSegments(std::string_view package);

/// Whether `segment` names an API version ("v1", "v1alpha1", "v2beta3").
bool IsVersionSegment(std::string_view segment);

/// Whether the package is a node of the accessor tree (see the file comment).
bool IsTreePackage(std::string_view package, bool has_services);

/// The accessor name of a package segment.
std::string AccessorName(std::string_view segment);

/// The accessor of a service in its version record ("AccessKey").
std::string ServiceAccessorName(const google::protobuf::ServiceDescriptor& service);

/// The name of a service's client interface ("AccessKeyService").
std::string InterfaceName(const google::protobuf::ServiceDescriptor& service);

/// The name of a method in the client interface, or empty when the client omits it (a
/// streaming method, or one the exceptions leave out).
std::string ClientMethodName(const google::protobuf::MethodDescriptor& method);

/// The C++ namespace of a tree node ("vosdk::services::iam::v1").
std::string NodeNamespace(const std::vector<std::string>& segments);

/// The header of a tree node ("vosdk/services/quorix/iam/v1/services.h").
std::string NodeHeader(const std::vector<std::string>& segments);

}  // namespace vosdk::services::schema

#endif  // QUORIX_VOSDK_SERVICES_SCHEMA_NAMING_H_
