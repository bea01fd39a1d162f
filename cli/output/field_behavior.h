// Field behaviours: what the schema's options say about a field, and the clean-up of the
// fields a test selects.
//
// The options read are `buf.validate.field` and `buf.validate.oneof` (their `required`
// flag), the standard `deprecated` option and `quorix.field_behavior`. A field without an
// option, or whose option does not hold what is asked, answers false.
//
//   RemoveOutputOnlyFields(&disk);  // clears metadata.created_at, metadata.updated_at, status …
#ifndef QUORIX_CLI_OUTPUT_FIELD_BEHAVIOR_H_
#define QUORIX_CLI_OUTPUT_FIELD_BEHAVIOR_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <functional>

namespace quorix::cli::io {

/// `buf.validate.field` is present with `required` set to true.
bool IsRequired(const google::protobuf::FieldDescriptor& field);
/// `buf.validate.oneof` is present with `required` set to true.
bool IsOneofRequired(const google::protobuf::OneofDescriptor& oneof);
/// The standard `deprecated` option is set to true.
bool IsFieldDeprecated(const google::protobuf::FieldDescriptor& field);
/// `quorix.field_behavior` holds OUTPUT_ONLY or PUBLIC_OUTPUT_ONLY.
bool IsOutputOnly(const google::protobuf::FieldDescriptor& field);
/// `quorix.field_behavior` holds IDENTIFIER.
bool IsIdentifier(const google::protobuf::FieldDescriptor& field);
/// `quorix.field_behavior` holds MEANINGFUL_EMPTY_VALUE.
bool IsMeaningfulEmpty(const google::protobuf::FieldDescriptor& field);

/// google.protobuf.Timestamp.
bool IsTimestamp(const google::protobuf::Descriptor& type);
/// google.protobuf.Duration.
bool IsDuration(const google::protobuf::Descriptor& type);
/// google.protobuf.Any.
bool IsAny(const google::protobuf::Descriptor& type);
/// A Timestamp, Duration or Any: the types shown as one value.
bool IsWellKnown(const google::protobuf::Descriptor& type);

/// Decides whether a populated field of `holder` is cleared.
using FieldTest = std::function<bool(const google::protobuf::FieldDescriptor& field,
                                     const google::protobuf::Message& holder)>;

/// Clears, at every depth (through messages, lists of messages and maps whose values are
/// messages), every populated field for which `test` is true. Null does nothing.
void CleanProtoFields(google::protobuf::Message* message, const FieldTest& test);

/// CleanProtoFields with IsOutputOnly.
void RemoveOutputOnlyFields(google::protobuf::Message* message);

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_OUTPUT_FIELD_BEHAVIOR_H_
