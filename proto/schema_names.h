// The schema's name table as the program reads it: which schema file declares each full
// name (written by protoc-gen-quorix beside the typed clients, tools/protoc-gen-quorix/
// schema_names.h), and the schema's descriptor tables it points into. The registration
// (descriptors.h) and the pool of late types (late_types.h) find a name's file here.
#ifndef QUORIX_PROTO_SCHEMA_NAMES_H_
#define QUORIX_PROTO_SCHEMA_NAMES_H_

#include <cstddef>
#include <string_view>

namespace google::protobuf::internal {
struct DescriptorTable;
}  // namespace google::protobuf::internal

namespace quorix::proto::internal {

/// The descriptor tables of the schema's files, in the index beside the schema's code.
extern const ::google::protobuf::internal::DescriptorTable* const kSchemaTables[];
extern const size_t kSchemaTableCount;

/// The descriptor table of the schema file that declares `full_name` or the element it
/// names, from the name table; null when no schema file does or no table is linked.
const ::google::protobuf::internal::DescriptorTable* SchemaTableOf(std::string_view full_name);

/// Whether the program links the schema's name table.
bool HasSchemaNames();

}  // namespace quorix::proto::internal

#endif  // QUORIX_PROTO_SCHEMA_NAMES_H_
