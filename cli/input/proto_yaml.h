// The YAML decoder: a YAML document into a message, driven by the message's descriptor.
//
// It reads what the YAML writer writes, and what people type:
//   - keys are field names, as JSON names (sizeBytes) or as the schema writes them
//     (size_bytes); a key that names no field, a key given twice and a second member of
//     a oneof are errors;
//   - numbers plain or quoted ("1024" for 64-bit integers); integers also in 0x, 0o and
//     0b forms or written as integral decimals (1e3); floating-point values also as
//     .inf, -.inf, .nan, Infinity, NaN; values out of a field's range are errors;
//   - enum values by name in any letter case, or by number;
//   - bytes in base64 (standard or URL alphabet, padding optional);
//   - null leaves a field unset (and is null in a google.protobuf.Value);
//   - the well-known types in their JSON forms: RFC 3339 timestamps, durations as "1.5s"
//     (or "1h30m"), field masks as comma-separated paths, wrappers as their value, Struct,
//     Value and ListValue as any YAML, Any as a mapping with "@type".
// Errors name the place: "3:9: spec.size_bytes: invalid integer \"ten\"". Documents whose
// aliases multiply the work far beyond their size, and nesting deeper than
// kMaxYamlDepth, are refused.
#ifndef QUORIX_CLI_INPUT_PROTO_YAML_H_
#define QUORIX_CLI_INPUT_PROTO_YAML_H_

#include <google/protobuf/message.h>

#include <string_view>

#include "base/result.h"
#include "base/yaml/document.h"

namespace quorix::cli::io {

/// The deepest nesting of collections that a document may have.
inline constexpr int kMaxYamlDepth = yaml::kMaxDepth;

/// Clears `message` and fills it from the YAML `document`; see the file comment. An empty
/// document leaves the message empty. On error the message may be partly filled.
Status UnmarshalYAML(std::string_view document, google::protobuf::Message* message);

/// Fills `message` (not cleared) from the node `root` of a parsed document.
Status DecodeYAMLNode(const yaml::Node& root, size_t document_nodes,
                      google::protobuf::Message* message);

/// The name of the value of `type` whose name equals `text` in any letter case: the exact
/// name when there is one, else the first such value in declaration order; null otherwise.
const google::protobuf::EnumValueDescriptor* LookupEnumValueName(
    const google::protobuf::EnumDescriptor& type, std::string_view text);

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_INPUT_PROTO_YAML_H_
