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

// Where a parameter travels.
enum class In { kQuery, kHeader, kPath };

// One parameter of an operation: its name on the wire (for a path parameter, its
// placeholder in the route) and the member of the parameter record it is read from.
template <In W, typename P, typename T>
struct Param {
  static constexpr In kWhere = W;
  std::string_view name;
  T P::*member;
};

template <typename P, typename T>
constexpr Param<In::kQuery, P, T> Query(std::string_view name, T P::*member) {
  return {name, member};
}
template <typename P, typename T>
constexpr Param<In::kHeader, P, T> Header(std::string_view name, T P::*member) {
  return {name, member};
}
template <typename P, typename T>
constexpr Param<In::kPath, P, T> Path(std::string_view name, T P::*member) {
  return {name, member};
}

// The parameters that several operations share, by the record they are read from.
template <typename P>
constexpr auto kStart = Query("start", &P::start);
template <typename P>
constexpr auto kEnd = Query("end", &P::end);
template <typename P>
constexpr auto kSince = Query("since", &P::since);
template <typename P>
constexpr auto kQueryText = Query("query", &P::query);
template <typename P>
constexpr auto kBaseQuery = Query("base_query", &P::base_query);
template <typename P>
constexpr auto kStep = Query("step", &P::step);
template <typename P>
constexpr auto kLimit = Query("limit", &P::limit);
template <typename P>
constexpr auto kDirection = Query("direction", &P::direction);
template <typename P>
constexpr auto kInterval = Query("interval", &P::interval);
template <typename P>
constexpr auto kResolution = Query("resolution", &P::resolution);
template <typename P>
constexpr auto kQueryType = Query("queryType", &P::query_type);
template <typename P>
constexpr auto kQueryTags = Header("X-Query-Tags", &P::x_query_tags);
template <typename P>
constexpr auto kRegion = Header("X-Region", &P::x_region);
template <typename P>
constexpr auto kMultiregion = Header("X-Logging-Internal-Multiregion",
                                     &P::x_logging_internal_multiregion);

// The time window and the selection, in the order most operations send them.
template <typename P>
constexpr auto kWindow = std::tuple{kStart<P>, kEnd<P>, kSince<P>, kQueryText<P>, kBaseQuery<P>};

// An operation: its telemetry names and route (the route is also the path, each
// {placeholder} filled from its path parameter), how its answer is read, and its
// parameters in the order they are sent.
template <typename H, typename Params>
struct Spec {
  Client::Operation op;
  Result<H> (*decode)(const http::Response&);
  Params params;
};

template <typename H, typename Params>
constexpr Spec<H, Params> MakeSpec(Client::Operation op, Result<H> (*decode)(const http::Response&),
                                   Params params) {
  return {op, decode, params};
}

template <typename Par, typename T>
void Put(Client::Outgoing& o, const Par& p, const T& value) {
  if constexpr (Par::kWhere == In::kHeader) {
    o.H(p.name, value);
  } else if constexpr (Par::kWhere == In::kPath) {
    const std::string placeholder = fmt::format("{{{}}}", p.name);
    const size_t at = o.path.find(placeholder);
    if (at != std::string::npos) o.path.replace(at, placeholder.size(), EscapePathSegment(value));
  } else if constexpr (std::is_same_v<T, CreateXRQCommandCommandType>) {
    o.Q(p.name, value.value);
  } else {
    o.Q(p.name, value);
  }
}

// The URL path, query and headers of one call of `spec` with the parameters `record`.
template <typename Sp, typename R>
Client::Outgoing Encode(const Sp& spec, const R& record) {
  Client::Outgoing o;
  o.path = spec.op.route;
  std::apply([&](const auto&... p) { (Put(o, p, record.*(p.member)), ...); }, spec.params);
  return o;
}

using Op = Client::Operation;

template <typename P>
constexpr auto kQueryParams =
    std::tuple{kQueryText<P>, kBaseQuery<P>, kLimit<P>,  Query("time", &P::time),
               kDirection<P>, kQueryTags<P>, kRegion<P>, kMultiregion<P>};
template <typename P>
constexpr auto kQueryRangeParams = std::tuple_cat(kWindow<P>,
                                                  std::tuple{kStep<P>, kLimit<P>, kDirection<P>,
                                                             kQueryTags<P>, kRegion<P>,
                                                             kMultiregion<P>});
template <typename P>
constexpr auto kLabelsParams = std::tuple_cat(kWindow<P>, std::tuple{kQueryTags<P>, kRegion<P>,
                                                                     kMultiregion<P>});
template <typename P>
constexpr auto kLabelValuesParams = std::tuple_cat(std::tuple{Path("name", &P::name)},
                                                   kLabelsParams<P>);
