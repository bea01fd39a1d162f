#include "o11y/lokiapi/codec.h"

#include <fmt/format.h>

#include <cmath>

#include "base/text.h"

namespace o11y::lokiapi {

using quorix::Fail;
using quorix::Ok;

Error NewValidationError(std::vector<FieldError> fields) {
  std::string text = "invalid:";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i != 0) text += ',';
    text += ' ';
    text += fields[i].name;
    text += " (";
    text += fields[i].error.Message();
    text += ')';
  }
  ValidationError kind;
  kind.fields = std::move(fields);
  return Error::Of(std::move(kind), std::move(text));
}

Status ValidationResult(std::vector<FieldError> fields) {
  if (fields.empty()) return Ok();
  return Fail(NewValidationError(std::move(fields)));
}

Status FieldPhrase(std::string_view key, Status s) {
  if (s) return s;
  return Fail(Error::Wrap("decode field " + quorix::Quote(key), s.error()));
}

Status DecodePhrase(std::string_view type, Status s) {
  if (s) return s;
  return Fail(Error::Wrap(fmt::format("decode {}", type), s.error()));
}

Status AliasPhrase(Status s) {
  if (s) return s;
  return Fail(Error::Wrap("alias", s.error()));
}

Status RequireFields(uint32_t seen, std::initializer_list<std::string_view> names) {
  std::vector<FieldError> failures;
  uint32_t bit = 1;
  for (std::string_view name : names) {
    if ((seen & bit) == 0) failures.push_back({std::string(name), Error("field required")});
    bit <<= 1;
  }
  return ValidationResult(std::move(failures));
}

Status ReadStr(Reader& r, std::string& out) {
  Result<std::string> v = r.Str();
  if (!v) return Fail(v.error());
  out = std::move(*v);
  return Ok();
}

Status ReadStrList(Reader& r, List<std::string>& out) {
  std::vector<std::string> items;
  Status s = r.Arr([&](Reader& r) -> Status {
    Result<std::string> v = r.Str();
    if (!v) return Fail(v.error());
    items.push_back(std::move(*v));
    return Ok();
  });
  if (!s) return s;
  out = std::move(items);
  return Ok();
}

Status ReadStringMap(Reader& r, std::string_view type, LabelSet& out) {
  return DecodePhrase(type, r.Obj([&](Reader& r, std::string_view key) -> Status {
    Result<std::string> v = r.Str();
    if (!v) return FieldPhrase(key, Fail(v.error()));
    out.insert_or_assign(std::string(key), std::move(*v));
    return Ok();
  }));
}

Status ReadNilStringArray(Reader& r, OptNilStringArray& out) {
  if (r.Next() == JsonType::kNull) {
    if (Status s = r.Null(); !s) return s;
    out.SetToNull();
    return Ok();
  }
  out.set = true;
  out.null = false;
  out.value.emplace();
  List<std::string> list;
  if (Status s = ReadStrList(r, list); !s) return s;
  out.value = std::move(list);
  return Ok();
}

template <typename T, typename Read>
static Status ReadOpt(Opt<T>& out, Read read) {
  out.set = true;
  auto v = read();
  if (!v) return Fail(v.error());
  out.value = *v;
  return Ok();
}

Status ReadOptBool(Reader& r, OptBool& out) {
  return ReadOpt(out, [&] { return r.Bool(); });
}
Status ReadOptInt(Reader& r, OptInt& out) {
  return ReadOpt(out, [&] { return r.Int64(); });
}
Status ReadOptUint64(Reader& r, OptUint64& out) {
  return ReadOpt(out, [&] { return r.UInt64(); });
}
Status ReadOptFloat64(Reader& r, OptFloat64& out) {
  return ReadOpt(out, [&] { return r.Float64(); });
}

void WriteStrList(Writer& w, const List<std::string>& list) {
  w.ArrStart();
  if (list) {
    for (const std::string& s : *list) w.Str(s);
  }
  w.ArrEnd();
}

void WriteStringMap(Writer& w, const LabelSet& map) {
  w.ObjStart();
  for (const auto& [k, v] : map) {
    w.FieldStart(k);
    w.Str(v);
  }
  w.ObjEnd();
}

void WriteNilStringArray(Writer& w, const OptNilStringArray& value) {
  if (value.null) {
    w.Null();
    return;
  }
  WriteStrList(w, value.value);
}

std::string FormatFloatF(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  return fmt::format("{:.6f}", value);
}

Status ValidateFloat(double value) {
  if (std::isnan(value)) {
    return Fail(
        Error::Wrap("float", Error(fmt::format("value {} is not a number", FormatFloatF(value)))));
  }
  if (std::isinf(value)) {
    return Fail(
        Error::Wrap("float", Error(fmt::format("value {} is infinite", FormatFloatF(value)))));
  }
  return Ok();
}

Error NilIsInvalid() { return Error("nil is invalid value"); }

}  // namespace o11y::lokiapi
