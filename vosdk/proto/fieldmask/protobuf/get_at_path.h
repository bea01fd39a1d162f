// GetAtFieldPath: the value at a path inside a message, for the cells of `table` output.
//
// Keys name fields (or a oneof, for its set member), list indexes in decimal and map keys
// in their text form: metadata.labels.k reads the label k. The result carries the value,
// the descriptor of the field it came from and, for a path that does not fit the message,
// an error; some errors come with what was found on the way:
//
//   GetAtFieldPath(msg, FieldPath{"metadata", "labels", "k"})
//   // no label k: no value, the labels' value descriptor,
//   // "metadata: labels[k]: field name not found"
#ifndef QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_GET_AT_PATH_H_
#define QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_GET_AT_PATH_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <optional>

#include "base/error.h"
#include "vosdk/proto/fieldmask/mask/field_path.h"

namespace vosdk::fieldmask::protobuf {

/// A value inside a message, by reference: the whole of a message, a field (a list or map
/// field as a whole), one list element, or one map value. Valid while the message lives.
class Value {
 public:
  /// No value.
  Value() = default;
  /// The message itself.
  static Value OfMessage(const google::protobuf::Message& m);
  /// Field `f` of `holder`; for a map value, `holder` is the map entry and `f` its value field.
  static Value OfField(const google::protobuf::Message& holder,
                       const google::protobuf::FieldDescriptor* f);
  /// Element `index` of the list field `f` of `holder`.
  static Value OfElement(const google::protobuf::Message& holder,
                         const google::protobuf::FieldDescriptor* f, int index);

  /// Whether there is a value.
  bool IsValid() const { return holder_ != nullptr; }
  /// The message that holds the value (the message itself for OfMessage).
  const google::protobuf::Message* holder() const { return holder_; }
  /// The field within holder(); null for OfMessage.
  const google::protobuf::FieldDescriptor* field() const { return field_; }
  /// The list index, or -1.
  int index() const { return index_; }
  /// Whether the value is a whole list or map field.
  bool IsRepeated() const { return field_ && field_->is_repeated() && index_ < 0; }
  /// The value as a message, when it is one (an unset message field gives its empty
  /// default instance); null for scalars, lists and maps.
  const google::protobuf::Message* AsMessage() const;

 private:
  const google::protobuf::Message* holder_ = nullptr;
  const google::protobuf::FieldDescriptor* field_ = nullptr;
  int index_ = -1;
};

/// What GetAtFieldPath found.
struct AtPath {
  /// The value, or none.
  Value value;
  /// The field the value belongs to: the field, the list field for an element, the map's
  /// value field for a map value; null for the message itself.
  const google::protobuf::FieldDescriptor* field = nullptr;
  /// Why the path does not fit the message, if it does not.
  std::optional<quorix::Error> error;
};

/// The value at `path` inside `message`; see the file comment.
AtPath GetAtFieldPath(const google::protobuf::Message& message, const mask::FieldPath& path);

}  // namespace vosdk::fieldmask::protobuf

#endif  // QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_GET_AT_PATH_H_
