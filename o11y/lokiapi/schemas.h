// The answer schemas of the log query API, with their JSON form both ways and their
// validation. Field order is the declaration order of the API description; records are
// plain values. Each record's Encode writes it from the record's description
// (schema_table.h); its Decode reads it with the record's own failure phrases.
#ifndef QUORIX_O11Y_LOKIAPI_SCHEMAS_H_
#define QUORIX_O11Y_LOKIAPI_SCHEMAS_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "o11y/lokiapi/codec.h"

namespace o11y::lokiapi {

// ---- Enumerations and parameter value types ----

/// The direction of a query: "backward", "forward", "BACKWARD" or "FORWARD" (case counts).
struct Direction {
  std::string value;
  static std::span<const std::string_view> AllValues();
  Result<std::string> MarshalText() const;
  static Result<Direction> UnmarshalText(std::string_view text);
  Status Validate() const;
  friend bool operator==(const Direction&, const Direction&) = default;
};
using OptDirection = Opt<Direction>;

/// A duration text matching "^[0-9smhdwy]+$".
struct PrometheusDuration {
  std::string value;
  Status Validate() const;
  friend bool operator==(const PrometheusDuration&, const PrometheusDuration&) = default;
};
using OptPrometheusDuration = Opt<PrometheusDuration>;

/// The command type of CreateXRQCommand: "query" or "export".
struct CreateXRQCommandCommandType {
  std::string value;
  static std::span<const std::string_view> AllValues();
  Result<std::string> MarshalText() const;
  static Result<CreateXRQCommandCommandType> UnmarshalText(std::string_view text);
  Status Validate() const;
};

/// The body of an answer other than 200: one JSON string.
struct ErrorBody {
  std::string value;
  void Encode(Writer& w) const { w.Str(value); }
  Status Decode(Reader& r);
};

// ---- Query results ----

/// A sample point: seconds since the epoch with a fraction, and the value as text.
struct FPoint {
  double t = 0;
  std::string v;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
  Status Validate() const;
};

/// A log entry: nanoseconds since the epoch (sent as a string of digits) and the line.
struct LogEntry {
  uint64_t t = 0;
  std::string v;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
};

struct StatsSummary {
  OptInt bytes_processed_per_second;
  OptFloat64 exec_time;
  OptInt lines_processed_per_second;
  OptFloat64 queue_time;
  OptInt total_bytes_processed;
  OptInt total_lines_processed;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
  Status Validate() const;
};
using OptStatsSummary = Opt<StatsSummary>;

struct Stats {
  OptStatsSummary summary;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
  Status Validate() const;
};
using OptStats = Opt<Stats>;

struct Stream {
  OptLabelSet stream;
  List<LogEntry> values;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
  Status Validate() const;
};

struct Sample {
  OptLabelSet metric;
  FPoint value;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
  Status Validate() const;
};

struct Series {
  OptLabelSet metric;
  List<FPoint> values;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
  Status Validate() const;
};

using Streams = List<Stream>;
using Vector = List<Sample>;
using Matrix = List<Series>;
using QueryResponseWarnings = List<std::string>;

struct StreamsResult {
  Streams result;
  OptStats stats;
  void Encode(Writer& w) const;
  void EncodeFields(Writer& w) const;
  Status Decode(Reader& r);
  Status Validate() const;
};

struct ScalarResult {
  FPoint result;
  OptStats stats;
  void Encode(Writer& w) const;
  void EncodeFields(Writer& w) const;
  Status Decode(Reader& r);
  Status Validate() const;
};

struct VectorResult {
  Vector result;
  OptStats stats;
  void Encode(Writer& w) const;
  void EncodeFields(Writer& w) const;
  Status Decode(Reader& r);
  Status Validate() const;
};

struct MatrixResult {
  Matrix result;
  OptStats stats;
  void Encode(Writer& w) const;
  void EncodeFields(Writer& w) const;
  Status Decode(Reader& r);
  Status Validate() const;
};

/// The result of a query, chosen by "resultType".
struct QueryResponseData {
  static constexpr std::string_view kStreams = "streams";
  static constexpr std::string_view kScalar = "scalar";
  static constexpr std::string_view kVector = "vector";
  static constexpr std::string_view kMatrix = "matrix";

  /// The tag of the variant held; empty in a fresh record.
  std::string type;
  StreamsResult streams_result;
  ScalarResult scalar_result;
  VectorResult vector_result;
  MatrixResult matrix_result;

