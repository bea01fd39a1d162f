#include "vosdk/services/comments/schema_comments.h"

#include <algorithm>

namespace vosdk::services::comments {

std::span<const SchemaComment> AllComments() {
  return {internal::kSchemaComments, internal::kSchemaCommentCount};
}

std::optional<std::string_view> LeadingComment(std::string_view full_name) {
  std::span<const SchemaComment> all = AllComments();
  auto it = std::lower_bound(all.begin(), all.end(), full_name,
                             [](const SchemaComment& e, std::string_view n) { return e.name < n; });
  if (it == all.end() || it->name != full_name) return std::nullopt;
  return it->comment;
}

}  // namespace vosdk::services::comments