template <typename P>
constexpr auto kSeriesParams =
    std::tuple{kStart<P>,     kEnd<P>,    kSince<P>,      Query("match[]", &P::match),
               kBaseQuery<P>, kRegion<P>, kMultiregion<P>};
template <typename P>
constexpr auto kStatsParams =
    std::tuple{kStart<P>, kEnd<P>, kQueryText<P>, kBaseQuery<P>, kRegion<P>, kMultiregion<P>};
template <typename P>
constexpr auto kBucketsParams =
    std::tuple{Path("workspace", &P::workspace), kRegion<P>, kMultiregion<P>};
template <typename P>
constexpr auto kDetectedParams = std::tuple_cat(kWindow<P>, std::tuple{kRegion<P>});
template <typename P>
constexpr auto kVolumeParams =
    std::tuple_cat(kWindow<P>, std::tuple{kLimit<P>, Query("targetLabels", &P::target_labels),
                                          Query("aggregateBy", &P::aggregate_by), kRegion<P>});
template <typename P>
constexpr auto kVolumeRangeParams = std::tuple_cat(
    kWindow<P>, std::tuple{kStep<P>, kLimit<P>, Query("targetLabels", &P::target_labels),
                           Query("aggregateBy", &P::aggregate_by), kRegion<P>});
template <typename P>
constexpr auto kRegionOnly = std::tuple{kRegion<P>};

using CreateXRQ = CreateXRQCommandParams;
using CreateYT = CreateYTQueryParams;

constexpr auto kBuckets =
    MakeSpec(Op{"buckets", "Buckets", "/loki/api/v1/workspaces/{workspace}/buckets", false},
             &DecodeAnswer<lokiapi::Buckets, true, BucketsHeaders>, kBucketsParams<BucketsParams>);
constexpr auto kBucketsLocal = MakeSpec(
    Op{"bucketsLocal", "BucketsLocal", "/loki/api/v1/local/workspaces/{workspace}/buckets", false},
    &DecodeAnswer<lokiapi::Buckets, true, BucketsHeaders>, kBucketsParams<BucketsLocalParams>);
constexpr auto kCreateXRQCommand =
    MakeSpec(Op{"createXRQCommand", "CreateXRQCommand", "/loki/api/v1/create_xrq_command"},
             &DecodeAnswer<CreateXRQCommandOK, false, CreateXRQCommandOKHeaders>,
             std::tuple{Query("command_type", &CreateXRQ::command_type), kQueryText<CreateXRQ>,
                        kStart<CreateXRQ>, kEnd<CreateXRQ>, kSince<CreateXRQ>, kStep<CreateXRQ>,
                        kRegion<CreateXRQ>, kInterval<CreateXRQ>, kResolution<CreateXRQ>,
                        kQueryType<CreateXRQ>});
constexpr auto kCreateYTQuery = MakeSpec(
    Op{"createYTQuery", "CreateYTQuery", "/loki/api/v1/create_yt_query"},
    &DecodeAnswer<CreateYTQueryOK, false, CreateYTQueryOKHeaders>,
    std::tuple_cat(std::tuple{Query("query_engine", &CreateYT::query_engine)}, kWindow<CreateYT>,
                   std::tuple{kStep<CreateYT>, kLimit<CreateYT>, kDirection<CreateYT>,
                              kQueryTags<CreateYT>, kRegion<CreateYT>, kInterval<CreateYT>,
                              kQueryType<CreateYT>, kResolution<CreateYT>}));
constexpr auto kDetectedFieldValues = MakeSpec(
    Op{"detectedFieldValues", "DetectedFieldValues", "/loki/api/v1/detected_field/{name}/values"},
    &DecodeAnswer<DetectedFieldValuesResponse, true, DetectedFieldValuesResponseHeaders>,
    std::tuple_cat(std::tuple{Path("name", &DetectedFieldValuesParams::name)},
                   kDetectedParams<DetectedFieldValuesParams>));
constexpr auto kDetectedFields =
    MakeSpec(Op{"detectedFields", "DetectedFields", "/loki/api/v1/detected_fields"},
             &DecodeAnswer<DetectedFieldsResponse, true, DetectedFieldsResponseHeaders>,
             kDetectedParams<DetectedFieldsParams>);
constexpr auto kDetectedLabels =
    MakeSpec(Op{"detectedLabels", "DetectedLabels", "/loki/api/v1/detected_labels"},
             &DecodeAnswer<DetectedLabelsResponse, false, DetectedLabelsResponseHeaders>,
             kDetectedParams<DetectedLabelsParams>);
