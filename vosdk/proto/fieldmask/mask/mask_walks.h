// The recursive steps behind Mask's copy and merge, for the other operations of this
// package that run them at a depth of their own. Not part of the package's interface.
#ifndef QUORIX_VOSDK_PROTO_FIELDMASK_MASK_MASK_WALKS_H_
#define QUORIX_VOSDK_PROTO_FIELDMASK_MASK_MASK_WALKS_H_

#include "vosdk/proto/fieldmask/mask/mask.h"
#include "vosdk/proto/fieldmask/mask/recursion.h"

namespace vosdk::fieldmask::mask::internal {

/// A deep copy of `m`, which sits at `depth`; absent entries are dropped.
WalkResult<Mask> CopyAt(const Mask& m, int depth);

/// Merges `q` into `p`, which sits at `depth`.
WalkResult<void> MergeAt(Mask& p, const Mask* q, int depth);

}  // namespace vosdk::fieldmask::mask::internal

#endif  // QUORIX_VOSDK_PROTO_FIELDMASK_MASK_MASK_WALKS_H_
