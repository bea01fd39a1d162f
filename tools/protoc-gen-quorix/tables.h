// The two schema-wide tables: endpoint labels for the connection layer, and the schema's
// leading comments for the help texts (the registered descriptors carry no comments).
#ifndef QUORIX_TOOLS_PROTOC_GEN_QUORIX_TABLES_H_
#define QUORIX_TOOLS_PROTOC_GEN_QUORIX_TABLES_H_

#include <google/protobuf/descriptor.h>

#include <string>
#include <utility>
#include <vector>

namespace quorix::protoc_gen {

/// The source that registers the endpoint label of every service of `files` that has one,
/// as one constant table.
std::string EndpointLabelsCode(const std::vector<const google::protobuf::FileDescriptor*>& files);

/// Every element of `files` with a leading comment, as (full name, comment) sorted by name.
/// An enum value is named after its enum ("quorix.iam.v1.State.ACTIVE"). The comment is
/// the text without the comment markers: one leading blank of each line and the final
/// line break removed.
std::vector<std::pair<std::string, std::string>> LeadingComments(
    const std::vector<const google::protobuf::FileDescriptor*>& files);

/// The source of the schema-comment table.
std::string SchemaCommentsCode(const std::vector<std::pair<std::string, std::string>>& comments);

/// `text` as a C++ string literal.
std::string CppStringLiteral(const std::string& text);

}  // namespace quorix::protoc_gen

#endif  // QUORIX_TOOLS_PROTOC_GEN_QUORIX_TABLES_H_
