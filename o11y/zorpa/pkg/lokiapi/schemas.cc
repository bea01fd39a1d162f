#include "o11y/zorpa/pkg/lokiapi/schemas.h"

#include <fmt/format.h>

#include <array>

#include "base/text.h"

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

template <typename Rec, typename WriteResult>
void EncodeResultFields(Writer& w, const Rec& rec, WriteResult write_result) {
  w.FieldStart("result");
  write_result();
  if (rec.stats.set) {
    w.FieldStart("stats");
    rec.stats.value.Encode(w);
  }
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

void FPoint::Encode(Writer& w) const {
  w.ArrStart();
  w.Float(t);
  w.Str(v);
  w.ArrEnd();
}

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

void LogEntry::Encode(Writer& w) const {
  w.ArrStart();
  w.Str(std::to_string(t));
  w.Str(v);
  w.ArrEnd();
}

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

void StatsSummary::Encode(Writer& w) const {
  w.ObjStart();
  auto write_int = [&](std::string_view key, const OptInt& v) {
    if (!v.set) return;
    w.FieldStart(key);
    w.Int(v.value);
  };
  auto write_float = [&](std::string_view key, const OptFloat64& v) {
    if (!v.set) return;
    w.FieldStart(key);
    w.Float(v.value);
  };
  write_int("bytesProcessedPerSecond", bytes_processed_per_second);
  write_float("execTime", exec_time);
  write_int("linesProcessedPerSecond", lines_processed_per_second);
  write_float("queueTime", queue_time);
  write_int("totalBytesProcessed", total_bytes_processed);
  write_int("totalLinesProcessed", total_lines_processed);
  w.ObjEnd();
}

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

void Stats::Encode(Writer& w) const {
  w.ObjStart();
  if (summary.set) {
    w.FieldStart("summary");
    summary.value.Encode(w);
  }
  w.ObjEnd();
}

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

void Stream::Encode(Writer& w) const {
  w.ObjStart();
  if (stream.set) {
    w.FieldStart("stream");
    WriteStringMap(w, stream.value);
  }
  w.FieldStart("values");
  WriteList(w, values);
  w.ObjEnd();
}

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

void Sample::Encode(Writer& w) const {
  w.ObjStart();
  if (metric.set) {
    w.FieldStart("metric");
    WriteStringMap(w, metric.value);
  }
  w.FieldStart("value");
  value.Encode(w);
  w.ObjEnd();
}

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

void Series::Encode(Writer& w) const {
  w.ObjStart();
  if (metric.set) {
    w.FieldStart("metric");
    WriteStringMap(w, metric.value);
  }
  if (values) {
    w.FieldStart("values");
    WriteList(w, values);
  }
  w.ObjEnd();
}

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
  EncodeResultFields(w, *this, [&] { WriteList(w, result); });
}
void StreamsResult::Encode(Writer& w) const {
  w.ObjStart();
  EncodeFields(w);
  w.ObjEnd();
}
Status StreamsResult::Decode(Reader& r) {
  return DecodeResultRecord(r, "StreamsResult", *this,
                            [&](Reader& r) { return AliasPhrase(ReadList(r, result)); });
}
Status StreamsResult::Validate() const { return ValidateResult(*this); }

void ScalarResult::EncodeFields(Writer& w) const {
  EncodeResultFields(w, *this, [&] { result.Encode(w); });
}
void ScalarResult::Encode(Writer& w) const {
  w.ObjStart();
  EncodeFields(w);
  w.ObjEnd();
}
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
  EncodeResultFields(w, *this, [&] { WriteList(w, result); });
}
void VectorResult::Encode(Writer& w) const {
  w.ObjStart();
  EncodeFields(w);
  w.ObjEnd();
}
Status VectorResult::Decode(Reader& r) {
  return DecodeResultRecord(r, "VectorResult", *this,
                            [&](Reader& r) { return AliasPhrase(ReadList(r, result)); });
}
Status VectorResult::Validate() const { return ValidateResult(*this); }

