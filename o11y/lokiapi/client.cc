#include "o11y/lokiapi/client.h"

#include <fmt/format.h>
#include <strings.h>

#include <chrono>

#include "base/text.h"

namespace o11y::lokiapi {

using http::HeaderValues;
using quorix::Fail;
using quorix::Ok;

struct Client::Operation {
  std::string_view id;
  std::string_view name;
  std::string_view route;
  bool has_query = true;
};

struct Client::Outgoing {
  std::string path;  ///< the operation's path, parameters escaped
  std::vector<std::pair<std::string, std::string>> query;
  std::vector<std::pair<std::string, std::string>> headers;

  void Q(std::string_view name, const std::string& value) {
    query.emplace_back(std::string(name), value);
  }
  void Q(std::string_view name, const OptString& v) {
    if (v.set) Q(name, v.value);
  }
  void Q(std::string_view name, const OptPrometheusDuration& v) {
    if (v.set) Q(name, v.value.value);
  }
  void Q(std::string_view name, const OptDirection& v) {
    if (v.set) Q(name, v.value.value);
  }
  void Q(std::string_view name, const OptInt& v) {
    if (v.set) Q(name, std::to_string(v.value));
  }
  void Q(std::string_view name, const std::vector<std::string>& items) {
    for (const std::string& item : items) Q(name, item);
  }
  void H(std::string_view name, const OptString& v) {
    if (v.set) headers.emplace_back(std::string(name), v.value);
  }
  void H(std::string_view name, const OptBool& v) {
    if (v.set) headers.emplace_back(std::string(name), v.value ? "true" : "false");
  }
};

namespace {

inline constexpr vosdk::conn::ContextKey<Url> kServerUrlKey;

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// The response headers a result record reads: the trace IDs, and for the query-result
// records the query-ID lists (the first value split at every ",", blanks kept).
template <typename H>
void ReadHeaders(const http::Response& resp, H& out) {
  auto single = [&](std::string_view name, OptString& field) {
    std::vector<std::string> values = HeaderValues(resp.headers, name);
    if (!values.empty()) field.SetTo(values.front());
  };
  auto list = [&](std::string_view name, List<std::string>& field) {
    std::vector<std::string> values = HeaderValues(resp.headers, name);
    if (values.empty()) return;
    std::vector<std::string> pieces;
    std::string_view v = values.front();
    while (true) {
      size_t comma = v.find(',');
      pieces.emplace_back(v.substr(0, comma));
      if (comma == std::string_view::npos) break;
      v.remove_prefix(comma + 1);
    }
    field = std::move(pieces);
  };
  single("Trace-Id", out.trace_id);
  if constexpr (requires { out.x_ch_query_id_cold; }) {
    list("X-Ch-Query-Id-Cold", out.x_ch_query_id_cold);
    list("X-Ch-Query-Id-Hot", out.x_ch_query_id_hot);
  }
  single("X-Trace-Id", out.x_trace_id);
}

// The media type of a response, which must be JSON.
Result<std::string> JsonMediaType(const http::Response& resp) {
  Result<std::string> media = ParseMediaType(http::HeaderValue(resp.headers, "Content-Type"));
  if (!media) return Fail(Error::Wrap("parse media type", media.error()));
  if (*media != "application/json") return Fail(NewInvalidContentTypeError(*media));
  return media;
}

// Reads `body` whole as `T`, refusing anything but white space after the value.
template <typename T>
Status DecodeBody(const std::string& media, const std::string& body, T& out) {
  Reader r(body);
  Status s = out.Decode(r);
  if (s && !r.OnlySpaceLeft()) s = Fail(Error("unexpected trailing data"));
  if (!s) return Fail(NewDecodeBodyError(media, body, s.error()));
  return Ok();
}

Error DefaultAnswer(const http::Response& resp) {
  auto read = [&]() -> Result<Error> {
    Result<std::string> media = JsonMediaType(resp);
    if (!media) return Fail(media.error());
    ErrorBody body;
    if (Status s = DecodeBody(*media, resp.body, body); !s) return Fail(s.error());
    ErrorStatusCodeWithHeaders e;
    e.status_code = resp.status;
    e.response = std::move(body.value);
    ReadHeaders(resp, e);
    return NewErrorStatusCodeWithHeaders(std::move(e));
  };
  Result<Error> e = read();
  if (!e) {
    UnreadErrorAnswer unread;
    unread.status_code = resp.status;
    ReadHeaders(resp, unread);
    return NewUnreadErrorAnswer(std::move(unread), std::move(e).error());
  }
  return Error::Wrap("error", *e);
}

template <typename Body, bool kValidate, typename H>
Result<H> DecodeAnswer(const http::Response& resp) {
  if (resp.status != 200) return Fail(DefaultAnswer(resp));
  Result<std::string> media = JsonMediaType(resp);
  if (!media) return Fail(media.error());
  H out;
  if (Status s = DecodeBody(*media, resp.body, out.response); !s) return Fail(s.error());
  if constexpr (kValidate) {
    if (Status s = out.response.Validate(); !s) return Fail(Error::Wrap("validate", s.error()));
  }
  ReadHeaders(resp, out);
  return out;
}

}  // namespace

ClientOption WithClient(std::shared_ptr<http::Transport> transport) {
  return [transport = std::move(transport)](ClientConfig& cfg) {
    if (transport) cfg.client = transport;
  };
}

CallContext WithServerURL(const CallContext& ctx, Url url) {
  return ctx.WithValue(kServerUrlKey, std::move(url));
}

Result<std::unique_ptr<Client>> NewClient(std::string_view server_url,
                                          std::shared_ptr<SecuritySource> sec,
                                          std::vector<ClientOption> options) {
  Result<Url> url = ParseUrl(server_url);
  if (!url) return Fail(url.error());
  while (!url->path.empty() && url->path.back() == '/') url->path.pop_back();

  std::unique_ptr<Client> c(new Client());
  c->server_url_ = std::move(*url);
  c->sec_ = std::move(sec);
  c->cfg_.client = http::DefaultTransport();
  for (const ClientOption& option : options) option(c->cfg_);
  if (!c->cfg_.tracer_provider) c->cfg_.tracer_provider = otel::GlobalTracerProvider();
  if (!c->cfg_.meter_provider) c->cfg_.meter_provider = otel::GlobalMeterProvider();
  c->tracer_ = c->cfg_.tracer_provider->GetTracer(kInstrumentationName, kInstrumentationVersion);
  std::shared_ptr<otel::Meter> meter =
      c->cfg_.meter_provider->GetMeter(kInstrumentationName, kInstrumentationVersion);
  std::string prefix = std::string(kInstrumentationName) + ".";
  auto requests = meter->NewInt64Counter(
      {prefix + "client.request_count", "{count}", "Outgoing request count total"});
  if (!requests) return Fail(requests.error());
  auto errors =
      meter->NewInt64Counter({prefix + "client.errors_count", "{count}", "Outgoing errors total"});
  if (!errors) return Fail(errors.error());
  auto duration = meter->NewFloat64Histogram(
      {prefix + "client.duration", "ms", "Outgoing end to end duration"});
  if (!duration) return Fail(duration.error());
  c->requests_ = std::move(*requests);
  c->errors_ = std::move(*errors);
  c->duration_ = std::move(*duration);
  return c;
}

Result<http::Response> Client::Send(const CallContext& ctx, const Operation& op,
                                    const Outgoing& out, std::string& stage) {
  stage = "BuildURL";
  const Url* from_ctx = ctx.Value(kServerUrlKey);
  const Url& base = from_ctx != nullptr ? *from_ctx : server_url_;
  // Only scheme, user information, host and path: the server URL's query and fragment
  // never reach a request.
  Url url;
  url.scheme = base.scheme;
  url.userinfo = base.userinfo;
  url.host = base.host;
  url.has_authority = base.has_authority;
  url.path = base.path + out.path;

  if (op.has_query) {
    stage = "EncodeQueryParams";
    url.query = EncodeQuery(out.query);
  }

  stage = "EncodeRequest";
  http::Request req;
  req.method = "GET";
  req.url = url.String();
  req.context = ctx;

  stage = "EncodeHeaderParams";
  for (const auto& [name, value] : out.headers) {
    // A line break would let a value smuggle in headers of its own.
    if (HasLineBreak(value)) {
      return Fail(
          Error::Wrap("encode header", Error(fmt::format("value of {} holds a line break", name))));
    }
    req.headers.emplace_back(name, value);
  }

  stage = "Security:IAMToken";
  Result<IAMToken> token = sec_ ? sec_->GetIAMToken(ctx, op.name) : Fail(ErrSkipClientSecurity());
  if (!token) {
    Error e = Error::Wrap("security source \"IAMToken\"", token.error());
    if (!e.Is<SkipClientSecurityError>()) return Fail(Error::Wrap("security \"IAMToken\"", e));
  } else {
    if (HasLineBreak(token->api_key)) {
      return Fail(Error::Wrap("security \"IAMToken\"", Error("the credential holds a line break")));
    }
    // The bearer token travels only under TLS, or in the clear to this machine itself.
    bool safe = url.scheme == "https" || (url.scheme == "http" && IsLoopbackHost(url.Hostname()));
    if (!safe) {
      return Fail(Error::Wrap("security \"IAMToken\"",
                              Error(fmt::format("refusing to send the credential to {} without TLS",
                                                quorix::Quote(url.scheme + "://" + url.host)))));
    }
    std::erase_if(req.headers, [](const auto& h) {
      return h.first.size() == 13 && strncasecmp(h.first.c_str(), "Authorization", 13) == 0;
    });
    req.headers.emplace_back("Authorization", token->api_key);
  }

  stage = "SendRequest";
  Result<http::Response> resp = cfg_.client->RoundTrip(req);
  if (!resp) return Fail(Error::Wrap("do request", resp.error()));
  return resp;
}

template <typename R>
Result<R> Client::Call(const CallContext& caller, const Operation& op, const Outgoing& out,
                       Result<R> (*decode)(const http::Response&)) {
  otel::Attributes attributes = {{"oas.operation", std::string(op.id)},
                                 {"http.request.method", "GET"},
                                 {"http.route", std::string(op.route)}};
  auto started = std::chrono::steady_clock::now();
  requests_->Add(caller, 1, attributes);
  auto [ctx, span] = tracer_->Start(caller, op.name, attributes, otel::SpanKind::kClient);

  std::string stage;
  // ctx by an init-capture: clang before 16 captures no structured binding.
  Result<R> result = [&, &ctx = ctx]() -> Result<R> {
    Result<http::Response> resp = Send(ctx, op, out, stage);
    if (!resp) return Fail(resp.error());
    stage = "DecodeResponse";
    Result<R> decoded = decode(*resp);
    if (!decoded) return Fail(Error::Wrap("decode response", decoded.error()));
    return decoded;
  }();

  if (!result) {
    span->RecordError(result.error());
    span->SetErrorStatus(stage);
    errors_->Add(ctx, 1, attributes);
  }
  span->End();
  double elapsed_ms = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::steady_clock::now() - started)
                                              .count()) /
                      1e6;
  duration_->Record(ctx, elapsed_ms, attributes);
  return result;
}

