// The X-ResetMask request header: a reset mask travels to the server as request metadata
// of a gRPC call, its value the mask's text ("metadata.(labels,name),spec").
//
// The functions work on the outgoing metadata of a call as a value: each takes the
// metadata first and returns new metadata, leaving the given one unchanged. Metadata
// names are case-insensitive and travel in lower case, so names are stored lowered and
// looked up lowered. The transport copies the final metadata onto the call.
//
//   Metadata md;                                    // what the caller set up
//   auto with_mask = EnsureMessageResetMaskInOutgoingContext(md, request);
//   if (!with_mask) return with_mask.error();       // nothing was sent
//   // call with *with_mask
//
// Typed clients call EnsureMessageResetMaskInOutgoingContext in every update; patch-mode
// update commands add their own mask first with AddResetMaskToOutgoingContext, and the
// typed client then leaves it alone.
#ifndef QUORIX_VOSDK_PROTO_FIELDMASK_GRPCHEADER_RESET_MASK_HEADER_H_
#define QUORIX_VOSDK_PROTO_FIELDMASK_GRPCHEADER_RESET_MASK_HEADER_H_

#include <google/protobuf/message.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "vosdk/proto/fieldmask/mask/mask.h"

namespace vosdk::fieldmask::grpcheader {

/// The header that carries the reset mask.
inline constexpr std::string_view kResetMaskHeader = "X-ResetMask";

/// The outgoing metadata of a call: names (lower case) to values, a name may repeat.
using Metadata = std::multimap<std::string, std::string>;

/// `name` in lower case, as metadata names travel.
std::string MetadataName(std::string_view name);

/// Whether `outgoing` holds at least one value under `name` (in any letter case).
bool IsInOutgoingContext(const Metadata& outgoing, std::string_view name);

/// Whether `outgoing` holds a reset mask.
bool IsResetMaskInOutgoingContext(const Metadata& outgoing);

/// Every value under `name`, in the order they were added.
std::vector<std::string> ValuesInOutgoingContext(const Metadata& outgoing, std::string_view name);

/// `outgoing` with (name, printed mask) appended; the values already there stay. Fails with
/// "failed to marshal mask: …" when the mask does not print (a path of 1000 keys).
quorix::Result<Metadata> AddMaskToOutgoingContext(const Metadata& outgoing, std::string_view name,
                                                  const mask::Mask& mask);

/// AddMaskToOutgoingContext under X-ResetMask.
quorix::Result<Metadata> AddResetMaskToOutgoingContext(const Metadata& outgoing,
                                                       const mask::Mask& mask);

/// `outgoing` with the reset mask of `message` (ResetMaskFromMessage, no options) added.
/// Fails with "failed to get mask from message: …".
quorix::Result<Metadata> AddMessageResetMaskToOutgoingContext(
    const Metadata& outgoing, const google::protobuf::Message& message);

/// `outgoing` as it is when it holds a reset mask already (the message is not looked at),
/// else AddMessageResetMaskToOutgoingContext.
quorix::Result<Metadata> EnsureMessageResetMaskInOutgoingContext(
    const Metadata& outgoing, const google::protobuf::Message& message);

}  // namespace vosdk::fieldmask::grpcheader

#endif  // QUORIX_VOSDK_PROTO_FIELDMASK_GRPCHEADER_RESET_MASK_HEADER_H_
