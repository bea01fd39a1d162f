// The message encoder: one walk over a message, in schema declaration order, that
// describes the tree of its JSON mapping to a ValueSink. Every output form of a message
// (JSON, YAML, JSONPath, table cells, the update diff) is built from this walk.
//
// The mapping is the protocol-buffer JSON mapping with the schema's own field names:
//   - members in declaration order, map entries by key; unknown fields are left out;
//   - 64-bit integers as decimal texts, other numbers as numbers; NaN and the
//     infinities as the texts "NaN", "Infinity", "-Infinity";
//   - enum values by name, a number the enum does not name as the number;
//     google.protobuf.NullValue as null;
//   - bytes in standard base64 with padding;
//   - Timestamp as RFC 3339 text in UTC ("2024-05-01T10:00:00Z", fractions of 3, 6 or 9
//     digits), Duration as seconds with an "s" ("1.500s"), FieldMask as its
//     comma-separated lowerCamel paths, the wrappers as their value, Struct, Value and
//     ListValue as the JSON they hold, Any as an object with "@type" and the fields of the
//     message it holds (or "value" for a type with a JSON form of its own).
// With `emit_unpopulated`, fields that are not set appear too, as zero values, "" , [],
// {} or null for messages, except members of oneofs (optional fields included).
#ifndef QUORIX_CLI_OUTPUT_PROTO_ENCODER_H_
#define QUORIX_CLI_OUTPUT_PROTO_ENCODER_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/result.h"
#include "cli/output/value_sink.h"

namespace quorix::cli::io {

/// How messages are encoded.
struct EncodeOptions {
  /// Whether fields that are not set appear too (edit commands show every field).
  bool emit_unpopulated = false;
};

/// The most messages that may be nested inside one another.
inline constexpr int kMaxEncodeDepth = 1000;

/// Describes `message` to `sink`. Fails for values the mapping cannot write (a timestamp
/// or duration out of range, an Any of a type that is not registered) and for nesting
/// deeper than kMaxEncodeDepth; the sink has then received part of the tree.
Status EncodeMessage(const google::protobuf::Message& message, ValueSink& sink,
                     const EncodeOptions& options = {});

/// Describes one field of `message` (a whole list or map as one value) to `sink`.
Status EncodeField(const google::protobuf::Message& message,
                   const google::protobuf::FieldDescriptor& field, ValueSink& sink,
                   const EncodeOptions& options = {});

/// Describes elements of list fields, one call an element, each as it stands inside its
/// message's tree: the encoding of the message would describe the same events for it, and
/// fail the same way (its depth counts from the message). What it learns of each message
/// type it meets is kept for the next call, since a list's items share their types: one
/// encoder serves a whole listing.
class ElementEncoder {
 public:
  explicit ElementEncoder(const EncodeOptions& options = {});
  ~ElementEncoder();
  ElementEncoder(const ElementEncoder&) = delete;
  ElementEncoder& operator=(const ElementEncoder&) = delete;

  /// Describes element `index` of list field `field` of `message` to `sink`.
  Status Encode(const google::protobuf::Message& message,
                const google::protobuf::FieldDescriptor& field, int index, ValueSink& sink);

  /// How many message types it has learnt the fields of.
  size_t TypesKnown() const;

 private:
  struct State;
  EncodeOptions options_;
  std::unique_ptr<State> state_;
};

/// The RFC 3339 text of a google.protobuf.Timestamp value; fails when out of range
/// (years 1 to 9999, nanos 0 to 999999999).
Result<std::string> TimestampText(int64_t seconds, int32_t nanos);

/// The JSON text of a google.protobuf.Duration value ("-1.5s" as "-1.500s"); fails when
/// out of range or when the signs of seconds and nanos differ.
Result<std::string> DurationText(int64_t seconds, int32_t nanos);

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_OUTPUT_PROTO_ENCODER_H_
