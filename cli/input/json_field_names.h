// The check that a JSON request document sets each field under one name only.
//
// The protocol-buffer JSON reader knows a field by two names, its own and its JSON name
// (`parent_id` and `parentId`), and takes a document that gives both, the member that
// comes last winning: which value is sent would then hang on the order of the keys. The
// YAML reader refuses such a document; this check refuses the JSON one alike, before it
// is decoded, naming the second member:
//
//   FindFieldNamedTwice(R"({"metadata": {"parent_id": "a", "parentId": "b"}})", type)
//       // {.pos = 32, .problem = "metadata: duplicate field \"parentId\""}
//
// The document must be one that CheckJson took. Members that name no field are passed
// over (the reader refuses them itself), as are the values of the well-known types that
// JSON writes as something other than an object of fields (Struct, Timestamp, ...). An
// Any's payload is checked as its "@type" names it, when the schema knows that type.
#ifndef QUORIX_CLI_INPUT_JSON_FIELD_NAMES_H_
#define QUORIX_CLI_INPUT_JSON_FIELD_NAMES_H_

#include <google/protobuf/descriptor.h>

#include <optional>
#include <string_view>

#include "base/json_check.h"

namespace quorix::cli::io {

/// None when no object of `json`, a document of `type`, sets a field under both its
/// names; else the first such member, its problem "<path>: duplicate field \"<name>\""
/// (no path at the top), the path written as the YAML reader writes it
/// (`spec.parts["a"].name`, `items[2]`).
std::optional<JsonFault> FindFieldNamedTwice(std::string_view json,
                                             const google::protobuf::Descriptor& type);

/// The same for `json`, the value of `field` alone (a flag's value: an element list for a
/// repeated field, an object for a message or a map); the path starts inside the value.
std::optional<JsonFault> FindFieldNamedTwice(std::string_view json,
                                             const google::protobuf::FieldDescriptor& field);

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_INPUT_JSON_FIELD_NAMES_H_