void MatrixResult::EncodeFields(Writer& w) const {
  EncodeResultFields(w, *this, [&] { WriteList(w, result); });
}
void MatrixResult::Encode(Writer& w) const {
  w.ObjStart();
  EncodeFields(w);
  w.ObjEnd();
}
Status MatrixResult::Decode(Reader& r) {
  return DecodeResultRecord(r, "MatrixResult", *this,
                            [&](Reader& r) { return AliasPhrase(ReadList(r, result)); });
}
Status MatrixResult::Validate() const { return ValidateResult(*this); }

void QueryResponseData::Encode(Writer& w) const {
  w.ObjStart();
  auto tag = [&] {
    w.FieldStart("resultType");
    w.Str(type);
  };
  if (type == kStreams) {
    tag();
    streams_result.EncodeFields(w);
  } else if (type == kScalar) {
    tag();
    scalar_result.EncodeFields(w);
  } else if (type == kVector) {
    tag();
    vector_result.EncodeFields(w);
  } else if (type == kMatrix) {
    tag();
    matrix_result.EncodeFields(w);
  }
  w.ObjEnd();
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

void QueryResponse::Encode(Writer& w) const {
  w.ObjStart();
  w.FieldStart("status");
  w.Str(status);
  w.FieldStart("data");
  data.Encode(w);
  if (warnings) {
    w.FieldStart("warnings");
    WriteStrList(w, warnings);
  }
  w.ObjEnd();
}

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

void Labels::Encode(Writer& w) const {
  w.ObjStart();
  w.FieldStart("data");
  WriteStrList(w, data);
  w.FieldStart("status");
  w.Str(status);
  w.ObjEnd();
}
Status Labels::Decode(Reader& r) {
  return DecodeDataStatus(r, "Labels", *this, [&](Reader& r) { return ReadStrList(r, data); });
}
Status Labels::Validate() const { return ValidateDataPresent(data); }

void Values::Encode(Writer& w) const {
  w.ObjStart();
  w.FieldStart("data");
  WriteStrList(w, data);
  w.FieldStart("status");
  w.Str(status);
  w.ObjEnd();
}
Status Values::Decode(Reader& r) {
  return DecodeDataStatus(r, "Values", *this, [&](Reader& r) { return ReadStrList(r, data); });
}
Status Values::Validate() const { return ValidateDataPresent(data); }

// ---- Series ----

void Maps::Encode(Writer& w) const {
  w.ObjStart();
  w.FieldStart("data");
  WriteList(w, data);
  w.FieldStart("status");
  w.Str(status);
  w.ObjEnd();
}
Status Maps::Decode(Reader& r) {
  return DecodeDataStatus(r, "Maps", *this, [&](Reader& r) { return ReadList(r, data); });
}
Status Maps::Validate() const { return ValidateDataPresent(data); }

// ---- Statistics and buckets ----

void IndexStats::Encode(Writer& w) const {
  w.ObjStart();
  w.FieldStart("streams");
  w.Int(streams);
  w.FieldStart("chunks");
  w.Int(chunks);
  w.FieldStart("entries");
  w.Int(entries);
  w.FieldStart("bytes");
  w.Int(bytes);
  w.ObjEnd();
}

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

void Buckets::Encode(Writer& w) const {
  w.ObjStart();
  w.FieldStart("data");
  WriteList(w, data);
  w.FieldStart("status");
  w.Str(status);
  w.ObjEnd();
}
Status Buckets::Decode(Reader& r) {
  return DecodeDataStatus(r, "Buckets", *this, [&](Reader& r) { return ReadList(r, data); });
}
Status Buckets::Validate() const { return ValidateDataPresent(data); }

// ---- Detected fields and labels ----

void DetectedField::Encode(Writer& w) const {
  w.ObjStart();
  w.FieldStart("label");
  w.Str(label);
  w.FieldStart("type");
  w.Str(type);
  w.FieldStart("cardinality");
  w.Int(cardinality);
  if (parsers.set) {
    w.FieldStart("parsers");
    WriteNilStringArray(w, parsers);
  }
  w.ObjEnd();
}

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
  w.ObjStart();
  if (fields) {
    w.FieldStart("fields");
    WriteList(w, fields);
  }
  if (limit.set) {
    w.FieldStart("limit");
    w.UInt(limit.value);
  }
  w.ObjEnd();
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
  w.ObjStart();
  if (values.set) {
    w.FieldStart("values");
    WriteNilStringArray(w, values);
  }
  if (limit.set) {
    w.FieldStart("limit");
    w.UInt(limit.value);
  }
  w.ObjEnd();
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

void DetectedLabel::Encode(Writer& w) const {
  w.ObjStart();
  w.FieldStart("label");
  w.Str(label);
  w.FieldStart("cardinality");
  w.Int(cardinality);
  w.ObjEnd();
}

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
  w.ObjStart();
  if (detected_labels) {
    w.FieldStart("detectedLabels");
    WriteList(w, detected_labels);
  }
  if (limit.set) {
    w.FieldStart("limit");
    w.UInt(limit.value);
  }
  w.ObjEnd();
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
  w.ObjStart();
  if (volume_enabled.set) {
    w.FieldStart("volume_enabled");
    w.Bool(volume_enabled.value);
  }
  w.ObjEnd();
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
  w.ObjStart();
  if (limits.set) {
    w.FieldStart("limits");
    limits.value.Encode(w);
  }
  if (pattern_ingester_enabled.set) {
    w.FieldStart("pattern_ingester_enabled");
    w.Bool(pattern_ingester_enabled.value);
  }
  w.FieldStart("version");
  w.Str(version);
  w.ObjEnd();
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

void PatternSample::Encode(Writer& w) const {
  w.ArrStart();
  w.Int(t);
  w.Int(v);
  w.ArrEnd();
}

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

void PatternSeries::Encode(Writer& w) const {
  w.ObjStart();
  w.FieldStart("pattern");
  w.Str(pattern);
  if (samples) {
    w.FieldStart("samples");
    WriteList(w, samples);
  }
  w.FieldStart("level");
  w.Str(level);
  w.ObjEnd();
}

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
  w.ObjStart();
  w.FieldStart("status");
  w.Str(status);
  if (data) {
    w.FieldStart("data");
    WriteList(w, data);
  }
  w.ObjEnd();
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

void Workspaces::Encode(Writer& w) const {
  w.ObjStart();
  w.FieldStart("data");
  WriteList(w, data);
  w.FieldStart("status");
  w.Str(status);
  w.ObjEnd();
}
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

void EncodeTwoTexts(Writer& w, std::string_view k1, const std::string& v1, std::string_view k2,
                    const std::string& v2) {
  w.ObjStart();
  w.FieldStart(k1);
  w.Str(v1);
  w.FieldStart(k2);
  w.Str(v2);
  w.ObjEnd();
}
}  // namespace

void CreateXRQCommandOK::Encode(Writer& w) const {
  EncodeTwoTexts(w, "command", command, "description", description);
}
Status CreateXRQCommandOK::Decode(Reader& r) {
  return DecodeTwoTexts<CreateXRQCommandOK>(r, "CreateXRQCommandOK", "command", command,
                                            "description", description);
}

void CreateYTQueryOK::Encode(Writer& w) const {
  EncodeTwoTexts(w, "query_id", query_id, "query_url", query_url);
}
Status CreateYTQueryOK::Decode(Reader& r) {
  return DecodeTwoTexts<CreateYTQueryOK>(r, "CreateYTQueryOK", "query_id", query_id, "query_url",
                                         query_url);
}

}  // namespace o11y::lokiapi