constexpr auto kDrilldownLimits =
    MakeSpec(Op{"drilldownLimits", "DrilldownLimits", "/loki/api/v1/drilldown-limits", false},
             &DecodeAnswer<DrilldownLimitsResponse, false, DrilldownLimitsResponseHeaders>,
             kRegionOnly<DrilldownLimitsParams>);
constexpr auto kIndexVolume = MakeSpec(
    Op{"indexVolume", "IndexVolume", "/loki/api/v1/index/volume"},
    &DecodeAnswer<QueryResponse, true, QueryResponseHeaders>, kVolumeParams<IndexVolumeParams>);
constexpr auto kIndexVolumeRange =
    MakeSpec(Op{"indexVolumeRange", "IndexVolumeRange", "/loki/api/v1/index/volume_range"},
             &DecodeAnswer<QueryResponse, true, QueryResponseHeaders>,
             kVolumeRangeParams<IndexVolumeRangeParams>);
constexpr auto kLabelValues = MakeSpec(
    Op{"labelValues", "LabelValues", "/loki/api/v1/label/{name}/values"},
    &DecodeAnswer<lokiapi::Values, true, ValuesHeaders>, kLabelValuesParams<LabelValuesParams>);
constexpr auto kLabelValuesLocal =
    MakeSpec(Op{"labelValuesLocal", "LabelValuesLocal", "/loki/api/v1/local/label/{name}/values"},
             &DecodeAnswer<lokiapi::Values, true, ValuesHeaders>,
             kLabelValuesParams<LabelValuesLocalParams>);
constexpr auto kLabels =
    MakeSpec(Op{"labels", "Labels", "/loki/api/v1/labels"},
             &DecodeAnswer<lokiapi::Labels, true, LabelsHeaders>, kLabelsParams<LabelsParams>);
constexpr auto kLabelsLocal =
    MakeSpec(Op{"labelsLocal", "LabelsLocal", "/loki/api/v1/local/labels"},
             &DecodeAnswer<lokiapi::Labels, true, LabelsHeaders>, kLabelsParams<LabelsLocalParams>);
constexpr auto kPatterns =
    MakeSpec(Op{"patterns", "Patterns", "/loki/api/v1/patterns"},
             &DecodeAnswer<PatternsResponse, false, PatternsResponseHeaders>,
             std::tuple_cat(kWindow<PatternsParams>,
                            std::tuple{kStep<PatternsParams>, kRegion<PatternsParams>}));
constexpr auto kQuery =
    MakeSpec(Op{"query", "Query", "/loki/api/v1/query"},
             &DecodeAnswer<QueryResponse, true, QueryResponseHeaders>, kQueryParams<QueryParams>);
constexpr auto kQueryLocal = MakeSpec(Op{"queryLocal", "QueryLocal", "/loki/api/v1/local/query"},
                                      &DecodeAnswer<QueryResponse, true, QueryResponseHeaders>,
                                      kQueryParams<QueryLocalParams>);
constexpr auto kQueryRange = MakeSpec(Op{"queryRange", "QueryRange", "/loki/api/v1/query_range"},
                                      &DecodeAnswer<QueryResponse, true, QueryResponseHeaders>,
                                      kQueryRangeParams<QueryRangeParams>);
constexpr auto kQueryRangeLocal =
    MakeSpec(Op{"queryRangeLocal", "QueryRangeLocal", "/loki/api/v1/local/query_range"},
             &DecodeAnswer<QueryResponse, true, QueryResponseHeaders>,
             kQueryRangeParams<QueryRangeLocalParams>);
constexpr auto kSeries =
    MakeSpec(Op{"series", "Series", "/loki/api/v1/series"}, &DecodeAnswer<Maps, true, MapsHeaders>,
             kSeriesParams<SeriesParams>);
constexpr auto kSeriesLocal =
    MakeSpec(Op{"seriesLocal", "SeriesLocal", "/loki/api/v1/local/series"},
             &DecodeAnswer<Maps, true, MapsHeaders>, kSeriesParams<SeriesLocalParams>);
constexpr auto kStats =
    MakeSpec(Op{"stats", "Stats", "/loki/api/v1/index/stats"},
             &DecodeAnswer<IndexStats, false, IndexStatsHeaders>, kStatsParams<StatsParams>);
constexpr auto kStatsLocal =
    MakeSpec(Op{"statsLocal", "StatsLocal", "/loki/api/v1/local/index/stats"},
             &DecodeAnswer<IndexStats, false, IndexStatsHeaders>, kStatsParams<StatsLocalParams>);
constexpr auto kWorkspaces = MakeSpec(
    Op{"workspaces", "Workspaces", "/loki/api/v1/workspaces", false},
    &DecodeAnswer<lokiapi::Workspaces, true, WorkspacesHeaders>, kRegionOnly<WorkspacesParams>);

}  // namespace