// ---- The operations ----

namespace {

using Op = Client::Operation;
constexpr Op kBuckets{"buckets", "Buckets", "/loki/api/v1/workspaces/{workspace}/buckets", false};
constexpr Op kBucketsLocal{"bucketsLocal", "BucketsLocal",
                           "/loki/api/v1/local/workspaces/{workspace}/buckets", false};
constexpr Op kCreateXRQCommand{"createXRQCommand", "CreateXRQCommand",
                               "/loki/api/v1/create_xrq_command"};
constexpr Op kCreateYTQuery{"createYTQuery", "CreateYTQuery", "/loki/api/v1/create_yt_query"};
constexpr Op kDetectedFieldValues{"detectedFieldValues", "DetectedFieldValues",
                                  "/loki/api/v1/detected_field/{name}/values"};
constexpr Op kDetectedFields{"detectedFields", "DetectedFields", "/loki/api/v1/detected_fields"};
constexpr Op kDetectedLabels{"detectedLabels", "DetectedLabels", "/loki/api/v1/detected_labels"};
constexpr Op kDrilldownLimits{"drilldownLimits", "DrilldownLimits", "/loki/api/v1/drilldown-limits",
                              false};
constexpr Op kIndexVolume{"indexVolume", "IndexVolume", "/loki/api/v1/index/volume"};
constexpr Op kIndexVolumeRange{"indexVolumeRange", "IndexVolumeRange",
                               "/loki/api/v1/index/volume_range"};
constexpr Op kLabelValues{"labelValues", "LabelValues", "/loki/api/v1/label/{name}/values"};
constexpr Op kLabelValuesLocal{"labelValuesLocal", "LabelValuesLocal",
                               "/loki/api/v1/local/label/{name}/values"};
constexpr Op kLabels{"labels", "Labels", "/loki/api/v1/labels"};
constexpr Op kLabelsLocal{"labelsLocal", "LabelsLocal", "/loki/api/v1/local/labels"};
constexpr Op kPatterns{"patterns", "Patterns", "/loki/api/v1/patterns"};
constexpr Op kQuery{"query", "Query", "/loki/api/v1/query"};
constexpr Op kQueryLocal{"queryLocal", "QueryLocal", "/loki/api/v1/local/query"};
constexpr Op kQueryRange{"queryRange", "QueryRange", "/loki/api/v1/query_range"};
constexpr Op kQueryRangeLocal{"queryRangeLocal", "QueryRangeLocal",
                              "/loki/api/v1/local/query_range"};
constexpr Op kSeries{"series", "Series", "/loki/api/v1/series"};
constexpr Op kSeriesLocal{"seriesLocal", "SeriesLocal", "/loki/api/v1/local/series"};
constexpr Op kStats{"stats", "Stats", "/loki/api/v1/index/stats"};
constexpr Op kStatsLocal{"statsLocal", "StatsLocal", "/loki/api/v1/local/index/stats"};
constexpr Op kWorkspaces{"workspaces", "Workspaces", "/loki/api/v1/workspaces", false};

Client::Outgoing QueryOut(std::string_view path, const QueryParams& p) {
  Client::Outgoing o;
  o.path = path;
  o.Q("query", p.query);
  o.Q("base_query", p.base_query);
  o.Q("limit", p.limit);
  o.Q("time", p.time);
  o.Q("direction", p.direction);
  o.H("X-Query-Tags", p.x_query_tags);
  o.H("X-Region", p.x_region);
  o.H("X-Logging-Internal-Multiregion", p.x_logging_internal_multiregion);
  return o;
}

Client::Outgoing QueryRangeOut(std::string_view path, const QueryRangeParams& p) {
  Client::Outgoing o;
  o.path = path;
  o.Q("start", p.start);
  o.Q("end", p.end);
  o.Q("since", p.since);
  o.Q("query", p.query);
  o.Q("base_query", p.base_query);
  o.Q("step", p.step);
  o.Q("limit", p.limit);
  o.Q("direction", p.direction);
  o.H("X-Query-Tags", p.x_query_tags);
  o.H("X-Region", p.x_region);
  o.H("X-Logging-Internal-Multiregion", p.x_logging_internal_multiregion);
  return o;
}

template <typename P>
void LabelsQuery(Client::Outgoing& o, const P& p) {
  o.Q("start", p.start);
  o.Q("end", p.end);
  o.Q("since", p.since);
  o.Q("query", p.query);
  o.Q("base_query", p.base_query);
  o.H("X-Query-Tags", p.x_query_tags);
  o.H("X-Region", p.x_region);
  o.H("X-Logging-Internal-Multiregion", p.x_logging_internal_multiregion);
}

Client::Outgoing LabelsOut(std::string_view path, const LabelsParams& p) {
  Client::Outgoing o;
  o.path = path;
  LabelsQuery(o, p);
  return o;
}

Client::Outgoing LabelValuesOut(std::string_view prefix, const LabelValuesParams& p) {
  Client::Outgoing o;
  o.path = std::string(prefix) + EscapePathSegment(p.name) + "/values";
  LabelsQuery(o, p);
  return o;
}

Client::Outgoing SeriesOut(std::string_view path, const SeriesParams& p) {
  Client::Outgoing o;
  o.path = path;
  o.Q("start", p.start);
  o.Q("end", p.end);
  o.Q("since", p.since);
  o.Q("match[]", p.match);
  o.Q("base_query", p.base_query);
  o.H("X-Region", p.x_region);
  o.H("X-Logging-Internal-Multiregion", p.x_logging_internal_multiregion);
  return o;
}

Client::Outgoing StatsOut(std::string_view path, const StatsParams& p) {
  Client::Outgoing o;
  o.path = path;
  o.Q("start", p.start);
  o.Q("end", p.end);
  o.Q("query", p.query);
  o.Q("base_query", p.base_query);
  o.H("X-Region", p.x_region);
  o.H("X-Logging-Internal-Multiregion", p.x_logging_internal_multiregion);
  return o;
}

Client::Outgoing BucketsOut(std::string_view prefix, const BucketsParams& p) {
  Client::Outgoing o;
  o.path = std::string(prefix) + EscapePathSegment(p.workspace) + "/buckets";
  o.H("X-Region", p.x_region);
  o.H("X-Logging-Internal-Multiregion", p.x_logging_internal_multiregion);
  return o;
}

Client::Outgoing DetectedOut(std::string path, const DetectedFieldsParams& p) {
  Client::Outgoing o;
  o.path = std::move(path);
  o.Q("start", p.start);
  o.Q("end", p.end);
  o.Q("since", p.since);
  o.Q("query", p.query);
  o.Q("base_query", p.base_query);
  o.H("X-Region", p.x_region);
  return o;
}

template <typename P>
Client::Outgoing VolumeOut(std::string_view path, const P& p) {
  Client::Outgoing o;
  o.path = path;
  o.Q("start", p.start);
  o.Q("end", p.end);
  o.Q("since", p.since);
  o.Q("query", p.query);
  o.Q("base_query", p.base_query);
  if constexpr (requires { p.step; }) o.Q("step", p.step);
  o.Q("limit", p.limit);
  o.Q("targetLabels", p.target_labels);
  o.Q("aggregateBy", p.aggregate_by);
  o.H("X-Region", p.x_region);
  return o;
}

Client::Outgoing RegionOnly(std::string_view path, const OptString& region) {
  Client::Outgoing o;
  o.path = path;
  o.H("X-Region", region);
  return o;
}

}  // namespace

