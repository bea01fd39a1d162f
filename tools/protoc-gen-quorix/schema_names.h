// The name table of the schema: which file declares each full name, so that the program
// registers one file (and what it imports) for a lookup by name instead of the whole
// schema (proto/descriptors.h reads the table).
#ifndef QUORIX_TOOLS_PROTOC_GEN_QUORIX_SCHEMA_NAMES_H_
#define QUORIX_TOOLS_PROTOC_GEN_QUORIX_SCHEMA_NAMES_H_

#include <google/protobuf/descriptor.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace quorix::protoc_gen {

/// Every message, enum, service and extension that `files` declare, nested ones too, as
/// (full name, index of the declaring file in `files`), sorted by name.
std::vector<std::pair<std::string, size_t>> DeclaredNames(
    const std::vector<const google::protobuf::FileDescriptor*>& files);

/// The source of the name table: the names' text, where each name starts in it and the
/// index of its file, in the order of `names` (sorted). Empty when a file index does not
/// fit the table's 16 bits.
std::string SchemaNamesCode(const std::vector<std::pair<std::string, size_t>>& names);

}  // namespace quorix::protoc_gen

#endif  // QUORIX_TOOLS_PROTOC_GEN_QUORIX_SCHEMA_NAMES_H_
