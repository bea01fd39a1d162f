// The connection pool: one Connection per address for the life of an SDK.
//
// Dial gives the pooled connection of an address and opens it on first use; concurrent
// first dials of one address share a single opening, and openings of different addresses
// run in parallel. Every connection gets the pool's dial options in order, followed by the
// options bound to its address (WithAddressDialOptions), and goes through the proxy that
// the pool's proxy rule gives for the server (proxy.h). A dial whose transport credentials
// are unusable (a roots file that holds no certificate) fails with their error, and pools
// nothing. Close closes every connection and refuses later dials with DialerClosedError().
#ifndef QUORIX_VOSDK_CONN_DIALER_H_
#define QUORIX_VOSDK_CONN_DIALER_H_

#include <memory>

#include "base/log.h"
#include "base/result.h"
#include "vosdk/conn/address.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/conn/connection.h"
#include "vosdk/conn/dial_option.h"
#include "vosdk/conn/proxy.h"

namespace vosdk::conn {

/// Gives connections by address.
class Dialer {
 public:
  virtual ~Dialer() = default;
  /// Closes every connection and refuses later dials.
  virtual quorix::Status Close() = 0;
  /// The connection of `address`, opened when needed.
  virtual quorix::Result<std::shared_ptr<Connection>> Dial(const CallContext& ctx,
                                                           const Address& address) = 0;
};

/// The pool's error after Close: "dialer is closed". Every such failure is this one
/// value, so callers may compare messages or identity.
const quorix::Error& DialerClosedError();

/// A pool that builds every connection from `options`, through the proxies of `proxy`, and
/// logs to `logger`.
std::shared_ptr<Dialer> NewDialer(quorix::log::Logger logger, ProxyRule proxy, DialOptions options);

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_DIALER_H_