Result<BucketsHeaders> Client::Buckets(const CallContext& ctx, const BucketsParams& p) {
  return Call(ctx, kBuckets, BucketsOut("/loki/api/v1/workspaces/", p),
              &DecodeAnswer<lokiapi::Buckets, true, BucketsHeaders>);
}

Result<BucketsHeaders> Client::BucketsLocal(const CallContext& ctx, const BucketsLocalParams& p) {
  return Call(ctx, kBucketsLocal, BucketsOut("/loki/api/v1/local/workspaces/", p),
              &DecodeAnswer<lokiapi::Buckets, true, BucketsHeaders>);
}

Result<CreateXRQCommandOKHeaders> Client::CreateXRQCommand(const CallContext& ctx,
                                                           const CreateXRQCommandParams& p) {
  Outgoing o;
  o.path = "/loki/api/v1/create_xrq_command";
  o.Q("command_type", p.command_type.value);
  o.Q("query", p.query);
  o.Q("start", p.start);
  o.Q("end", p.end);
  o.Q("since", p.since);
  o.Q("step", p.step);
  o.Q("interval", p.interval);
  o.Q("resolution", p.resolution);
  o.Q("queryType", p.query_type);
  o.H("X-Region", p.x_region);
  return Call(ctx, kCreateXRQCommand, o,
              &DecodeAnswer<CreateXRQCommandOK, false, CreateXRQCommandOKHeaders>);
}

