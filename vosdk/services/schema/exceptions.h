// What the schema cannot say about the typed clients: a handful of names and omissions,
// kept in one table (exceptions.cc) so that everything else follows from the .proto files.
#ifndef QUORIX_VOSDK_SERVICES_SCHEMA_EXCEPTIONS_H_
#define QUORIX_VOSDK_SERVICES_SCHEMA_EXCEPTIONS_H_

#include <optional>
#include <string_view>

namespace vosdk::services::schema {

/// The accessor name of a package segment when it is not the segment capitalised
/// ("iam" → "IAM").
std::optional<std::string_view> AccessorNameException(std::string_view segment);

/// Whether a package ("quorix.common.v1") has no typed clients and no place in the
/// accessor tree.
bool IsPackageOutsideTree(std::string_view package);

/// Where a package hangs in the accessor tree when not below its own parent package.
struct TreePlace {
  std::string_view parent;    ///< the package of the parent node
  std::string_view accessor;  ///< the parent's accessor of the package
};

/// The place of `package` in the accessor tree, when the exceptions move it.
std::optional<TreePlace> TreePlaceException(std::string_view package);

/// The client interface name of a service when it is not the service's own name.
std::optional<std::string_view> InterfaceNameException(std::string_view service_full_name);

/// The client method name of a method ("pkg.Service.Method") when it is not the method's
/// own name.
std::optional<std::string_view> MethodNameException(std::string_view method_full_name);

/// Whether a method ("pkg.Service.Method") has no operation in its typed client.
bool IsOmittedMethod(std::string_view method_full_name);

/// An abstract interface that a client interface also implements, so the typed client can
/// stand where code below the typed clients expects that interface.
struct ClientContract {
  std::string_view base;    ///< the C++ class, fully qualified
  std::string_view header;  ///< the header that declares it
};

/// The contract of a service's client interface, if it has one.
std::optional<ClientContract> ClientContractOf(std::string_view service_full_name);

}  // namespace vosdk::services::schema

#endif  // QUORIX_VOSDK_SERVICES_SCHEMA_EXCEPTIONS_H_
