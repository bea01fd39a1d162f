// PatchWithResetMask: lays one message (the patch) over another (the data), field by
// field, and clears the data's fields that a reset mask names but the patch leaves unset.
//
//   - A field the patch sets overwrites the data's: scalars, and lists and maps of scalars,
//     as a whole; messages field by field; lists of messages element by element (the list
//     ends with the patch's length); maps of messages key by key (the map ends with the
//     patch's keys).
//   - A field the patch leaves unset keeps the data's value, unless the reset mask names
//     it (directly, through a wildcard, or through its oneof's name): then it is cleared.
//     When the mask names only parts below it (spec.a), only those parts are cleared:
//     fields of a message, elements of a list of messages, values of a map of messages,
//     and the named elements of a list or map of scalars, which are removed.
//   - Fields marked OUTPUT_ONLY keep the data's value in every case.
//
// Update commands use it to put the values of their flags (the patch) over the request
// read from a file (the data). Data and patch may be of different types: fields meet by
// name, and a field whose shape differs between them is an error.
#ifndef QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_PATCH_H_
#define QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_PATCH_H_

#include <google/protobuf/message.h>

#include "base/result.h"
#include "vosdk/proto/fieldmask/mask/mask.h"

namespace vosdk::fieldmask::protobuf {

/// Patches `data` with `patch` under `reset_mask` (null: nothing is cleared); see the file
/// comment. `patch` and the mask are only read. A patch that fails leaves `data` partly
/// changed; callers discard it.
quorix::Status PatchWithResetMask(google::protobuf::Message* data,
                                  const google::protobuf::Message& patch,
                                  const mask::Mask* reset_mask);

}  // namespace vosdk::fieldmask::protobuf

#endif  // QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_PATCH_H_