Result<CreateYTQueryOKHeaders> Client::CreateYTQuery(const CallContext& ctx,
                                                     const CreateYTQueryParams& p) {
  Outgoing o;
  o.path = "/loki/api/v1/create_yt_query";
  o.Q("query_engine", p.query_engine);
  o.Q("start", p.start);
  o.Q("end", p.end);
  o.Q("since", p.since);
  o.Q("query", p.query);
  o.Q("base_query", p.base_query);
  o.Q("step", p.step);
  o.Q("limit", p.limit);
  o.Q("direction", p.direction);
  o.Q("interval", p.interval);
  o.Q("queryType", p.query_type);
  o.Q("resolution", p.resolution);
  o.H("X-Query-Tags", p.x_query_tags);
  o.H("X-Region", p.x_region);
  return Call(ctx, kCreateYTQuery, o,
              &DecodeAnswer<CreateYTQueryOK, false, CreateYTQueryOKHeaders>);
}

Result<DetectedFieldValuesResponseHeaders> Client::DetectedFieldValues(
    const CallContext& ctx, const DetectedFieldValuesParams& p) {
  DetectedFieldsParams q{p.start, p.end, p.since, p.query, p.base_query, p.x_region};
  return Call(
      ctx, kDetectedFieldValues,
      DetectedOut("/loki/api/v1/detected_field/" + EscapePathSegment(p.name) + "/values", q),
      &DecodeAnswer<DetectedFieldValuesResponse, true, DetectedFieldValuesResponseHeaders>);
}

