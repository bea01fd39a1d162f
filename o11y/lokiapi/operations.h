// The operations of the log query API as one table: for each operation, keyed by the record
// of its parameters, its telemetry names and route, how its answer is read, and its
// parameters in the order they are sent. Client::Call runs any row:
//
//   Result<Answer<QueryResponse>> page = client->Call(ctx, QueryRangeParams{.start = "1"});
//
// Encode turns a row and a parameter record into what the call sends; DecodeAnswer reads
// what comes back.
#ifndef QUORIX_O11Y_LOKIAPI_OPERATIONS_H_
#define QUORIX_O11Y_LOKIAPI_OPERATIONS_H_

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/result.h"
#include "o11y/lokiapi/codec.h"
#include "o11y/lokiapi/errors.h"
#include "o11y/lokiapi/params.h"
#include "o11y/lokiapi/schemas.h"
#include "o11y/lokiapi/url.h"
#include "vosdk/http/transport.h"

namespace o11y::lokiapi {

namespace http = vosdk::http;

/// What names an operation in telemetry, and where it goes.
struct Operation {
  std::string_view id;
  std::string_view name;
  std::string_view route;
  bool has_query = true;
};

/// What one call of an operation sends.
struct Outgoing {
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

namespace op {

// The response headers a record reads: the trace IDs, and with `query_ids` the query-ID
// lists (the first value split at every ",", blanks kept).
template <typename H>
void ReadHeaders(const http::Response& resp, H& out, bool query_ids = false) {
  auto single = [&](std::string_view name, OptString& field) {
    std::vector<std::string> values = http::HeaderValues(resp.headers, name);
    if (!values.empty()) field.SetTo(values.front());
  };
  auto list = [&](std::string_view name, List<std::string>& field) {
    std::vector<std::string> values = http::HeaderValues(resp.headers, name);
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
    if (query_ids) {
      list("X-Ch-Query-Id-Cold", out.x_ch_query_id_cold);
      list("X-Ch-Query-Id-Hot", out.x_ch_query_id_hot);
    }
  }
  single("X-Trace-Id", out.x_trace_id);
}

// The media type of a response, which must be JSON.
Result<std::string> JsonMediaType(const http::Response& resp);

// Reads `body` whole as `T`, refusing anything but white space after the value.
template <typename T>
Status DecodeBody(const std::string& media, const std::string& body, T& out) {
  Reader r(body);
  Status s = out.Decode(r);
  if (s && !r.OnlySpaceLeft()) s = quorix::Fail(Error("unexpected trailing data"));
  if (!s) return quorix::Fail(NewDecodeBodyError(media, body, s.error()));
  return quorix::Ok();
}

// The error of an answer other than 200: the API's error body, or why it could not be read.
Error DefaultAnswer(const http::Response& resp);

// Reads a 200 answer whose body is `Body`, validating the body or not, with the query IDs
// among its headers or not; any other answer is DefaultAnswer's error.
template <typename Body, bool kValidate, bool kQueryIds>
Result<Answer<Body>> DecodeAnswer(const http::Response& resp) {
  if (resp.status != 200) return quorix::Fail(DefaultAnswer(resp));
  Result<std::string> media = JsonMediaType(resp);
  if (!media) return quorix::Fail(media.error());
  Answer<Body> out;
  if (Status s = DecodeBody(*media, resp.body, out.response); !s) return quorix::Fail(s.error());
  if constexpr (kValidate) {
    if (Status s = out.response.Validate(); !s) {
      return quorix::Fail(Error::Wrap("validate", s.error()));
    }
  }
  ReadHeaders(resp, out, kQueryIds);
  return out;
}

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
inline constexpr auto kStart = Query("start", &P::start);
template <typename P>
inline constexpr auto kEnd = Query("end", &P::end);
template <typename P>
inline constexpr auto kSince = Query("since", &P::since);
template <typename P>
inline constexpr auto kQueryText = Query("query", &P::query);
template <typename P>
inline constexpr auto kBaseQuery = Query("base_query", &P::base_query);
template <typename P>
inline constexpr auto kStep = Query("step", &P::step);
template <typename P>
inline constexpr auto kLimit = Query("limit", &P::limit);
template <typename P>
inline constexpr auto kDirection = Query("direction", &P::direction);
template <typename P>
inline constexpr auto kInterval = Query("interval", &P::interval);
template <typename P>
inline constexpr auto kResolution = Query("resolution", &P::resolution);
template <typename P>
inline constexpr auto kQueryType = Query("queryType", &P::query_type);
template <typename P>
inline constexpr auto kQueryTags = Header("X-Query-Tags", &P::x_query_tags);
template <typename P>
inline constexpr auto kRegion = Header("X-Region", &P::x_region);
template <typename P>
inline constexpr auto kMultiregion = Header("X-Logging-Internal-Multiregion",
                                            &P::x_logging_internal_multiregion);

// The time window and the selection, in the order most operations send them.
template <typename P>
inline constexpr auto kWindow =
    std::tuple{kStart<P>, kEnd<P>, kSince<P>, kQueryText<P>, kBaseQuery<P>};

// An operation: its telemetry names and route (the route is also the path, each
// {placeholder} filled from its path parameter), how its answer is read, and its
// parameters in the order they are sent.
template <typename Body, typename Params>
struct Spec {
  using Answer = lokiapi::Answer<Body>;
  Operation op;
  Result<Answer> (*decode)(const http::Response&);
  Params params;
};

// The row of an operation whose answer is `Body`: validated or not, and with the query IDs
// of the storage tiers among its headers or not.
template <typename Body, bool kValidate, bool kQueryIds, typename Params>
constexpr Spec<Body, Params> Row(Operation op, Params params) {
  return {op, &DecodeAnswer<Body, kValidate, kQueryIds>, params};
}

template <typename Par, typename T>
inline void Put(Outgoing& o, const Par& p, const T& value) {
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
Outgoing Encode(const Sp& spec, const R& record) {
  Outgoing o;
  o.path = spec.op.route;
  std::apply([&](const auto&... p) { (Put(o, p, record.*(p.member)), ...); }, spec.params);
  return o;
}

template <typename P>
inline constexpr auto kQueryParams =
    std::tuple{kQueryText<P>, kBaseQuery<P>, kLimit<P>,  Query("time", &P::time),
               kDirection<P>, kQueryTags<P>, kRegion<P>, kMultiregion<P>};
template <typename P>
inline constexpr auto kQueryRangeParams = std::tuple_cat(kWindow<P>,
                                                         std::tuple{kStep<P>, kLimit<P>,
                                                                    kDirection<P>, kQueryTags<P>,
                                                                    kRegion<P>, kMultiregion<P>});
template <typename P>
inline constexpr auto kLabelsParams =
    std::tuple_cat(kWindow<P>, std::tuple{kQueryTags<P>, kRegion<P>, kMultiregion<P>});
template <typename P>
inline constexpr auto kLabelValuesParams = std::tuple_cat(std::tuple{Path("name", &P::name)},
                                                          kLabelsParams<P>);
template <typename P>
inline constexpr auto kSeriesParams =
    std::tuple{kStart<P>,     kEnd<P>,    kSince<P>,      Query("match[]", &P::match),
               kBaseQuery<P>, kRegion<P>, kMultiregion<P>};
template <typename P>
inline constexpr auto kStatsParams =
    std::tuple{kStart<P>, kEnd<P>, kQueryText<P>, kBaseQuery<P>, kRegion<P>, kMultiregion<P>};
template <typename P>
inline constexpr auto kBucketsParams =
    std::tuple{Path("workspace", &P::workspace), kRegion<P>, kMultiregion<P>};
template <typename P>
inline constexpr auto kDetectedParams = std::tuple_cat(kWindow<P>, std::tuple{kRegion<P>});
template <typename P>
inline constexpr auto kVolumeParams =
    std::tuple_cat(kWindow<P>, std::tuple{kLimit<P>, Query("targetLabels", &P::target_labels),
                                          Query("aggregateBy", &P::aggregate_by), kRegion<P>});
template <typename P>
inline constexpr auto kVolumeRangeParams = std::tuple_cat(
    kWindow<P>, std::tuple{kStep<P>, kLimit<P>, Query("targetLabels", &P::target_labels),
                           Query("aggregateBy", &P::aggregate_by), kRegion<P>});
template <typename P>
inline constexpr auto kRegionOnly = std::tuple{kRegion<P>};

}  // namespace op

/// The row of the operation whose parameter record is `P`; no operation has any other.
template <typename P>
inline constexpr bool kOperation = false;

/// The result of the operation whose parameter record is `P`.
template <typename P>
using AnswerOf = typename std::remove_cvref_t<decltype(kOperation<P>)>::Answer;

template <>
inline constexpr auto kOperation<BucketsParams> = op::Row<lokiapi::Buckets, true, false>(
    {"buckets", "Buckets", "/loki/api/v1/workspaces/{workspace}/buckets", false},
    op::kBucketsParams<BucketsParams>);

template <>
inline constexpr auto kOperation<BucketsLocalParams> = op::Row<lokiapi::Buckets, true, false>(
    {"bucketsLocal", "BucketsLocal", "/loki/api/v1/local/workspaces/{workspace}/buckets", false},
    op::kBucketsParams<BucketsLocalParams>);

template <>
inline constexpr auto kOperation<CreateXRQCommandParams> =
    op::Row<CreateXRQCommandOK, false, false>(
        {"createXRQCommand", "CreateXRQCommand", "/loki/api/v1/create_xrq_command"},
        std::tuple{op::Query("command_type", &CreateXRQCommandParams::command_type),
                   op::kQueryText<CreateXRQCommandParams>, op::kStart<CreateXRQCommandParams>,
                   op::kEnd<CreateXRQCommandParams>, op::kSince<CreateXRQCommandParams>,
                   op::kStep<CreateXRQCommandParams>, op::kRegion<CreateXRQCommandParams>,
                   op::kInterval<CreateXRQCommandParams>, op::kResolution<CreateXRQCommandParams>,
                   op::kQueryType<CreateXRQCommandParams>});

template <>
inline constexpr auto kOperation<CreateYTQueryParams> = op::Row<CreateYTQueryOK, false, false>(
    {"createYTQuery", "CreateYTQuery", "/loki/api/v1/create_yt_query"},
    std::tuple_cat(std::tuple{op::Query("query_engine", &CreateYTQueryParams::query_engine)},
                   op::kWindow<CreateYTQueryParams>,
                   std::tuple{
                       op::kStep<CreateYTQueryParams>, op::kLimit<CreateYTQueryParams>,
                       op::kDirection<CreateYTQueryParams>, op::kQueryTags<CreateYTQueryParams>,
                       op::kRegion<CreateYTQueryParams>, op::kInterval<CreateYTQueryParams>,
                       op::kQueryType<CreateYTQueryParams>, op::kResolution<CreateYTQueryParams>}));

template <>
inline constexpr auto kOperation<DetectedFieldValuesParams> =
    op::Row<DetectedFieldValuesResponse, true, false>(
        {"detectedFieldValues", "DetectedFieldValues", "/loki/api/v1/detected_field/{name}/values"},
        std::tuple_cat(std::tuple{op::Path("name", &DetectedFieldValuesParams::name)},
                       op::kDetectedParams<DetectedFieldValuesParams>));

template <>
inline constexpr auto kOperation<DetectedFieldsParams> =
    op::Row<DetectedFieldsResponse, true, false>({"detectedFields", "DetectedFields",
                                                  "/loki/api/v1/detected_fields"},
                                                 op::kDetectedParams<DetectedFieldsParams>);

template <>
inline constexpr auto kOperation<DetectedLabelsParams> =
    op::Row<DetectedLabelsResponse, false, false>({"detectedLabels", "DetectedLabels",
                                                   "/loki/api/v1/detected_labels"},
                                                  op::kDetectedParams<DetectedLabelsParams>);

template <>
inline constexpr auto kOperation<DrilldownLimitsParams> =
    op::Row<DrilldownLimitsResponse, false, false>({"drilldownLimits", "DrilldownLimits",
                                                    "/loki/api/v1/drilldown-limits", false},
                                                   op::kRegionOnly<DrilldownLimitsParams>);

template <>
inline constexpr auto kOperation<IndexVolumeParams> =
    op::Row<QueryResponse, true, true>({"indexVolume", "IndexVolume", "/loki/api/v1/index/volume"},
                                       op::kVolumeParams<IndexVolumeParams>);

template <>
inline constexpr auto kOperation<IndexVolumeRangeParams> = op::Row<QueryResponse, true, true>(
    {"indexVolumeRange", "IndexVolumeRange", "/loki/api/v1/index/volume_range"},
    op::kVolumeRangeParams<IndexVolumeRangeParams>);

template <>
inline constexpr auto kOperation<LabelValuesParams> = op::Row<lokiapi::Values, true, true>(
    {"labelValues", "LabelValues", "/loki/api/v1/label/{name}/values"},
    op::kLabelValuesParams<LabelValuesParams>);

template <>
inline constexpr auto kOperation<LabelValuesLocalParams> = op::Row<lokiapi::Values, true, true>(
    {"labelValuesLocal", "LabelValuesLocal", "/loki/api/v1/local/label/{name}/values"},
    op::kLabelValuesParams<LabelValuesLocalParams>);

template <>
inline constexpr auto kOperation<LabelsParams> = op::Row<lokiapi::Labels, true, true>(
    {"labels", "Labels", "/loki/api/v1/labels"}, op::kLabelsParams<LabelsParams>);

template <>
inline constexpr auto kOperation<LabelsLocalParams> = op::Row<lokiapi::Labels, true, true>(
    {"labelsLocal", "LabelsLocal", "/loki/api/v1/local/labels"},
    op::kLabelsParams<LabelsLocalParams>);

template <>
inline constexpr auto kOperation<PatternsParams> = op::Row<PatternsResponse, false, false>(
    {"patterns", "Patterns", "/loki/api/v1/patterns"},
    std::tuple_cat(op::kWindow<PatternsParams>,
                   std::tuple{op::kStep<PatternsParams>, op::kRegion<PatternsParams>}));

template <>
inline constexpr auto kOperation<QueryParams> = op::Row<QueryResponse, true, true>(
    {"query", "Query", "/loki/api/v1/query"}, op::kQueryParams<QueryParams>);

template <>
inline constexpr auto kOperation<QueryLocalParams> = op::Row<QueryResponse, true, true>(
    {"queryLocal", "QueryLocal", "/loki/api/v1/local/query"}, op::kQueryParams<QueryLocalParams>);

template <>
inline constexpr auto kOperation<QueryRangeParams> =
    op::Row<QueryResponse, true, true>({"queryRange", "QueryRange", "/loki/api/v1/query_range"},
                                       op::kQueryRangeParams<QueryRangeParams>);

template <>
inline constexpr auto kOperation<QueryRangeLocalParams> = op::Row<QueryResponse, true, true>(
    {"queryRangeLocal", "QueryRangeLocal", "/loki/api/v1/local/query_range"},
    op::kQueryRangeParams<QueryRangeLocalParams>);

template <>
inline constexpr auto kOperation<SeriesParams> = op::Row<Maps, true, false>(
    {"series", "Series", "/loki/api/v1/series"}, op::kSeriesParams<SeriesParams>);

template <>
inline constexpr auto kOperation<SeriesLocalParams> =
    op::Row<Maps, true, false>({"seriesLocal", "SeriesLocal", "/loki/api/v1/local/series"},
                               op::kSeriesParams<SeriesLocalParams>);

template <>
inline constexpr auto kOperation<StatsParams> = op::Row<IndexStats, false, false>(
    {"stats", "Stats", "/loki/api/v1/index/stats"}, op::kStatsParams<StatsParams>);

template <>
inline constexpr auto kOperation<StatsLocalParams> = op::Row<IndexStats, false, false>(
    {"statsLocal", "StatsLocal", "/loki/api/v1/local/index/stats"},
    op::kStatsParams<StatsLocalParams>);

template <>
inline constexpr auto kOperation<WorkspacesParams> = op::Row<lokiapi::Workspaces, true, false>(
    {"workspaces", "Workspaces", "/loki/api/v1/workspaces", false},
    op::kRegionOnly<WorkspacesParams>);

}  // namespace o11y::lokiapi

#endif  // QUORIX_O11Y_LOKIAPI_OPERATIONS_H_
