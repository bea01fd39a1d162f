// The platform's own options of schema elements (quorix/annotations.proto), read by name.
//
// The options are looked up through the pool that holds the element, so the same code
// answers inside the protoc plugin (whose descriptors carry the options as unknown fields)
// and at run time (where the generated extensions are linked in):
//
//   std::string label = ApiServiceName(*service);        // "cpl.iam"
//   bool updater = HasMethodBehavior(*method, "METHOD_UPDATER");
#ifndef QUORIX_VOSDK_SERVICES_SCHEMA_SCHEMA_OPTIONS_H_
#define QUORIX_VOSDK_SERVICES_SCHEMA_SCHEMA_OPTIONS_H_

#include <google/protobuf/descriptor.h>

#include <string>
#include <string_view>
#include <vector>

namespace vosdk::services::schema {

/// The service's `api_service_name` (its endpoint label); empty when it has none.
std::string ApiServiceName(const google::protobuf::ServiceDescriptor& service);

/// Whether the method's `method_behavior` list holds the value named `behavior`
/// ("METHOD_UPDATER").
bool HasMethodBehavior(const google::protobuf::MethodDescriptor& method, std::string_view behavior);

/// The resource kinds of a field's `vrid` option: `resource`, or `parent_resource` when
/// `parent` is set. Empty when the field has no such option.
std::vector<std::string> VridKinds(const google::protobuf::FieldDescriptor& field, bool parent);

}  // namespace vosdk::services::schema

#endif  // QUORIX_VOSDK_SERVICES_SCHEMA_SCHEMA_OPTIONS_H_
