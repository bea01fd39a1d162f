// The error values of message walks over masks. Callers tell them apart by kind:
//
//   auto at = GetAtFieldPath(msg, path);
//   if (at.error && at.error->Is<FieldNameNotFoundError>()) ...
//
// Every walk also stops at depth 1000 with mask::ErrRecursionTooDeep().
#ifndef QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_ERRORS_H_
#define QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_ERRORS_H_

#include "base/error.h"

namespace vosdk::fieldmask::protobuf {

/// The kind of ErrFieldNameNotFound.
struct FieldNameNotFoundError : quorix::ErrorKind {};
/// The kind of ErrOutOfListBounds.
struct OutOfListBoundsError : quorix::ErrorKind {};
/// The kind of ErrBasicTypeInPath.
struct BasicTypeInPathError : quorix::ErrorKind {};

/// "field name not found": a path names a field, oneof or map key that is not there.
quorix::Error ErrFieldNameNotFound();
/// "out of list bounds": a list index below 0 or past the end.
quorix::Error ErrOutOfListBounds();
/// "found basic type in the middle of the path, can't descend deeper".
quorix::Error ErrBasicTypeInPath();

}  // namespace vosdk::fieldmask::protobuf

#endif  // QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_ERRORS_H_