Result<DetectedFieldsResponseHeaders> Client::DetectedFields(const CallContext& ctx,
                                                             const DetectedFieldsParams& p) {
  return Call(ctx, kDetectedFields, DetectedOut("/loki/api/v1/detected_fields", p),
              &DecodeAnswer<DetectedFieldsResponse, true, DetectedFieldsResponseHeaders>);
}

Result<DetectedLabelsResponseHeaders> Client::DetectedLabels(const CallContext& ctx,
                                                             const DetectedLabelsParams& p) {
  return Call(ctx, kDetectedLabels, DetectedOut("/loki/api/v1/detected_labels", p),
              &DecodeAnswer<DetectedLabelsResponse, false, DetectedLabelsResponseHeaders>);
}

Result<DrilldownLimitsResponseHeaders> Client::DrilldownLimits(const CallContext& ctx,
                                                               const DrilldownLimitsParams& p) {
  return Call(ctx, kDrilldownLimits, RegionOnly("/loki/api/v1/drilldown-limits", p.x_region),
              &DecodeAnswer<DrilldownLimitsResponse, false, DrilldownLimitsResponseHeaders>);
}

Result<QueryResponseHeaders> Client::IndexVolume(const CallContext& ctx,
                                                 const IndexVolumeParams& p) {
  return Call(ctx, kIndexVolume, VolumeOut("/loki/api/v1/index/volume", p),
              &DecodeAnswer<QueryResponse, true, QueryResponseHeaders>);
}

