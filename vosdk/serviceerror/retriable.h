// Which call failures are worth another attempt.
//
// IsRetriableQuorixError decides, in this order:
//  1. the end of a call context (cancellation, deadline): no;
//  2. the platform's own verdict: the first service-error detail whose retry type is CALL
//     (yes) or UNIT_OF_WORK or NOTHING (no); UNSPECIFIED details are skipped;
//  3. the gRPC code: RESOURCE_EXHAUSTED and UNAVAILABLE, yes; UNKNOWN only when a proxy
//     answered an HTTP status 520 to 529 (its origin failed or timed out), which gRPC
//     reports as "Received http2 header with status: 524"; every other code, no;
//  4. an error without a gRPC status: yes when it tells of a failed name resolution.
//
// gRPC reports refused and reset connections, failed name lookups and HTTP/1 answers from
// a proxy as UNAVAILABLE, so they are retried by their code.
#ifndef QUORIX_VOSDK_SERVICEERROR_RETRIABLE_H_
#define QUORIX_VOSDK_SERVICEERROR_RETRIABLE_H_

#include <memory>

#include "base/error.h"
#include "vosdk/conn/retry.h"

namespace vosdk::serviceerror {

/// Whether a failed call may be retried; see the file comment.
bool IsRetriableQuorixError(const quorix::Error& err);

/// The retry option that makes IsRetriableQuorixError the retry predicate.
std::shared_ptr<const conn::RetryOption> WithServiceRetry();

}  // namespace vosdk::serviceerror

#endif  // QUORIX_VOSDK_SERVICEERROR_RETRIABLE_H_