  void SetStreamsResult(StreamsResult v) {
    type = kStreams;
    streams_result = std::move(v);
  }
  void SetScalarResult(ScalarResult v) {
    type = kScalar;
    scalar_result = std::move(v);
  }
  void SetVectorResult(VectorResult v) {
    type = kVector;
    vector_result = std::move(v);
  }
  void SetMatrixResult(MatrixResult v) {
    type = kMatrix;
    matrix_result = std::move(v);
  }
  bool IsStreamsResult() const { return type == kStreams; }
  bool IsScalarResult() const { return type == kScalar; }
  bool IsVectorResult() const { return type == kVector; }
  bool IsMatrixResult() const { return type == kMatrix; }

  void Encode(Writer& w) const;
  Status Decode(Reader& r);
  Status Validate() const;
};

struct QueryResponse {
  std::string status;
  QueryResponseData data;
  QueryResponseWarnings warnings;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
  Status Validate() const;
};

// ---- Labels and label values ----

/// The answer of the label operations (`Labels`) and of the label-value operations
/// (`Values`): a list of texts and a free status.
struct Labels {
  List<std::string> data;
  std::string status;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
  Status Validate() const;
};
struct Values {
  List<std::string> data;
  std::string status;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
  Status Validate() const;
};

// ---- Series ----

/// The labels of one series.
struct MapsDataItem {
  LabelSet labels;
  void Encode(Writer& w) const { WriteStringMap(w, labels); }
  Status Decode(Reader& r) { return ReadStringMap(r, "MapsDataItem", labels); }
};

struct Maps {
  List<MapsDataItem> data;
  std::string status;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
  Status Validate() const;
};

// ---- Statistics and buckets ----

struct IndexStats {
  int64_t streams = 0;
  int64_t chunks = 0;
  int64_t entries = 0;
  int64_t bytes = 0;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
};

struct Bucket {
  std::string value;
  void Encode(Writer& w) const { w.Str(value); }
  Status Decode(Reader& r);
};

struct Buckets {
  List<Bucket> data;
  std::string status;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
  Status Validate() const;
};

// ---- Detected fields and labels ----

struct DetectedField {
  std::string label;
  std::string type;
  int64_t cardinality = 0;
  OptNilStringArray parsers;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
  Status Validate() const;
};

struct DetectedFieldsResponse {
  List<DetectedField> fields;
  OptUint64 limit;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
  Status Validate() const;
};

struct DetectedFieldValuesResponse {
  OptNilStringArray values;
  OptUint64 limit;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
  Status Validate() const;
};

struct DetectedLabel {
  std::string label;
  int64_t cardinality = 0;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
};

struct DetectedLabelsResponse {
  List<DetectedLabel> detected_labels;
  OptUint64 limit;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
};

// ---- Drilldown limits, patterns, workspaces ----

struct DrilldownLimitsResponseLimits {
  OptBool volume_enabled;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
};
using OptDrilldownLimitsResponseLimits = Opt<DrilldownLimitsResponseLimits>;

struct DrilldownLimitsResponse {
  OptDrilldownLimitsResponseLimits limits;
  OptBool pattern_ingester_enabled;
  std::string version;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
};

struct PatternSample {
  int64_t t = 0;
  int64_t v = 0;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
};

struct PatternSeries {
  std::string pattern;
  List<PatternSample> samples;
  std::string level;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
};

struct PatternsResponse {
  std::string status;
  List<PatternSeries> data;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
};

struct Workspace {
  std::string value;
  void Encode(Writer& w) const { w.Str(value); }
  Status Decode(Reader& r);
};

struct Workspaces {
  List<Workspace> data;
  std::string status;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
  Status Validate() const;
};

// ---- Command and query creation ----

struct CreateXRQCommandOK {
  std::string command;
  std::string description;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
};

struct CreateYTQueryOK {
  std::string query_id;
  std::string query_url;
  void Encode(Writer& w) const;
  Status Decode(Reader& r);
};

// ---- The result of an operation ----

/// An operation's answer: its body and the response headers it reports, the trace IDs and,
/// for the operations whose answers carry them (queries, labels and their values), the
/// query IDs of the storage tiers (absent for the others).
template <typename Body>
struct Answer {
  OptString trace_id;
  List<std::string> x_ch_query_id_cold;
  List<std::string> x_ch_query_id_hot;
  OptString x_trace_id;
  Body response;
  Status Validate() const requires requires(const Body& b) { b.Validate(); }
  {
    if (Status s = response.Validate(); !s) return ValidationResult({{"Response", s.error()}});
    return quorix::Ok();
  }
};

}  // namespace o11y::lokiapi

#endif  // QUORIX_O11Y_LOKIAPI_SCHEMAS_H_