Result<QueryResponseHeaders> Client::IndexVolumeRange(const CallContext& ctx,
                                                      const IndexVolumeRangeParams& p) {
  return Call(ctx, kIndexVolumeRange, VolumeOut("/loki/api/v1/index/volume_range", p),
              &DecodeAnswer<QueryResponse, true, QueryResponseHeaders>);
}

Result<ValuesHeaders> Client::LabelValues(const CallContext& ctx, const LabelValuesParams& p) {
  return Call(ctx, kLabelValues, LabelValuesOut("/loki/api/v1/label/", p),
              &DecodeAnswer<lokiapi::Values, true, ValuesHeaders>);
}

Result<ValuesHeaders> Client::LabelValuesLocal(const CallContext& ctx,
                                               const LabelValuesLocalParams& p) {
  return Call(ctx, kLabelValuesLocal, LabelValuesOut("/loki/api/v1/local/label/", p),
              &DecodeAnswer<lokiapi::Values, true, ValuesHeaders>);
}

Result<LabelsHeaders> Client::Labels(const CallContext& ctx, const LabelsParams& p) {
  return Call(ctx, kLabels, LabelsOut("/loki/api/v1/labels", p),
              &DecodeAnswer<lokiapi::Labels, true, LabelsHeaders>);
}

Result<LabelsHeaders> Client::LabelsLocal(const CallContext& ctx, const LabelsLocalParams& p) {
  return Call(ctx, kLabelsLocal, LabelsOut("/loki/api/v1/local/labels", p),
              &DecodeAnswer<lokiapi::Labels, true, LabelsHeaders>);
}

