// The schema's own documentation: the leading comment of every element that has one.
//
// The registered descriptors carry no source comments, so the protoc plugin writes them
// into a constant table at build time. Names are full names; an enum value is named after
// its enum ("quorix.iam.v1.State.ACTIVE"). A comment is the text without the comment
// markers, lines joined by "\n".
//
//   std::optional<std::string_view> text =
//       comments::LeadingComment("quorix.iam.v1.ListAccessKeysRequest.parent_id");
#ifndef QUORIX_VOSDK_SERVICES_COMMENTS_SCHEMA_COMMENTS_H_
#define QUORIX_VOSDK_SERVICES_COMMENTS_SCHEMA_COMMENTS_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace vosdk::services::comments {

/// One entry of the table.
struct SchemaComment {
  std::string_view name;     ///< full name of the element
  std::string_view comment;  ///< its leading comment
};

/// The leading comment of the element `full_name`, or none.
std::optional<std::string_view> LeadingComment(std::string_view full_name);

/// Every entry, sorted by name.
std::span<const SchemaComment> AllComments();

namespace internal {
// The generated table (schema_comments.cc of the build tree).
extern const SchemaComment kSchemaComments[];
extern const size_t kSchemaCommentCount;
}  // namespace internal

}  // namespace vosdk::services::comments

#endif  // QUORIX_VOSDK_SERVICES_COMMENTS_SCHEMA_COMMENTS_H_
