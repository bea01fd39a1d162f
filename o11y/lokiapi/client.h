// The client of the log query HTTP API: 24 read-only GET operations under /loki/api/v1/.
//
//   auto client = NewClient("https://logs.example/projects/p1", source, {WithClient(transport)});
//   QueryRangeParams p{.start = "1", .end = "2"};
//   auto page = (*client)->Call(ctx, p);   // the operation is the one of the record
//
// A call builds the URL from the server URL and the operation's path, encodes the query
// (sorted by name) and header parameters, puts the security source's credential into
// Authorization, sends the request through the HTTP transport, and reads a 200 answer
// strictly (JSON media type, no trailing data, required keys, validation); any other
// answer is an error of kind ErrorStatusCodeWithHeaders. Every call opens one client span
// and feeds three metrics. The client never retries and adds no time-out of its own: both
// come from the call context and the caller. A Client is read-only after NewClient, so
// calls may run on it from any number of threads.
#ifndef QUORIX_O11Y_LOKIAPI_CLIENT_H_
#define QUORIX_O11Y_LOKIAPI_CLIENT_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "o11y/lokiapi/errors.h"
#include "o11y/lokiapi/operations.h"
#include "o11y/lokiapi/url.h"
#include "o11y/otel/telemetry.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/http/transport.h"

namespace o11y::lokiapi {

using vosdk::conn::CallContext;
/// The credential of the security scheme "IAMToken".
struct IAMToken {
  std::string api_key;  ///< the Authorization header's value, unchanged (no scheme word)
  std::vector<std::string> roles;
};

/// Where each call gets its credential. Return ErrSkipClientSecurity() to send without one.
class SecuritySource {
 public:
  virtual ~SecuritySource() = default;
  virtual Result<IAMToken> GetIAMToken(const CallContext& ctx, std::string_view operation) = 0;
};

/// The settings options change.
struct ClientConfig {
  std::shared_ptr<http::Transport> client;
  std::shared_ptr<otel::TracerProvider> tracer_provider;
  std::shared_ptr<otel::MeterProvider> meter_provider;
};

/// A construction option.
using ClientOption = std::function<void(ClientConfig&)>;

/// Sends through `transport`; a null transport leaves the default in place.
ClientOption WithClient(std::shared_ptr<http::Transport> transport);

/// `ctx` with a server URL for the calls made under it, in place of the client's.
CallContext WithServerURL(const CallContext& ctx, Url url);

/// The instrumentation name of the client's tracer and meter, and its version.
inline constexpr std::string_view kInstrumentationName = "quorix/o11y/lokiapi";
inline constexpr std::string_view kInstrumentationVersion = "semver:0.2.0";

class Client final {
 public:
  /// Runs the operation whose parameter record `p` is (its row in operations.h) and reads
  /// its answer.
  template <typename P>
  Result<AnswerOf<P>> Call(const CallContext& ctx, const P& p) {
    const auto& row = kOperation<P>;
    AnswerOf<P> answer;
    // Captured by name, so that the closure is laid out alike by every compiler that builds a
    // caller (the tests are built by another than the library).
    const auto decode = row.decode;
    Status done = Traced(ctx, row.op, op::Encode(row, p),
                         [&answer, decode](const http::Response& resp) -> Status {
                           Result<AnswerOf<P>> decoded = decode(resp);
                           if (!decoded) return quorix::Fail(std::move(decoded).error());
                           answer = std::move(*decoded);
                           return quorix::Ok();
                         });
    if (!done) return quorix::Fail(std::move(done).error());
    return answer;
  }

  /// The server URL, trailing slashes removed from its path.
  const Url& ServerURL() const { return server_url_; }

  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

 private:
  friend Result<std::unique_ptr<Client>> NewClient(std::string_view server_url,
                                                   std::shared_ptr<SecuritySource> sec,
                                                   std::vector<ClientOption> options);
  Client() = default;

  // One call under its span and metrics: `out` sent, the answer read by `decode`.
  Status Traced(const CallContext& ctx, const Operation& op, const Outgoing& out,
                const std::function<Status(const http::Response&)>& decode);
  // The stages up to the response; `stage` names the step under way.
  Result<http::Response> Send(const CallContext& ctx, const Operation& op, const Outgoing& out,
                              std::string& stage);

  Url server_url_;
  std::shared_ptr<SecuritySource> sec_;
  ClientConfig cfg_;
  std::shared_ptr<otel::Tracer> tracer_;
  std::shared_ptr<otel::Int64Counter> requests_;
  std::shared_ptr<otel::Int64Counter> errors_;
  std::shared_ptr<otel::Float64Histogram> duration_;
};

/// Builds a client; an unparsable URL or a meter that refuses an instrument fails. The
/// security source is kept and called on every operation.
Result<std::unique_ptr<Client>> NewClient(std::string_view server_url,
                                          std::shared_ptr<SecuritySource> sec,
                                          std::vector<ClientOption> options = {});

}  // namespace o11y::lokiapi

#endif  // QUORIX_O11Y_LOKIAPI_CLIENT_H_