Result<PatternsResponseHeaders> Client::Patterns(const CallContext& ctx, const PatternsParams& p) {
  Outgoing o;
  o.path = "/loki/api/v1/patterns";
  o.Q("start", p.start);
  o.Q("end", p.end);
  o.Q("since", p.since);
  o.Q("query", p.query);
  o.Q("base_query", p.base_query);
  o.Q("step", p.step);
  o.H("X-Region", p.x_region);
  return Call(ctx, kPatterns, o, &DecodeAnswer<PatternsResponse, false, PatternsResponseHeaders>);
}

Result<QueryResponseHeaders> Client::Query(const CallContext& ctx, const QueryParams& p) {
  return Call(ctx, kQuery, QueryOut("/loki/api/v1/query", p),
              &DecodeAnswer<QueryResponse, true, QueryResponseHeaders>);
}

Result<QueryResponseHeaders> Client::QueryLocal(const CallContext& ctx, const QueryLocalParams& p) {
  return Call(ctx, kQueryLocal, QueryOut("/loki/api/v1/local/query", p),
              &DecodeAnswer<QueryResponse, true, QueryResponseHeaders>);
}

Result<QueryResponseHeaders> Client::QueryRange(const CallContext& ctx, const QueryRangeParams& p) {
  return Call(ctx, kQueryRange, QueryRangeOut("/loki/api/v1/query_range", p),
              &DecodeAnswer<QueryResponse, true, QueryResponseHeaders>);
}

Result<QueryResponseHeaders> Client::QueryRangeLocal(const CallContext& ctx,
                                                     const QueryRangeLocalParams& p) {
  return Call(ctx, kQueryRangeLocal, QueryRangeOut("/loki/api/v1/local/query_range", p),
              &DecodeAnswer<QueryResponse, true, QueryResponseHeaders>);
}

Result<MapsHeaders> Client::Series(const CallContext& ctx, const SeriesParams& p) {
  return Call(ctx, kSeries, SeriesOut("/loki/api/v1/series", p),
              &DecodeAnswer<Maps, true, MapsHeaders>);
}

Result<MapsHeaders> Client::SeriesLocal(const CallContext& ctx, const SeriesLocalParams& p) {
  return Call(ctx, kSeriesLocal, SeriesOut("/loki/api/v1/local/series", p),
              &DecodeAnswer<Maps, true, MapsHeaders>);
}

Result<IndexStatsHeaders> Client::Stats(const CallContext& ctx, const StatsParams& p) {
  return Call(ctx, kStats, StatsOut("/loki/api/v1/index/stats", p),
              &DecodeAnswer<IndexStats, false, IndexStatsHeaders>);
}

Result<IndexStatsHeaders> Client::StatsLocal(const CallContext& ctx, const StatsLocalParams& p) {
  return Call(ctx, kStatsLocal, StatsOut("/loki/api/v1/local/index/stats", p),
              &DecodeAnswer<IndexStats, false, IndexStatsHeaders>);
}

Result<WorkspacesHeaders> Client::Workspaces(const CallContext& ctx, const WorkspacesParams& p) {
  return Call(ctx, kWorkspaces, RegionOnly("/loki/api/v1/workspaces", p.x_region),
              &DecodeAnswer<lokiapi::Workspaces, true, WorkspacesHeaders>);
}

}  // namespace o11y::lokiapi
