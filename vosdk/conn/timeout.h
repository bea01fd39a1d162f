// The SDK's own time-outs and their error.
//
// UnaryClientTimeoutInterceptor bounds the rest of the chain by a duration. When the call
// fails because that bound passed (and not because the caller's own deadline or
// cancellation did), the error becomes a TimeoutError: "vosdk request timeout: <error>",
// which still wraps the DEADLINE_EXCEEDED status.
#ifndef QUORIX_VOSDK_CONN_TIMEOUT_H_
#define QUORIX_VOSDK_CONN_TIMEOUT_H_

#include <chrono>
#include <memory>

#include "base/error.h"
#include "vosdk/conn/interceptor.h"

namespace vosdk::conn {

/// The kind of an error of a call that ran out of the SDK's own time-out.
struct TimeoutError : quorix::ErrorKind {};

/// `wrapped` as a TimeoutError: "vosdk request timeout: " + its text.
quorix::Error NewTimeoutError(quorix::Error wrapped);

/// Runs the rest of the chain under a context that ends after `timeout`.
std::shared_ptr<const UnaryInterceptor> UnaryClientTimeoutInterceptor(
    std::chrono::nanoseconds timeout);

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_TIMEOUT_H_
