#include "o11y/lokiapi/schemas.h"

#include <fmt/format.h>

#include <array>

#include "base/text.h"
#include "o11y/lokiapi/schema_table.h"

namespace o11y::lokiapi {

using quorix::Fail;
using quorix::Ok;

namespace {

constexpr std::array<std::string_view, 4> kDirections = {"backward", "forward", "BACKWARD",
                                                         "FORWARD"};
constexpr std::array<std::string_view, 2> kCommandTypes = {"query", "export"};

template <size_t N>
bool OneOf(const std::array<std::string_view, N>& values, std::string_view v) {
  for (std::string_view x : values) {
    if (x == v) return true;
  }
  return false;
}

Error InvalidValueQ(std::string_view v) {
  return Error(fmt::format("invalid value: {}", quorix::Quote(v)));
}
Error InvalidValueV(std::string_view v) { return Error(fmt::format("invalid value: {}", v)); }

// Reads a two-element array: `first` and `second` read the members; a third element stops
// the read, and fewer than two fail after the closing bracket.
template <typename First, typename Second>
Status ReadTuple(Reader& r, First first, Second second) {
  int count = 0;
  Status s = r.Arr([&](Reader& r) -> Status {
    ++count;
    if (count == 1) return first(r);
    if (count == 2) return second(r);
    return Fail(Error(fmt::format("expected 2 elements, got {}", count)));
  });
  if (!s) return s;
  if (count < 2) return Fail(Error(fmt::format("expected 2 elements, got {}", count)));
  return Ok();
}

Status ReadStats(Reader& r, OptStats& out) {
  out = OptStats();
  out.set = true;
  return out.value.Decode(r);
}

Status ReadLabelSet(Reader& r, OptLabelSet& out) {
  out = OptLabelSet();
  out.set = true;
  return ReadStringMap(r, "LabelSet", out.value);
}

Status ValidateList(const auto& list) {
  if (!list) return Fail(NilIsInvalid());
  return ValidateElements(*list);
}

Status ValidateStatsField(const OptStats& stats, std::vector<FieldError>& failures) {
  if (stats.set) {
    if (Status s = stats.value.Validate(); !s) failures.push_back({"stats", s.error()});
  }
  return Ok();
}

template <typename Rec>
Status ValidateResult(const Rec& rec) {
  std::vector<FieldError> failures;
  if (Status s = ValidateList(rec.result); !s) failures.push_back({"result", s.error()});
  ValidateStatsField(rec.stats, failures);
  return ValidationResult(std::move(failures));
}

// The shared reader of "result" + "stats" records; `read_result` reads the "result" value.
template <typename Rec, typename ReadResult>
Status DecodeResultRecord(Reader& r, std::string_view type, Rec& rec, ReadResult read_result) {
  uint32_t seen = 0;
  Status s = DecodePhrase(type, r.Obj([&](Reader& r, std::string_view key) -> Status {
    if (key == "result") {
      seen |= 1;
      return FieldPhrase(key, read_result(r));
    }
    if (key == "stats") return FieldPhrase(key, ReadStats(r, rec.stats));
    return r.Skip();
  }));
  if (!s) return s;
  return RequireFields(seen, {"result"});
}

// Reads a list of texts as the "data" + "status" answers do.
template <typename Rec>
Status DecodeDataStatus(Reader& r, std::string_view type, Rec& rec, auto read_data) {
  rec.status = "success";
  uint32_t seen = 0;
  Status s = DecodePhrase(type, r.Obj([&](Reader& r, std::string_view key) -> Status {
    if (key == "data") {
      seen |= 1;
      return FieldPhrase(key, read_data(r));
    }
    if (key == "status") {
      seen |= 2;
      return FieldPhrase(key, ReadStr(r, rec.status));
    }
    return r.Skip();
  }));
  if (!s) return s;
  return RequireFields(seen, {"data", "status"});
}

Status ValidateDataPresent(const auto& data) {
  if (!data) return ValidationResult({{"data", NilIsInvalid()}});
  return Ok();
}

}  // namespace

// ---- The JSON form of each type, in declaration order ----

// A named namespace: the unity build puts the client's operation table, whose names are
// the same, in the same compiler run.
namespace json_form {

using enum table::Kind;
using table::Element;
using table::Field;
using table::Optional;

constexpr table::Tuple kFPoint{Element<kFloat>(&FPoint::t), Element<kText>(&FPoint::v)};
// The time goes as a string: JSON numbers lose nanoseconds.
constexpr table::Tuple kLogEntry{Element<kDigits>(&LogEntry::t), Element<kText>(&LogEntry::v)};

constexpr table::Object kStatsSummary{
    Optional<kInt>("bytesProcessedPerSecond", &StatsSummary::bytes_processed_per_second),
    Optional<kFloat>("execTime", &StatsSummary::exec_time),
    Optional<kInt>("linesProcessedPerSecond", &StatsSummary::lines_processed_per_second),
    Optional<kFloat>("queueTime", &StatsSummary::queue_time),
    Optional<kInt>("totalBytesProcessed", &StatsSummary::total_bytes_processed),
    Optional<kInt>("totalLinesProcessed", &StatsSummary::total_lines_processed)};
constexpr table::Object kStats{Optional<kRecord>("summary", &Stats::summary)};
constexpr table::Object kStream{Optional<kStringMap>("stream", &Stream::stream),
                                Field<kRecords>("values", &Stream::values)};
constexpr table::Object kSample{Optional<kStringMap>("metric", &Sample::metric),
                                Field<kRecord>("value", &Sample::value)};
constexpr table::Object kSeries{Optional<kStringMap>("metric", &Series::metric),
                                Optional<kRecords>("values", &Series::values)};

constexpr table::Object kStreamsResult{Field<kRecords>("result", &StreamsResult::result),
                                       Optional<kRecord>("stats", &StreamsResult::stats)};
constexpr table::Object kScalarResult{Field<kRecord>("result", &ScalarResult::result),
                                      Optional<kRecord>("stats", &ScalarResult::stats)};
constexpr table::Object kVectorResult{Field<kRecords>("result", &VectorResult::result),
                                      Optional<kRecord>("stats", &VectorResult::stats)};
constexpr table::Object kMatrixResult{Field<kRecords>("result", &MatrixResult::result),
                                      Optional<kRecord>("stats", &MatrixResult::stats)};
constexpr table::Sum kQueryResponseData{
    "resultType",
    &QueryResponseData::type,
    table::Alternative{QueryResponseData::kStreams, &QueryResponseData::streams_result,
                       &kStreamsResult},
    table::Alternative{QueryResponseData::kScalar, &QueryResponseData::scalar_result,
                       &kScalarResult},
    table::Alternative{QueryResponseData::kVector, &QueryResponseData::vector_result,
                       &kVectorResult},
    table::Alternative{QueryResponseData::kMatrix, &QueryResponseData::matrix_result,
                       &kMatrixResult}};
constexpr table::Object kQueryResponse{Field<kText>("status", &QueryResponse::status),
                                       Field<kRecord>("data", &QueryResponse::data),
                                       Optional<kTexts>("warnings", &QueryResponse::warnings)};

constexpr table::Object kLabels{Field<kTexts>("data", &Labels::data),
                                Field<kText>("status", &Labels::status)};
constexpr table::Object kValues{Field<kTexts>("data", &Values::data),
                                Field<kText>("status", &Values::status)};
constexpr table::Object kMaps{Field<kRecords>("data", &Maps::data),
                              Field<kText>("status", &Maps::status)};

constexpr table::Object kIndexStats{
    Field<kInt>("streams", &IndexStats::streams), Field<kInt>("chunks", &IndexStats::chunks),
    Field<kInt>("entries", &IndexStats::entries), Field<kInt>("bytes", &IndexStats::bytes)};
constexpr table::Object kBuckets{Field<kRecords>("data", &Buckets::data),
                                 Field<kText>("status", &Buckets::status)};

constexpr table::Object kDetectedField{Field<kText>("label", &DetectedField::label),
                                       Field<kText>("type", &DetectedField::type),
                                       Field<kInt>("cardinality", &DetectedField::cardinality),
                                       Optional<kNilTexts>("parsers", &DetectedField::parsers)};
constexpr table::Object kDetectedFieldsResponse{
    Optional<kRecords>("fields", &DetectedFieldsResponse::fields),
    Optional<kUInt>("limit", &DetectedFieldsResponse::limit)};
constexpr table::Object kDetectedFieldValuesResponse{
    Optional<kNilTexts>("values", &DetectedFieldValuesResponse::values),
    Optional<kUInt>("limit", &DetectedFieldValuesResponse::limit)};
constexpr table::Object kDetectedLabel{Field<kText>("label", &DetectedLabel::label),
                                       Field<kInt>("cardinality", &DetectedLabel::cardinality)};
constexpr table::Object kDetectedLabelsResponse{
    Optional<kRecords>("detectedLabels", &DetectedLabelsResponse::detected_labels),
    Optional<kUInt>("limit", &DetectedLabelsResponse::limit)};

constexpr table::Object kDrilldownLimitsResponseLimits{
    Optional<kBool>("volume_enabled", &DrilldownLimitsResponseLimits::volume_enabled)};
constexpr table::Object kDrilldownLimitsResponse{
    Optional<kRecord>("limits", &DrilldownLimitsResponse::limits),
    Optional<kBool>("pattern_ingester_enabled", &DrilldownLimitsResponse::pattern_ingester_enabled),
    Field<kText>("version", &DrilldownLimitsResponse::version)};
constexpr table::Tuple kPatternSample{Element<kInt>(&PatternSample::t),
                                      Element<kInt>(&PatternSample::v)};
constexpr table::Object kPatternSeries{Field<kText>("pattern", &PatternSeries::pattern),
                                       Optional<kRecords>("samples", &PatternSeries::samples),
                                       Field<kText>("level", &PatternSeries::level)};
constexpr table::Object kPatternsResponse{Field<kText>("status", &PatternsResponse::status),
                                          Optional<kRecords>("data", &PatternsResponse::data)};
constexpr table::Object kWorkspaces{Field<kRecords>("data", &Workspaces::data),
                                    Field<kText>("status", &Workspaces::status)};

constexpr table::Object kCreateXRQCommandOK{
    Field<kText>("command", &CreateXRQCommandOK::command),
    Field<kText>("description", &CreateXRQCommandOK::description)};
constexpr table::Object kCreateYTQueryOK{Field<kText>("query_id", &CreateYTQueryOK::query_id),
                                         Field<kText>("query_url", &CreateYTQueryOK::query_url)};

}  // namespace json_form

// ---- Enumerations ----

std::span<const std::string_view> Direction::AllValues() { return kDirections; }

Result<std::string> Direction::MarshalText() const {
  if (!OneOf(kDirections, value)) return Fail(InvalidValueQ(value));
  return value;
}

Result<Direction> Direction::UnmarshalText(std::string_view text) {
  if (!OneOf(kDirections, text)) return Fail(InvalidValueQ(text));
  return Direction{std::string(text)};
}

Status Direction::Validate() const {
  if (!OneOf(kDirections, value)) return Fail(InvalidValueV(value));
  return Ok();
}

std::span<const std::string_view> CreateXRQCommandCommandType::AllValues() { return kCommandTypes; }

Result<std::string> CreateXRQCommandCommandType::MarshalText() const {
  if (!OneOf(kCommandTypes, value)) return Fail(InvalidValueQ(value));
  return value;
}

Result<CreateXRQCommandCommandType> CreateXRQCommandCommandType::UnmarshalText(
    std::string_view text) {
  if (!OneOf(kCommandTypes, text)) return Fail(InvalidValueQ(text));
  return CreateXRQCommandCommandType{std::string(text)};
}

Status CreateXRQCommandCommandType::Validate() const {
  if (!OneOf(kCommandTypes, value)) return Fail(InvalidValueV(value));
  return Ok();
}

Status PrometheusDuration::Validate() const {
  // The same test as the pattern ^[0-9smhdwy]+$, without a regular-expression engine.
  bool ok = !value.empty();
  for (char c : value) {
    bool allowed = (c >= '0' && c <= '9') || c == 's' || c == 'm' || c == 'h' || c == 'd' ||
                   c == 'w' || c == 'y';
    if (!allowed) ok = false;
  }
  if (!ok) return Fail(Error::Wrap("string", Error("no regex match: ^[0-9smhdwy]+$")));
  return Ok();
}

Status ErrorBody::Decode(Reader& r) { return AliasPhrase(ReadStr(r, value)); }

// ---- Query results ----

void FPoint::Encode(Writer& w) const { table::Encode(w, *this, json_form::kFPoint); }

Status FPoint::Decode(Reader& r) {
  return ReadTuple(
      r,
      [&](Reader& r) -> Status {
        Result<double> d = r.Float64();
        if (!d) return Fail(d.error());
        t = *d;
        return Ok();
      },
      [&](Reader& r) { return ReadStr(r, v); });
}

Status FPoint::Validate() const {
  if (Status s = ValidateFloat(t); !s) return ValidationResult({{"T", s.error()}});
  return Ok();
}

void LogEntry::Encode(Writer& w) const { table::Encode(w, *this, json_form::kLogEntry); }

Status LogEntry::Decode(Reader& r) {
  return ReadTuple(
      r,
      [&](Reader& r) -> Status {
        Result<std::string> text = r.Str();
        if (!text) return Fail(text.error());
        Reader inner(*text);
        Result<uint64_t> n = inner.UInt64();
        if (!n) return Fail(n.error());
        if (!inner.OnlySpaceLeft()) {
          return Fail(Error(fmt::format("unexpected byte {} '{}' at {}",
                                        static_cast<unsigned char>((*text)[inner.Offset()]),
                                        (*text)[inner.Offset()], inner.Offset())));
        }
        t = *n;
        return Ok();
      },
      [&](Reader& r) { return ReadStr(r, v); });
}

void StatsSummary::Encode(Writer& w) const { table::Encode(w, *this, json_form::kStatsSummary); }

Status StatsSummary::Decode(Reader& r) {
  return DecodePhrase("StatsSummary", r.Obj([&](Reader& r, std::string_view key) -> Status {
    if (key == "bytesProcessedPerSecond") {
      return FieldPhrase(key, ReadOptInt(r, bytes_processed_per_second));
    }
    if (key == "execTime") return FieldPhrase(key, ReadOptFloat64(r, exec_time));
    if (key == "linesProcessedPerSecond") {
      return FieldPhrase(key, ReadOptInt(r, lines_processed_per_second));
    }
    if (key == "queueTime") return FieldPhrase(key, ReadOptFloat64(r, queue_time));
    if (key == "totalBytesProcessed") return FieldPhrase(key, ReadOptInt(r, total_bytes_processed));
    if (key == "totalLinesProcessed") return FieldPhrase(key, ReadOptInt(r, total_lines_processed));
    return r.Skip();
  }));
}

Status StatsSummary::Validate() const {
  std::vector<FieldError> failures;
  if (exec_time.set) {
    if (Status s = ValidateFloat(exec_time.value); !s) failures.push_back({"execTime", s.error()});
  }
  if (queue_time.set) {
    if (Status s = ValidateFloat(queue_time.value); !s) {
      failures.push_back({"queueTime", s.error()});
    }
  }
  return ValidationResult(std::move(failures));
}

void Stats::Encode(Writer& w) const { table::Encode(w, *this, json_form::kStats); }

Status Stats::Decode(Reader& r) {
  return DecodePhrase("Stats", r.Obj([&](Reader& r, std::string_view key) -> Status {
    if (key == "summary") {
      summary = OptStatsSummary();
      summary.set = true;
      return FieldPhrase(key, summary.value.Decode(r));
    }
    return r.Skip();
  }));
}

Status Stats::Validate() const {
  if (summary.set) {
    if (Status s = summary.value.Validate(); !s) return ValidationResult({{"summary", s.error()}});
  }
  return Ok();
}

void Stream::Encode(Writer& w) const { table::Encode(w, *this, json_form::kStream); }

Status Stream::Decode(Reader& r) {
  uint32_t seen = 0;
  Status s = DecodePhrase("Stream", r.Obj([&](Reader& r, std::string_view key) -> Status {
    if (key == "stream") return FieldPhrase(key, ReadLabelSet(r, stream));
    if (key == "values") {
      seen |= 1;
      return FieldPhrase(key, ReadList(r, values));
    }
    return r.Skip();
  }));
  if (!s) return s;
  return RequireFields(seen, {"values"});
}

Status Stream::Validate() const {
  if (!values) return ValidationResult({{"values", NilIsInvalid()}});
  return Ok();
}

void Sample::Encode(Writer& w) const { table::Encode(w, *this, json_form::kSample); }

Status Sample::Decode(Reader& r) {
  uint32_t seen = 0;
  Status s = DecodePhrase("Sample", r.Obj([&](Reader& r, std::string_view key) -> Status {
    if (key == "metric") return FieldPhrase(key, ReadLabelSet(r, metric));
    if (key == "value") {
      seen |= 1;
      return FieldPhrase(key, value.Decode(r));
    }
    return r.Skip();
  }));
  if (!s) return s;
  return RequireFields(seen, {"value"});
}

Status Sample::Validate() const {
  if (Status s = value.Validate(); !s) return ValidationResult({{"value", s.error()}});
  return Ok();
}

void Series::Encode(Writer& w) const { table::Encode(w, *this, json_form::kSeries); }

Status Series::Decode(Reader& r) {
  return DecodePhrase("Series", r.Obj([&](Reader& r, std::string_view key) -> Status {
    if (key == "metric") return FieldPhrase(key, ReadLabelSet(r, metric));
    if (key == "values") return FieldPhrase(key, ReadList(r, values));
    return r.Skip();
  }));
}

Status Series::Validate() const {
  if (!values) return Ok();
  if (Status s = ValidateElements(*values); !s) return ValidationResult({{"values", s.error()}});
  return Ok();
}

void StreamsResult::EncodeFields(Writer& w) const {
  table::EncodeMembers(w, *this, json_form::kStreamsResult);
}
void StreamsResult::Encode(Writer& w) const { table::Encode(w, *this, json_form::kStreamsResult); }
Status StreamsResult::Decode(Reader& r) {
  return DecodeResultRecord(r, "StreamsResult", *this,
                            [&](Reader& r) { return AliasPhrase(ReadList(r, result)); });
}
Status StreamsResult::Validate() const { return ValidateResult(*this); }

void ScalarResult::EncodeFields(Writer& w) const {
  table::EncodeMembers(w, *this, json_form::kScalarResult);
}
void ScalarResult::Encode(Writer& w) const { table::Encode(w, *this, json_form::kScalarResult); }
Status ScalarResult::Decode(Reader& r) {
  return DecodeResultRecord(r, "ScalarResult", *this, [&](Reader& r) { return result.Decode(r); });
}
Status ScalarResult::Validate() const {
  std::vector<FieldError> failures;
  if (Status s = result.Validate(); !s) failures.push_back({"result", s.error()});
  ValidateStatsField(stats, failures);
  return ValidationResult(std::move(failures));
}

void VectorResult::EncodeFields(Writer& w) const {
  table::EncodeMembers(w, *this, json_form::kVectorResult);
}
void VectorResult::Encode(Writer& w) const { table::Encode(w, *this, json_form::kVectorResult); }
Status VectorResult::Decode(Reader& r) {
  return DecodeResultRecord(r, "VectorResult", *this,
                            [&](Reader& r) { return AliasPhrase(ReadList(r, result)); });
}
Status VectorResult::Validate() const { return ValidateResult(*this); }

void MatrixResult::EncodeFields(Writer& w) const {
  table::EncodeMembers(w, *this, json_form::kMatrixResult);
}
void MatrixResult::Encode(Writer& w) const { table::Encode(w, *this, json_form::kMatrixResult); }
Status MatrixResult::Decode(Reader& r) {
  return DecodeResultRecord(r, "MatrixResult", *this,
                            [&](Reader& r) { return AliasPhrase(ReadList(r, result)); });
}
Status MatrixResult::Validate() const { return ValidateResult(*this); }

void QueryResponseData::Encode(Writer& w) const {
  table::Encode(w, *this, json_form::kQueryResponseData);
}

Status QueryResponseData::Decode(Reader& r) {
  JsonType next = r.Next();
  if (next != JsonType::kObject) {
    return Fail(Error(fmt::format("unexpected json type {}", quorix::Quote(JsonTypeName(next)))));
  }
  // First pass: find the tag wherever it stands, then read the object again as its variant.
  size_t start = r.Offset();
  std::string found;
  Status capture = r.Obj([&](Reader& r, std::string_view key) -> Status {
    if (key == "resultType" && found.empty()) {
      Result<std::string> tag = r.Str();
      if (!tag) return Fail(tag.error());
      if (*tag != kStreams && *tag != kScalar && *tag != kVector && *tag != kMatrix) {
        return Fail(Error(fmt::format("unknown type {}", *tag)));
      }
      found = std::move(*tag);
      return Ok();
    }
    return r.Skip();
  });
  if (!capture) return Fail(Error::Wrap("capture", capture.error()));
  if (found.empty()) return Fail(Error("unable to detect sum type variant"));
  r.Seek(start);
  type = found;
  if (type == kStreams) return streams_result.Decode(r);
  if (type == kScalar) return scalar_result.Decode(r);
  if (type == kVector) return vector_result.Decode(r);
  return matrix_result.Decode(r);
}

Status QueryResponseData::Validate() const {
  if (type == kStreams) return streams_result.Validate();
  if (type == kScalar) return scalar_result.Validate();
  if (type == kVector) return vector_result.Validate();
  if (type == kMatrix) return matrix_result.Validate();
  return Fail(Error(fmt::format("invalid type {}", quorix::Quote(type))));
}

void QueryResponse::Encode(Writer& w) const { table::Encode(w, *this, json_form::kQueryResponse); }

Status QueryResponse::Decode(Reader& r) {
  status = "success";
  uint32_t seen = 0;
  Status s = DecodePhrase("QueryResponse", r.Obj([&](Reader& r, std::string_view key) -> Status {
    if (key == "status") {
      seen |= 1;
      return FieldPhrase(key, ReadStr(r, status));
    }
    if (key == "data") {
      seen |= 2;
      return FieldPhrase(key, data.Decode(r));
    }
    if (key == "warnings") return FieldPhrase(key, AliasPhrase(ReadStrList(r, warnings)));
    return r.Skip();
  }));
  if (!s) return s;
  return RequireFields(seen, {"status", "data"});
}

Status QueryResponse::Validate() const {
  if (Status s = data.Validate(); !s) return ValidationResult({{"data", s.error()}});
  return Ok();
}

// ---- Labels and values ----

void Labels::Encode(Writer& w) const { table::Encode(w, *this, json_form::kLabels); }
Status Labels::Decode(Reader& r) {
  return DecodeDataStatus(r, "Labels", *this, [&](Reader& r) { return ReadStrList(r, data); });
}
Status Labels::Validate() const { return ValidateDataPresent(data); }

void Values::Encode(Writer& w) const { table::Encode(w, *this, json_form::kValues); }
Status Values::Decode(Reader& r) {
  return DecodeDataStatus(r, "Values", *this, [&](Reader& r) { return ReadStrList(r, data); });
}
Status Values::Validate() const { return ValidateDataPresent(data); }

// ---- Series ----

void Maps::Encode(Writer& w) const { table::Encode(w, *this, json_form::kMaps); }
Status Maps::Decode(Reader& r) {
  return DecodeDataStatus(r, "Maps", *this, [&](Reader& r) { return ReadList(r, data); });
}
Status Maps::Validate() const { return ValidateDataPresent(data); }

// ---- Statistics and buckets ----

void IndexStats::Encode(Writer& w) const { table::Encode(w, *this, json_form::kIndexStats); }

Status IndexStats::Decode(Reader& r) {
  uint32_t seen = 0;
  auto read = [&](Reader& r, std::string_view key, int64_t& out, uint32_t bit) -> Status {
    seen |= bit;
    Result<int64_t> v = r.Int64();
    if (!v) return FieldPhrase(key, Fail(v.error()));
    out = *v;
    return Ok();
  };
  Status s = DecodePhrase("IndexStats", r.Obj([&](Reader& r, std::string_view key) -> Status {
    if (key == "streams") return read(r, key, streams, 1);
    if (key == "chunks") return read(r, key, chunks, 2);
    if (key == "entries") return read(r, key, entries, 4);
    if (key == "bytes") return read(r, key, bytes, 8);
    return r.Skip();
  }));
  if (!s) return s;
  return RequireFields(seen, {"streams", "chunks", "entries", "bytes"});
}

Status Bucket::Decode(Reader& r) { return AliasPhrase(ReadStr(r, value)); }

void Buckets::Encode(Writer& w) const { table::Encode(w, *this, json_form::kBuckets); }
Status Buckets::Decode(Reader& r) {
  return DecodeDataStatus(r, "Buckets", *this, [&](Reader& r) { return ReadList(r, data); });
}
Status Buckets::Validate() const { return ValidateDataPresent(data); }

// ---- Detected fields and labels ----

void DetectedField::Encode(Writer& w) const { table::Encode(w, *this, json_form::kDetectedField); }

Status DetectedField::Decode(Reader& r) {
  uint32_t seen = 0;
  Status s = DecodePhrase("DetectedField", r.Obj([&](Reader& r, std::string_view key) -> Status {
    if (key == "label") {
      seen |= 1;
      return FieldPhrase(key, ReadStr(r, label));
    }
    if (key == "type") {
      seen |= 2;
      return FieldPhrase(key, ReadStr(r, type));
    }
    if (key == "cardinality") {
      seen |= 4;
      Result<int64_t> v = r.Int64();
      if (!v) return FieldPhrase(key, Fail(v.error()));
      cardinality = *v;
      return Ok();
    }
    if (key == "parsers") {
      parsers.Reset();
      return FieldPhrase(key, ReadNilStringArray(r, parsers));
    }
    return r.Skip();
  }));
  if (!s) return s;
  return RequireFields(seen, {"label", "type", "cardinality"});
}

Status DetectedField::Validate() const {
  if (parsers.set && !parsers.null && !parsers.value) {
    return ValidationResult({{"parsers", NilIsInvalid()}});
  }
  return Ok();
}

void DetectedFieldsResponse::Encode(Writer& w) const {
  table::Encode(w, *this, json_form::kDetectedFieldsResponse);
}

Status DetectedFieldsResponse::Decode(Reader& r) {
  return DecodePhrase("DetectedFieldsResponse",
                      r.Obj([&](Reader& r, std::string_view key) -> Status {
                        if (key == "fields") return FieldPhrase(key, ReadList(r, fields));
                        if (key == "limit") {
                          limit.Reset();
                          return FieldPhrase(key, ReadOptUint64(r, limit));
                        }
                        return r.Skip();
                      }));
}

Status DetectedFieldsResponse::Validate() const {
  if (!fields) return Ok();
  if (Status s = ValidateElements(*fields); !s) return ValidationResult({{"fields", s.error()}});
  return Ok();
}

void DetectedFieldValuesResponse::Encode(Writer& w) const {
  table::Encode(w, *this, json_form::kDetectedFieldValuesResponse);
}

Status DetectedFieldValuesResponse::Decode(Reader& r) {
  return DecodePhrase("DetectedFieldValuesResponse",
                      r.Obj([&](Reader& r, std::string_view key) -> Status {
                        if (key == "values") {
                          values.Reset();
                          return FieldPhrase(key, ReadNilStringArray(r, values));
                        }
                        if (key == "limit") {
                          limit.Reset();
                          return FieldPhrase(key, ReadOptUint64(r, limit));
                        }
                        return r.Skip();
                      }));
}

Status DetectedFieldValuesResponse::Validate() const {
  if (values.set && !values.null && !values.value) {
    return ValidationResult({{"values", NilIsInvalid()}});
  }
  return Ok();
}

void DetectedLabel::Encode(Writer& w) const { table::Encode(w, *this, json_form::kDetectedLabel); }

Status DetectedLabel::Decode(Reader& r) {
  uint32_t seen = 0;
  Status s = DecodePhrase("DetectedLabel", r.Obj([&](Reader& r, std::string_view key) -> Status {
    if (key == "label") {
      seen |= 1;
      return FieldPhrase(key, ReadStr(r, label));
    }
    if (key == "cardinality") {
      seen |= 2;
      Result<int64_t> v = r.Int64();
      if (!v) return FieldPhrase(key, Fail(v.error()));
      cardinality = *v;
      return Ok();
    }
    return r.Skip();
  }));
  if (!s) return s;
  return RequireFields(seen, {"label", "cardinality"});
}

void DetectedLabelsResponse::Encode(Writer& w) const {
  table::Encode(w, *this, json_form::kDetectedLabelsResponse);
}

Status DetectedLabelsResponse::Decode(Reader& r) {
  return DecodePhrase("DetectedLabelsResponse",
                      r.Obj([&](Reader& r, std::string_view key) -> Status {
                        if (key == "detectedLabels") {
                          return FieldPhrase(key, ReadList(r, detected_labels));
                        }
                        if (key == "limit") {
                          limit.Reset();
                          return FieldPhrase(key, ReadOptUint64(r, limit));
                        }
                        return r.Skip();
                      }));
}

// ---- Drilldown limits, patterns, workspaces ----

void DrilldownLimitsResponseLimits::Encode(Writer& w) const {
  table::Encode(w, *this, json_form::kDrilldownLimitsResponseLimits);
}

Status DrilldownLimitsResponseLimits::Decode(Reader& r) {
  return DecodePhrase("DrilldownLimitsResponseLimits",
                      r.Obj([&](Reader& r, std::string_view key) -> Status {
                        if (key == "volume_enabled") {
                          volume_enabled.Reset();
                          return FieldPhrase(key, ReadOptBool(r, volume_enabled));
                        }
                        return r.Skip();
                      }));
}

void DrilldownLimitsResponse::Encode(Writer& w) const {
  table::Encode(w, *this, json_form::kDrilldownLimitsResponse);
}

Status DrilldownLimitsResponse::Decode(Reader& r) {
  uint32_t seen = 0;
  Status s =
      DecodePhrase("DrilldownLimitsResponse", r.Obj([&](Reader& r, std::string_view key) -> Status {
        if (key == "limits") {
          limits = OptDrilldownLimitsResponseLimits();
          limits.set = true;
          return FieldPhrase(key, limits.value.Decode(r));
        }
        if (key == "pattern_ingester_enabled") {
          pattern_ingester_enabled.Reset();
          return FieldPhrase(key, ReadOptBool(r, pattern_ingester_enabled));
        }
        if (key == "version") {
          seen |= 1;
          return FieldPhrase(key, ReadStr(r, version));
        }
        return r.Skip();
      }));
  if (!s) return s;
  return RequireFields(seen, {"version"});
}

void PatternSample::Encode(Writer& w) const { table::Encode(w, *this, json_form::kPatternSample); }

Status PatternSample::Decode(Reader& r) {
  auto read_int = [](Reader& r, int64_t& out) -> Status {
    Result<int64_t> n = r.Int64();
    if (!n) return Fail(n.error());
    out = *n;
    return Ok();
  };
  return ReadTuple(
      r, [&](Reader& r) { return read_int(r, t); }, [&](Reader& r) { return read_int(r, v); });
}

void PatternSeries::Encode(Writer& w) const { table::Encode(w, *this, json_form::kPatternSeries); }

Status PatternSeries::Decode(Reader& r) {
  uint32_t seen = 0;
  Status s = DecodePhrase("PatternSeries", r.Obj([&](Reader& r, std::string_view key) -> Status {
    if (key == "pattern") {
      seen |= 1;
      return FieldPhrase(key, ReadStr(r, pattern));
    }
    if (key == "samples") return FieldPhrase(key, ReadList(r, samples));
    if (key == "level") {
      seen |= 2;
      return FieldPhrase(key, ReadStr(r, level));
    }
    return r.Skip();
  }));
  if (!s) return s;
  return RequireFields(seen, {"pattern", "level"});
}

void PatternsResponse::Encode(Writer& w) const {
  table::Encode(w, *this, json_form::kPatternsResponse);
}

Status PatternsResponse::Decode(Reader& r) {
  status = "success";
  uint32_t seen = 0;
  Status s = DecodePhrase("PatternsResponse", r.Obj([&](Reader& r, std::string_view key) -> Status {
    if (key == "status") {
      seen |= 1;
      return FieldPhrase(key, ReadStr(r, status));
    }
    if (key == "data") return FieldPhrase(key, ReadList(r, data));
    return r.Skip();
  }));
  if (!s) return s;
  return RequireFields(seen, {"status"});
}

Status Workspace::Decode(Reader& r) { return AliasPhrase(ReadStr(r, value)); }

void Workspaces::Encode(Writer& w) const { table::Encode(w, *this, json_form::kWorkspaces); }
Status Workspaces::Decode(Reader& r) {
  return DecodeDataStatus(r, "Workspaces", *this, [&](Reader& r) { return ReadList(r, data); });
}
Status Workspaces::Validate() const { return ValidateDataPresent(data); }

// ---- Command and query creation ----

namespace {
template <typename Rec>
Status DecodeTwoTexts(Reader& r, std::string_view type, std::string_view k1, std::string& v1,
                      std::string_view k2, std::string& v2) {
  uint32_t seen = 0;
  Status s = DecodePhrase(type, r.Obj([&](Reader& r, std::string_view key) -> Status {
    if (key == k1) {
      seen |= 1;
      return FieldPhrase(key, ReadStr(r, v1));
    }
    if (key == k2) {
      seen |= 2;
      return FieldPhrase(key, ReadStr(r, v2));
    }
    return r.Skip();
  }));
  if (!s) return s;
  return RequireFields(seen, {k1, k2});
}
}  // namespace

void CreateXRQCommandOK::Encode(Writer& w) const {
  table::Encode(w, *this, json_form::kCreateXRQCommandOK);
}
Status CreateXRQCommandOK::Decode(Reader& r) {
  return DecodeTwoTexts<CreateXRQCommandOK>(r, "CreateXRQCommandOK", "command", command,
                                            "description", description);
}

void CreateYTQueryOK::Encode(Writer& w) const {
  table::Encode(w, *this, json_form::kCreateYTQueryOK);
}
Status CreateYTQueryOK::Decode(Reader& r) {
  return DecodeTwoTexts<CreateYTQueryOK>(r, "CreateYTQueryOK", "query_id", query_id, "query_url",
                                         query_url);
}

}  // namespace o11y::lokiapi
