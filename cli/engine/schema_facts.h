// What the engine reads of a schema element besides its descriptor: comments (from the
// schema-comment table; the registered descriptors carry none), deprecation notices,
// field behaviours and validation marks.
#ifndef QUORIX_CLI_ENGINE_SCHEMA_FACTS_H_
#define QUORIX_CLI_ENGINE_SCHEMA_FACTS_H_

#include <google/protobuf/descriptor.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::cli::engine {

/// The leading comment of the element of that full name; empty when it has none.
std::string_view CommentOf(std::string_view full_name);

/// `text` split at line breaks; nothing for the empty text.
std::vector<std::string> CommentLines(std::string_view text);

/// A field's deprecation: the `deprecated` option, with the details of
/// `quorix.field_deprecation_details` when the schema gives them.
struct Deprecation {
  std::string effective_at;  ///< "2025-06-16", or empty
  std::string description;   ///< as the schema writes it
};
std::optional<Deprecation> FieldDeprecation(const google::protobuf::FieldDescriptor& field);

/// The deprecation description as a sentence: first letter in upper case, a full stop at
/// the end where it has none.
std::string DeprecationSentence(std::string_view description);

/// The lines that describe a field in help and in the request schema: for a deprecated
/// field the deprecation sentence (followed, after one blank, by the first line of the
/// field's comment), then the comment's lines.
std::vector<std::string> FieldDescriptionLines(const google::protobuf::FieldDescriptor& field);

/// `quorix.field_behavior` holds the value of that name ("IMMUTABLE").
bool HasBehavior(const google::protobuf::FieldDescriptor& field, std::string_view behavior);

/// The names of the field's `quorix.field_behavior` values, in the order the field's
/// options give them.
std::vector<std::string> Behaviors(const google::protobuf::FieldDescriptor& field);

/// `quorix.sensitive` or `quorix.credentials` is set: the value is a secret.
bool IsSensitive(const google::protobuf::FieldDescriptor& field);

/// Whether a field of `message`, or of a message below it, is sensitive.
bool HoldsSensitive(const google::protobuf::Descriptor& message);

/// The oneof the field really belongs to (not the synthetic one of a proto3 `optional`).
const google::protobuf::OneofDescriptor* RealOneof(const google::protobuf::FieldDescriptor& field);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_SCHEMA_FACTS_H_
