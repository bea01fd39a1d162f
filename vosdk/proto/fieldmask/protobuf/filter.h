// FilterWithSelectMaskAndReduceLists: removes from a message every field that a select
// mask does not name: the column mask of `table` output.
//
// A field stays when the mask names it, through its name, a wildcard, or its oneof's
// name; a leaf keeps the whole field. Below a list or map the mask's keys are indexes and
// map keys: with `reduce_lists` the unselected elements of a list are removed, without it
// they are blanked (zero values, empty messages) so the list keeps its length. An empty or
// null mask keeps everything.
#ifndef QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_FILTER_H_
#define QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_FILTER_H_

#include <google/protobuf/message.h>

#include "base/result.h"
#include "vosdk/proto/fieldmask/mask/mask.h"

namespace vosdk::fieldmask::protobuf {

/// Filters `message` in place with `select_mask`; see the file comment. A filter that fails
/// leaves the message partly changed.
quorix::Status FilterWithSelectMaskAndReduceLists(google::protobuf::Message* message,
                                                  const mask::Mask* select_mask, bool reduce_lists);

}  // namespace vosdk::fieldmask::protobuf

#endif  // QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_FILTER_H_