template <typename Sp, typename P>
auto Client::Run(const CallContext& ctx, const Sp& spec, const P& p) {
  return Call(ctx, spec.op, Encode(spec, p), spec.decode);
}

Result<BucketsHeaders> Client::Buckets(const CallContext& ctx, const BucketsParams& p) {
  return Run(ctx, kBuckets, p);
}
Result<BucketsHeaders> Client::BucketsLocal(const CallContext& ctx, const BucketsLocalParams& p) {
  return Run(ctx, kBucketsLocal, p);
}
Result<CreateXRQCommandOKHeaders> Client::CreateXRQCommand(const CallContext& ctx,
                                                           const CreateXRQCommandParams& p) {
  return Run(ctx, kCreateXRQCommand, p);
}
Result<CreateYTQueryOKHeaders> Client::CreateYTQuery(const CallContext& ctx,
                                                     const CreateYTQueryParams& p) {
  return Run(ctx, kCreateYTQuery, p);
}
Result<DetectedFieldValuesResponseHeaders> Client::DetectedFieldValues(
    const CallContext& ctx, const DetectedFieldValuesParams& p) {
  return Run(ctx, kDetectedFieldValues, p);
}
Result<DetectedFieldsResponseHeaders> Client::DetectedFields(const CallContext& ctx,
                                                             const DetectedFieldsParams& p) {
  return Run(ctx, kDetectedFields, p);
}
Result<DetectedLabelsResponseHeaders> Client::DetectedLabels(const CallContext& ctx,
                                                             const DetectedLabelsParams& p) {
  return Run(ctx, kDetectedLabels, p);
}
Result<DrilldownLimitsResponseHeaders> Client::DrilldownLimits(const CallContext& ctx,
                                                               const DrilldownLimitsParams& p) {
  return Run(ctx, kDrilldownLimits, p);
}
Result<QueryResponseHeaders> Client::IndexVolume(const CallContext& ctx,
                                                 const IndexVolumeParams& p) {
  return Run(ctx, kIndexVolume, p);
}
Result<QueryResponseHeaders> Client::IndexVolumeRange(const CallContext& ctx,
                                                      const IndexVolumeRangeParams& p) {
  return Run(ctx, kIndexVolumeRange, p);
}
Result<ValuesHeaders> Client::LabelValues(const CallContext& ctx, const LabelValuesParams& p) {
  return Run(ctx, kLabelValues, p);
}
Result<ValuesHeaders> Client::LabelValuesLocal(const CallContext& ctx,
                                               const LabelValuesLocalParams& p) {
  return Run(ctx, kLabelValuesLocal, p);
}
Result<LabelsHeaders> Client::Labels(const CallContext& ctx, const LabelsParams& p) {
  return Run(ctx, kLabels, p);
}
Result<LabelsHeaders> Client::LabelsLocal(const CallContext& ctx, const LabelsLocalParams& p) {
  return Run(ctx, kLabelsLocal, p);
}
Result<PatternsResponseHeaders> Client::Patterns(const CallContext& ctx, const PatternsParams& p) {
  return Run(ctx, kPatterns, p);
}
Result<QueryResponseHeaders> Client::Query(const CallContext& ctx, const QueryParams& p) {
  return Run(ctx, kQuery, p);
}
Result<QueryResponseHeaders> Client::QueryLocal(const CallContext& ctx, const QueryLocalParams& p) {
  return Run(ctx, kQueryLocal, p);
}
Result<QueryResponseHeaders> Client::QueryRange(const CallContext& ctx, const QueryRangeParams& p) {
  return Run(ctx, kQueryRange, p);
}
Result<QueryResponseHeaders> Client::QueryRangeLocal(const CallContext& ctx,
                                                     const QueryRangeLocalParams& p) {
  return Run(ctx, kQueryRangeLocal, p);
}
Result<MapsHeaders> Client::Series(const CallContext& ctx, const SeriesParams& p) {
  return Run(ctx, kSeries, p);
}
Result<MapsHeaders> Client::SeriesLocal(const CallContext& ctx, const SeriesLocalParams& p) {
  return Run(ctx, kSeriesLocal, p);
}
Result<IndexStatsHeaders> Client::Stats(const CallContext& ctx, const StatsParams& p) {
  return Run(ctx, kStats, p);
}
Result<IndexStatsHeaders> Client::StatsLocal(const CallContext& ctx, const StatsLocalParams& p) {
  return Run(ctx, kStatsLocal, p);
}
Result<WorkspacesHeaders> Client::Workspaces(const CallContext& ctx, const WorkspacesParams& p) {
  return Run(ctx, kWorkspaces, p);
}

}  // namespace o11y::lokiapi
