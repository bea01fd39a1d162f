// Small reflection helpers shared by the walks of this package: presence, defaults and
// copying of single values between fields of the same kind. Not part of its interface.
#ifndef QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_REFLECT_H_
#define QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_REFLECT_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <string>

namespace vosdk::fieldmask::protobuf::internal {

/// Whether `m` sets `f`: a list or map that is not empty, a field with presence that is
/// present, a field without presence that holds other than its default.
bool IsSet(const google::protobuf::Message& m, const google::protobuf::FieldDescriptor* f);

/// Whether the singular scalar `f` of `m` holds the field's default value.
bool EqualsDefault(const google::protobuf::Message& m, const google::protobuf::FieldDescriptor* f);

/// Sets the singular scalar `to_field` of `to` to the value of `from_field` of `from`; the
/// two fields have the same kind (enums are copied by number).
void CopyScalar(const google::protobuf::Message& from,
                const google::protobuf::FieldDescriptor* from_field, google::protobuf::Message* to,
                const google::protobuf::FieldDescriptor* to_field);

/// Appends element `i` of the list of scalars `from_field` to the list `to_field`.
void AppendScalar(const google::protobuf::Message& from,
                  const google::protobuf::FieldDescriptor* from_field, int i,
                  google::protobuf::Message* to, const google::protobuf::FieldDescriptor* to_field);

/// Sets element `i` of the list of scalars `f` to the kind's zero value.
void ZeroScalar(google::protobuf::Message* m, const google::protobuf::FieldDescriptor* f, int i);

/// Removes the elements of the list (or map) `f` whose `keep` entry is false, keeping the
/// order of the others.
void CompactList(google::protobuf::Message* m, const google::protobuf::FieldDescriptor* f,
                 const std::vector<bool>& keep);

/// The name of the field's kind: "int32", "string", "message", …
inline const char* KindName(const google::protobuf::FieldDescriptor* f) {
  return google::protobuf::FieldDescriptor::TypeName(f->type());
}

/// Whether `f` is a list (repeated and not a map).
inline bool IsList(const google::protobuf::FieldDescriptor* f) {
  return f->is_repeated() && !f->is_map();
}

}  // namespace vosdk::fieldmask::protobuf::internal

#endif  // QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_REFLECT_H_
