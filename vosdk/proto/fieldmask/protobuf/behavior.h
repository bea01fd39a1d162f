// The field behaviours that steer reset masks and patching: IMMUTABLE, INPUT_ONLY and
// OUTPUT_ONLY, read from the `field_behavior` option of fields and the `oneof_behavior`
// option of oneofs (quorix/annotations.proto).
#ifndef QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_BEHAVIOR_H_
#define QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_BEHAVIOR_H_

#include <google/protobuf/descriptor.h>

#include <vector>

#include "quorix/annotations.pb.h"

namespace vosdk::fieldmask::protobuf {

/// The `field_behavior` values of `field`; empty without the option.
std::vector<::quorix::FieldBehavior> FieldBehaviors(const google::protobuf::FieldDescriptor& field);

/// The `oneof_behavior` values of `oneof`; empty without the option.
std::vector<::quorix::FieldBehavior> OneofBehaviors(const google::protobuf::OneofDescriptor& oneof);

/// Whether `field_behavior` of `field` holds `behavior`.
bool HasFieldBehavior(const google::protobuf::FieldDescriptor& field,
                      ::quorix::FieldBehavior behavior);

/// Whether `field` is marked OUTPUT_ONLY: a patch keeps the data's value.
bool IsOutputOnly(const google::protobuf::FieldDescriptor& field);

/// Whether `field` is marked INPUT_ONLY: the service takes it and never returns it.
bool IsInputOnly(const google::protobuf::FieldDescriptor& field);

/// Whether a reset mask computed from a message leaves `field` out: it is marked IMMUTABLE,
/// or it is an unset member (`is_set` false) of a real oneof marked IMMUTABLE.
bool IsSkippedImmutable(const google::protobuf::FieldDescriptor& field, bool is_set);

}  // namespace vosdk::fieldmask::protobuf

#endif  // QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_BEHAVIOR_H_
