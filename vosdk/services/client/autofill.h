// Parent-ID autofill: an empty parent ID of a request is filled from the profile.
//
// P (parent_id): the parent ID when it qualifies, else the tenant ID when it does.
// M (metadata.parent_id): the tenant ID, then the parent ID over it, each only when it
// qualifies, so the parent ID wins; the metadata record is made only when one qualifies.
// An ID qualifies when it is a well-formed resource ID of one of the method's kinds (any
// kind when there are none). A parent ID the caller set is never changed; the fill writes
// into the caller's request and never fails.
#ifndef QUORIX_VOSDK_SERVICES_CLIENT_AUTOFILL_H_
#define QUORIX_VOSDK_SERVICES_CLIENT_AUTOFILL_H_

#include <google/protobuf/message.h>

#include "vosdk/internal/iface/iface.h"
#include "vosdk/services/client/method.h"

namespace vosdk::services::client {

/// Applies the P or M fill of `method` (nothing for other methods) to `request`.
void ApplyAutofill(const iface::SDKWithParentID& sdk, const Method& method,
                   google::protobuf::Message* request);

}  // namespace vosdk::services::client

#endif  // QUORIX_VOSDK_SERVICES_CLIENT_AUTOFILL_H_
