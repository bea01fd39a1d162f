// ResetMaskFromMessage: the reset mask that a message implies, every field it leaves
// unset or empty. An update sends it (the X-ResetMask header) so that the server clears
// those fields instead of keeping their old values.
//
// Field by field, in declaration order:
//   - an unset field enters as a leaf (the whole field is reset);
//   - a set message field enters with the reset mask of the nested message below it;
//   - a set list or map of messages enters with a wildcard part that is the union of the
//     reset masks of its elements; a set list or map of scalars stays out;
//   - a set scalar stays out, unless it has presence and holds its default value;
//   - fields marked IMMUTABLE stay out, and so do the unset members of a oneof marked
//     IMMUTABLE (unless ResetMaskOptions::immutables is on);
//   - unset fields marked INPUT_ONLY stay out: a resource read back never carries them (a
//     password), so an update made from it must not clear them; set, they enter as any
//     other field does.
//
//   UpdateServiceAccountRequest req;  // only metadata.id and spec.description set
//   ResetMaskFromMessage(req)          // metadata.(labels,name,parent_id,…)
#ifndef QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_RESET_MASK_H_
#define QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_RESET_MASK_H_

#include <google/protobuf/message.h>

#include "base/result.h"
#include "vosdk/proto/fieldmask/mask/mask.h"

namespace vosdk::fieldmask::protobuf {

/// Options of ResetMaskFromMessage.
struct ResetMaskOptions {
  /// Whether immutable fields enter the mask like any other field.
  bool immutables = false;
};

/// The reset mask of `message`; see the file comment. Fails only at the depth limit, with
/// the text "failed to collect modification mask: …".
quorix::Result<mask::Mask> ResetMaskFromMessage(const google::protobuf::Message& message,
                                                const ResetMaskOptions& options = {});

}  // namespace vosdk::fieldmask::protobuf

#endif  // QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_RESET_MASK_H_
