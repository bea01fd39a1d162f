// The client of the log query HTTP API: 24 read-only GET operations under /loki/api/v1/.
//
//   auto client = NewClient("https://logs.example/projects/p1", source, {WithClient(transport)});
//   QueryRangeParams p{.start = "1", .end = "2"};
//   auto page = (*client)->QueryRange(ctx, p);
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
#include "o11y/lokiapi/params.h"
#include "o11y/lokiapi/schemas.h"
#include "o11y/lokiapi/url.h"
#include "o11y/otel/telemetry.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/http/transport.h"

namespace o11y::lokiapi {

using vosdk::conn::CallContext;
namespace http = vosdk::http;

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

/// The 24 operations, in slot order.
class Invoker {
 public:
  virtual ~Invoker() = default;
  virtual Result<BucketsHeaders> Buckets(const CallContext& ctx, const BucketsParams& p) = 0;
  virtual Result<BucketsHeaders> BucketsLocal(const CallContext& ctx,
                                              const BucketsLocalParams& p) = 0;
  virtual Result<CreateXRQCommandOKHeaders> CreateXRQCommand(const CallContext& ctx,
                                                             const CreateXRQCommandParams& p) = 0;
  virtual Result<CreateYTQueryOKHeaders> CreateYTQuery(const CallContext& ctx,
                                                       const CreateYTQueryParams& p) = 0;
  virtual Result<DetectedFieldValuesResponseHeaders> DetectedFieldValues(
      const CallContext& ctx, const DetectedFieldValuesParams& p) = 0;
  virtual Result<DetectedFieldsResponseHeaders> DetectedFields(const CallContext& ctx,
                                                               const DetectedFieldsParams& p) = 0;
  virtual Result<DetectedLabelsResponseHeaders> DetectedLabels(const CallContext& ctx,
                                                               const DetectedLabelsParams& p) = 0;
  virtual Result<DrilldownLimitsResponseHeaders> DrilldownLimits(
      const CallContext& ctx, const DrilldownLimitsParams& p) = 0;
  virtual Result<QueryResponseHeaders> IndexVolume(const CallContext& ctx,
                                                   const IndexVolumeParams& p) = 0;
  virtual Result<QueryResponseHeaders> IndexVolumeRange(const CallContext& ctx,
                                                        const IndexVolumeRangeParams& p) = 0;
  virtual Result<ValuesHeaders> LabelValues(const CallContext& ctx, const LabelValuesParams& p) = 0;
  virtual Result<ValuesHeaders> LabelValuesLocal(const CallContext& ctx,
                                                 const LabelValuesLocalParams& p) = 0;
  virtual Result<LabelsHeaders> Labels(const CallContext& ctx, const LabelsParams& p) = 0;
  virtual Result<LabelsHeaders> LabelsLocal(const CallContext& ctx, const LabelsLocalParams& p) = 0;
  virtual Result<PatternsResponseHeaders> Patterns(const CallContext& ctx,
                                                   const PatternsParams& p) = 0;
  virtual Result<QueryResponseHeaders> Query(const CallContext& ctx, const QueryParams& p) = 0;
  virtual Result<QueryResponseHeaders> QueryLocal(const CallContext& ctx,
                                                  const QueryLocalParams& p) = 0;
  virtual Result<QueryResponseHeaders> QueryRange(const CallContext& ctx,
                                                  const QueryRangeParams& p) = 0;
  virtual Result<QueryResponseHeaders> QueryRangeLocal(const CallContext& ctx,
                                                       const QueryRangeLocalParams& p) = 0;
  virtual Result<MapsHeaders> Series(const CallContext& ctx, const SeriesParams& p) = 0;
  virtual Result<MapsHeaders> SeriesLocal(const CallContext& ctx, const SeriesLocalParams& p) = 0;
  virtual Result<IndexStatsHeaders> Stats(const CallContext& ctx, const StatsParams& p) = 0;
  virtual Result<IndexStatsHeaders> StatsLocal(const CallContext& ctx,
                                               const StatsLocalParams& p) = 0;
  virtual Result<WorkspacesHeaders> Workspaces(const CallContext& ctx,
                                               const WorkspacesParams& p) = 0;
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

class Client final : public Invoker {
 public:
  Result<BucketsHeaders> Buckets(const CallContext& ctx, const BucketsParams& p) override;
  Result<BucketsHeaders> BucketsLocal(const CallContext& ctx, const BucketsLocalParams& p) override;
  Result<CreateXRQCommandOKHeaders> CreateXRQCommand(const CallContext& ctx,
                                                     const CreateXRQCommandParams& p) override;
  Result<CreateYTQueryOKHeaders> CreateYTQuery(const CallContext& ctx,
                                               const CreateYTQueryParams& p) override;
  Result<DetectedFieldValuesResponseHeaders> DetectedFieldValues(
      const CallContext& ctx, const DetectedFieldValuesParams& p) override;
  Result<DetectedFieldsResponseHeaders> DetectedFields(const CallContext& ctx,
                                                       const DetectedFieldsParams& p) override;
  Result<DetectedLabelsResponseHeaders> DetectedLabels(const CallContext& ctx,
                                                       const DetectedLabelsParams& p) override;
  Result<DrilldownLimitsResponseHeaders> DrilldownLimits(const CallContext& ctx,
                                                         const DrilldownLimitsParams& p) override;
  Result<QueryResponseHeaders> IndexVolume(const CallContext& ctx,
                                           const IndexVolumeParams& p) override;
  Result<QueryResponseHeaders> IndexVolumeRange(const CallContext& ctx,
                                                const IndexVolumeRangeParams& p) override;
  Result<ValuesHeaders> LabelValues(const CallContext& ctx, const LabelValuesParams& p) override;
  Result<ValuesHeaders> LabelValuesLocal(const CallContext& ctx,
                                         const LabelValuesLocalParams& p) override;
  Result<LabelsHeaders> Labels(const CallContext& ctx, const LabelsParams& p) override;
  Result<LabelsHeaders> LabelsLocal(const CallContext& ctx, const LabelsLocalParams& p) override;
  Result<PatternsResponseHeaders> Patterns(const CallContext& ctx,
                                           const PatternsParams& p) override;
  Result<QueryResponseHeaders> Query(const CallContext& ctx, const QueryParams& p) override;
  Result<QueryResponseHeaders> QueryLocal(const CallContext& ctx,
                                          const QueryLocalParams& p) override;
  Result<QueryResponseHeaders> QueryRange(const CallContext& ctx,
                                          const QueryRangeParams& p) override;
  Result<QueryResponseHeaders> QueryRangeLocal(const CallContext& ctx,
                                               const QueryRangeLocalParams& p) override;
  Result<MapsHeaders> Series(const CallContext& ctx, const SeriesParams& p) override;
  Result<MapsHeaders> SeriesLocal(const CallContext& ctx, const SeriesLocalParams& p) override;
  Result<IndexStatsHeaders> Stats(const CallContext& ctx, const StatsParams& p) override;
  Result<IndexStatsHeaders> StatsLocal(const CallContext& ctx, const StatsLocalParams& p) override;
  Result<WorkspacesHeaders> Workspaces(const CallContext& ctx, const WorkspacesParams& p) override;

  /// The server URL, trailing slashes removed from its path.
  const Url& ServerURL() const { return server_url_; }

  /// What one operation sends, filled by the operation before the frame runs.
  struct Operation;
  struct Outgoing;

 private:
  friend Result<std::unique_ptr<Client>> NewClient(std::string_view server_url,
                                                   std::shared_ptr<SecuritySource> sec,
                                                   std::vector<ClientOption> options);
  Client() = default;

  // One operation of the table in client.cc: `p` encoded by its parameters, the answer
  // read by its decoder.
  template <typename Spec, typename P>
  auto Run(const CallContext& ctx, const Spec& spec, const P& p);
  template <typename R>
  Result<R> Call(const CallContext& ctx, const Operation& op, const Outgoing& out,
                 Result<R> (*decode)(const http::Response&));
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
