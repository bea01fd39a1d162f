// Options of New.
//
// Options apply in the order given. Options whose effect appends (retry, resolvers, dial
// options, logging and token-source options, init hooks) accumulate; for the others the
// last one wins. An invalid value (a zero or negative time-out, an empty domain) makes New
// fail at that option.
//
//   auto sdk = vosdk::New(ctx, {vosdk::WithTimeout(30s), vosdk::WithConfigReader(reader),
//                               vosdk::WithUserAgentPrefix("quorix-cli/1.2")});
#ifndef QUORIX_VOSDK_OPTIONS_H_
#define QUORIX_VOSDK_OPTIONS_H_

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/result.h"
#include "vosdk/auth/bearer_token.h"
#include "vosdk/config/reader/config_interface.h"
#include "vosdk/conn/dial_option.h"
#include "vosdk/conn/resolver.h"
#include "vosdk/conn/retry.h"
#include "vosdk/credentials.h"
#include "vosdk/init_hook.h"
#include "vosdk/logging_interceptor.h"

namespace vosdk {

class SDK;

namespace internal {
struct Settings;
}  // namespace internal

/// One option of New.
class Option {
 public:
  using Apply = std::function<quorix::Status(internal::Settings&)>;
  explicit Option(Apply apply) : apply_(std::move(apply)) {}
  /// Applies the option; an error stops New.
  quorix::Status ApplyTo(internal::Settings& settings) const { return apply_(settings); }

 private:
  Apply apply_;
};

/// The request time-out of each call, all retries included (default 60 s). Zero fails with
/// "zero timeout provided", a negative value with "negative timeout provided".
Option WithTimeout(std::chrono::nanoseconds timeout);
/// The time-out around authentication and the call (default 900 s); "zero auth timeout
/// provided", "negative auth timeout provided".
Option WithAuthTimeout(std::chrono::nanoseconds timeout);
/// The configuration reader that gives endpoint, credentials, parent and tenant ID.
Option WithConfigReader(std::shared_ptr<config::reader::ConfigInterface> reader);
/// Appends retry options after the SDK's defaults (3 attempts, 20 s each, the service
/// retry predicate), so they override them.
Option WithRetryOptions(conn::RetryOptions options);
/// Text put ahead of the SDK's user-agent token.
Option WithUserAgentPrefix(std::string prefix);
/// The SDK's logger; it is also handed to the configuration reader.
Option WithLogger(quorix::log::Logger logger);
/// The SDK's logger writes to `handler`; it is also handed to the configuration reader.
Option WithLoggerHandler(std::shared_ptr<quorix::log::Handler> handler);
/// Appends resolvers tried before the naming convention.
Option WithResolvers(std::vector<std::shared_ptr<const conn::Resolver>> resolvers);
/// Appends dial options; their interceptors come after the idempotency key and before
/// the SDK's other layers, and transport credentials among them replace the default TLS.
Option WithDialOptions(conn::DialOptions options);
/// The proxy rule of every connection (vosdk/conn/proxy.h); the default reads the
/// process's variables.
Option WithProxyRule(conn::ProxyRule proxy);
/// Credentials used instead of the configuration reader's.
Option WithCredentials(std::shared_ptr<const Credentials> credentials);
/// Appends options of the call-logging layer.
Option WithLoggingOptions(LoggingOptions options);
/// Appends token-source options (handed to the configuration reader).
Option WithAuthOptions(std::vector<std::shared_ptr<const auth::Option>> options);
/// The value of "{domain}" instead of the profile's endpoint; "empty domain provided"
/// for an empty text.
Option WithDomain(std::string domain);
/// Replaces `find` by `replace` in resolved addresses; a later pair with the same `find`
/// replaces an earlier one, and "{domain}" replaces the domain.
Option WithAddressTemplate(std::string find, std::string replace);
/// No keepalive; the keepalive environment variables are not read.
Option WithoutKeepalive();
/// Appends a hook to the init hooks.
Option WithInit(InitHook hook);
/// True: New does not run Init; the caller must.
Option WithExplicitInit(bool explicit_init);
/// The parent ID; a non-empty one is used instead of the reader's. Also turns the
/// no-parent-ID setting off.
Option WithParentID(std::string parent_id);
/// The tenant ID; a non-empty one is used instead of the reader's.
Option WithTenantID(std::string tenant_id);
/// True: parent and tenant ID are both empty.
Option WithNoParentID(bool no_parent_id);

}  // namespace vosdk

#endif  // QUORIX_VOSDK_OPTIONS_H_
