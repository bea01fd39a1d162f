#include "cli/terminal/interactive/typed_value.h"

#include <fmt/format.h>
#include <google/protobuf/duration.pb.h>
#include <google/protobuf/timestamp.pb.h>
#include <google/protobuf/util/json_util.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <variant>
#include <vector>

#include "base/bool_text.h"
#include "base/duration_parse.h"
#include "base/text.h"
#include "cli/core/abs_path.h"
#include "cli/core/command_run.h"
#include "cli/flags/timestamp_flag.h"
#include "cli/output/field_behavior.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/interactive/command_styling.h"
#include "cli/terminal/interactive/prompts.h"
#include "proto/descriptors.h"

namespace quorix::cli::interactive {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

constexpr std::string_view kFilePrefix = "file:";

std::vector<std::string_view> SplitComma(std::string_view text) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

// The special message kinds entered as text.
enum class Special { kNone, kTimestamp, kDuration, kAny, kMeaningfulEmpty };

Special SpecialOf(const FD& field) {
  if (field.cpp_type() != FD::CPPTYPE_MESSAGE || field.message_type() == nullptr) {
    return Special::kNone;
  }
  const pb::Descriptor& type = *field.message_type();
  if (io::IsTimestamp(type)) return Special::kTimestamp;
  if (io::IsDuration(type)) return Special::kDuration;
  if (io::IsAny(type)) return Special::kAny;
  if (io::IsMeaningfulEmpty(field)) return Special::kMeaningfulEmpty;
  return Special::kNone;
}

// ---- Scalars.

template <typename T>
bool ParseSigned(std::string_view text, T* out) {
  if (text.empty()) return false;
  std::string_view digits = text;
  bool negative = false;
  if (digits.front() == '+' || digits.front() == '-') {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  // Parse the magnitude wide, then apply the sign within T's range.
  unsigned __int128 v = 0;
  for (char c : digits) {
    v = v * 10 + static_cast<unsigned>(c - '0');
    if (v > static_cast<unsigned __int128>(std::numeric_limits<T>::max()) + 1) return false;
  }
  if (!negative && v > static_cast<unsigned __int128>(std::numeric_limits<T>::max())) return false;
  *out = negative ? static_cast<T>(-static_cast<__int128>(v)) : static_cast<T>(v);
  return true;
}

template <typename T>
bool ParseUnsigned(std::string_view text, T* out) {
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  unsigned __int128 v = 0;
  for (char c : text) {
    v = v * 10 + static_cast<unsigned>(c - '0');
    if (v > std::numeric_limits<T>::max()) return false;
  }
  *out = static_cast<T>(v);
  return true;
}

// A decimal or hexadecimal (with a 'p' exponent) floating-point number, or inf, infinity,
// nan in any letter case, with an optional sign; nothing else around it.
bool FloatSyntax(std::string_view text) {
  if (text.empty()) return false;
  std::string_view body = text;
  if (body.front() == '+' || body.front() == '-') body.remove_prefix(1);
  const std::string lower = AsciiLowered(body);
  if (lower == "inf" || lower == "infinity" || lower == "nan") return true;
  if (lower.rfind("0x", 0) == 0) {
    return lower.find('p') != std::string::npos &&
           lower.find_first_not_of("0123456789abcdefxp.+-") == std::string::npos;
  }
  return !lower.empty() && lower.find_first_not_of("0123456789.e+-") == std::string::npos;
}

bool ParseDouble(std::string_view text, double* out) {
  if (!FloatSyntax(text)) return false;
  const std::string s(text);
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size()) return false;
  if (errno == ERANGE && std::isinf(v)) return false;
  *out = v;
  return true;
}

bool ParseFloat(std::string_view text, float* out) {
  if (!FloatSyntax(text)) return false;
  const std::string s(text);
  errno = 0;
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  if (end != s.c_str() + s.size()) return false;
  if (errno == ERANGE && std::isinf(v)) return false;
  *out = v;
  return true;
}

bool ParseBool(std::string_view text, bool* out) {
  const std::optional<bool> b = ReadBool(text);
  if (b) *out = *b;
  return b.has_value();
}

std::string ShortestDouble(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string ShortestFloat(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// ---- One converted value.

struct NoValue {};
using Value = std::variant<NoValue, int32_t, int64_t, uint32_t, uint64_t, float, double, bool,
                           std::string, std::unique_ptr<pb::Message>>;

Result<pb::Timestamp> ToTimestamp(std::string_view text) {
  Result<flags::TimestampParts> parts = flags::ParseTimestamp(text);
  if (!parts) return Fail(NewParseError("timestamp", std::string(text)));
  pb::Timestamp ts;
  ts.set_seconds(parts->seconds);
  ts.set_nanos(parts->nanos);
  return ts;
}

Result<pb::Duration> ToDuration(std::string_view text) {
  Result<std::chrono::nanoseconds> d = ParseDuration(text);
  if (!d) return Fail(NewParseError("duration", std::string(text)));
  pb::Duration out;
  out.set_seconds(d->count() / 1000000000);
  out.set_nanos(static_cast<int32_t>(d->count() % 1000000000));
  return out;
}

// parseToValueOne: the value of one piece of text for `field` (a single field, a list
// element, or a map entry's key or value field).
Result<Value> ParseOne(const FD& field, std::string_view text) {
  const std::string t(text);
  switch (field.type()) {
    case FD::TYPE_DOUBLE: {
      double v;
      if (!ParseDouble(text, &v)) return Fail(NewParseError("double", t));
      return Value(v);
    }
    case FD::TYPE_FLOAT: {
      float v;
      if (!ParseFloat(text, &v)) return Fail(NewParseError("float", t));
      return Value(v);
    }
    case FD::TYPE_INT64:
    case FD::TYPE_SFIXED64:
    case FD::TYPE_SINT64: {
      int64_t v;
      if (!ParseSigned(text, &v)) return Fail(NewParseError(field.type_name(), t));
      return Value(v);
    }
    case FD::TYPE_UINT64:
    case FD::TYPE_FIXED64: {
      uint64_t v;
      if (!ParseUnsigned(text, &v)) return Fail(NewParseError(field.type_name(), t));
      return Value(v);
    }
    case FD::TYPE_INT32:
    case FD::TYPE_SFIXED32:
    case FD::TYPE_SINT32: {
      int32_t v;
      if (!ParseSigned(text, &v)) return Fail(NewParseError(field.type_name(), t));
      return Value(v);
    }
    case FD::TYPE_UINT32:
    case FD::TYPE_FIXED32: {
      uint32_t v;
      if (!ParseUnsigned(text, &v)) return Fail(NewParseError(field.type_name(), t));
      return Value(v);
    }
    case FD::TYPE_BOOL: {
      bool v;
      if (!ParseBool(text, &v)) return Fail(NewParseError("bool", t));
      return Value(v);
    }
    case FD::TYPE_STRING:
    case FD::TYPE_BYTES:
      return Value(t);
    case FD::TYPE_MESSAGE: {
      switch (SpecialOf(field)) {
        case Special::kTimestamp: {
          Result<pb::Timestamp> ts = ToTimestamp(text);
          if (!ts) return Fail(ts.error());
          return Value(std::unique_ptr<pb::Message>(new pb::Timestamp(*ts)));
        }
        case Special::kDuration: {
          Result<pb::Duration> d = ToDuration(text);
          if (!d) return Fail(d.error());
          return Value(std::unique_ptr<pb::Message>(new pb::Duration(*d)));
        }
        case Special::kAny: {
          Result<pb::Any> any = UnmarshalAny(text);
          if (!any) return Fail(any.error());
          return Value(std::unique_ptr<pb::Message>(new pb::Any(*any)));
        }
        case Special::kMeaningfulEmpty: {
          bool v;
          if (!ParseBool(text, &v)) return Fail(NewParseError("bool", t));
          if (!v) return Value(NoValue{});
          const pb::Message* prototype =
              pb::MessageFactory::generated_factory()->GetPrototype(field.message_type());
          if (prototype == nullptr) {
            return Fail(Error::Of(errors::InternalError{},
                                  Error(fmt::format("[bug] no prototype for {}",
                                                    field.message_type()->full_name()))));
          }
          return Value(std::unique_ptr<pb::Message>(prototype->New()));
        }
        case Special::kNone:
          break;
      }
      return Fail(Error::Of(
          errors::InternalError{},
          Error(fmt::format("[bug] failed to parse input: unexpected message type {} for {}",
                            field.message_type()->full_name(), field.full_name()))));
    }
    case FD::TYPE_ENUM:
      return Fail(Error::Of(errors::InternalError{},
                            Error(fmt::format("[bug] failed to parse input: unexpected enum kind "
                                              "for {}",
                                              field.full_name()))));
    case FD::TYPE_GROUP:
      break;
  }
  return Fail(Error::Of(errors::InternalError{},
                        Error(fmt::format("[bug] failed to parse input: unknown kind {} for {}",
                                          field.type_name(), field.full_name()))));
}

// Sets a single (non-repeated) field of `m`.
void SetSingle(pb::Message* m, const FD& f, Value v) {
  const pb::Reflection* r = m->GetReflection();
  std::visit(
      [&](auto&& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, int32_t>) r->SetInt32(m, &f, x);
        if constexpr (std::is_same_v<T, int64_t>) r->SetInt64(m, &f, x);
        if constexpr (std::is_same_v<T, uint32_t>) r->SetUInt32(m, &f, x);
        if constexpr (std::is_same_v<T, uint64_t>) r->SetUInt64(m, &f, x);
        if constexpr (std::is_same_v<T, float>) r->SetFloat(m, &f, x);
        if constexpr (std::is_same_v<T, double>) r->SetDouble(m, &f, x);
        if constexpr (std::is_same_v<T, bool>) r->SetBool(m, &f, x);
        if constexpr (std::is_same_v<T, std::string>) r->SetString(m, &f, std::move(x));
        if constexpr (std::is_same_v<T, std::unique_ptr<pb::Message>>) {
          r->MutableMessage(m, &f)->CopyFrom(*x);
        }
      },
      std::move(v));
}

void AddRepeated(pb::Message* m, const FD& f, Value v) {
  const pb::Reflection* r = m->GetReflection();
  std::visit(
      [&](auto&& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, int32_t>) r->AddInt32(m, &f, x);
        if constexpr (std::is_same_v<T, int64_t>) r->AddInt64(m, &f, x);
        if constexpr (std::is_same_v<T, uint32_t>) r->AddUInt32(m, &f, x);
        if constexpr (std::is_same_v<T, uint64_t>) r->AddUInt64(m, &f, x);
        if constexpr (std::is_same_v<T, float>) r->AddFloat(m, &f, x);
        if constexpr (std::is_same_v<T, double>) r->AddDouble(m, &f, x);
        if constexpr (std::is_same_v<T, bool>) r->AddBool(m, &f, x);
        if constexpr (std::is_same_v<T, std::string>) r->AddString(m, &f, std::move(x));
        if constexpr (std::is_same_v<T, std::unique_ptr<pb::Message>>) {
          r->AddMessage(m, &f)->CopyFrom(*x);
        }
      },
      std::move(v));
}

// ---- Text of a present value.

std::string ScalarText(const pb::Message& m, const FD& f, int index) {
  const pb::Reflection* r = m.GetReflection();
  const bool rep = index >= 0;
  switch (f.cpp_type()) {
    case FD::CPPTYPE_INT32:
      return std::to_string(rep ? r->GetRepeatedInt32(m, &f, index) : r->GetInt32(m, &f));
    case FD::CPPTYPE_INT64:
      return std::to_string(rep ? r->GetRepeatedInt64(m, &f, index) : r->GetInt64(m, &f));
    case FD::CPPTYPE_UINT32:
      return std::to_string(rep ? r->GetRepeatedUInt32(m, &f, index) : r->GetUInt32(m, &f));
    case FD::CPPTYPE_UINT64:
      return std::to_string(rep ? r->GetRepeatedUInt64(m, &f, index) : r->GetUInt64(m, &f));
    case FD::CPPTYPE_FLOAT:
      return ShortestFloat(rep ? r->GetRepeatedFloat(m, &f, index) : r->GetFloat(m, &f));
    case FD::CPPTYPE_DOUBLE:
      return ShortestDouble(rep ? r->GetRepeatedDouble(m, &f, index) : r->GetDouble(m, &f));
    case FD::CPPTYPE_BOOL:
      return (rep ? r->GetRepeatedBool(m, &f, index) : r->GetBool(m, &f)) ? "true" : "false";
    case FD::CPPTYPE_STRING:
      return rep ? r->GetRepeatedString(m, &f, index) : r->GetString(m, &f);
    case FD::CPPTYPE_ENUM: {
      const pb::EnumValueDescriptor* e = rep ? r->GetRepeatedEnum(m, &f, index) : r->GetEnum(m, &f);
      return e != nullptr ? std::string(e->name()) : "";
    }
    case FD::CPPTYPE_MESSAGE: {
      const pb::Message& v = rep ? r->GetRepeatedMessage(m, &f, index) : r->GetMessage(m, &f);
      switch (SpecialOf(f)) {
        case Special::kTimestamp: {
          const auto& ts = static_cast<const pb::Timestamp&>(v);
          return flags::FormatTimestamp({ts.seconds(), ts.nanos()});
        }
        case Special::kDuration: {
          const auto& d = static_cast<const pb::Duration&>(v);
          return FormatDuration(std::chrono::seconds(d.seconds()) +
                                std::chrono::nanoseconds(d.nanos()));
        }
        case Special::kAny: {
          std::string json;
          pb::util::JsonPrintOptions options;
          // The printer resolves the payload's type by name.
          if (!quorix::proto::MessageToJson(v, &json, options).ok()) return "";
          return json;
        }
        case Special::kMeaningfulEmpty:
          return "true";
        case Special::kNone:
          return "";
      }
    }
  }
  return "";
}

}  // namespace

Error NewParseError(std::string type, std::string value) {
  std::string message = fmt::format("could not parse {} value: {}", type, value);
  return Error::Of(ParseError(std::move(type), std::move(value)), std::move(message));
}

std::string KindName(const FD& field) {
  switch (SpecialOf(field)) {
    case Special::kTimestamp:
      return "timestamp";
    case Special::kDuration:
      return "duration";
    case Special::kAny:
      return "protobuf.Any";
    default:
      return field.type_name();
  }
}

bool IsEffectivelyRequired(const FD& field) {
  if (io::IsRequired(field)) return true;
  const pb::OneofDescriptor* oneof = field.containing_oneof();
  return oneof != nullptr && oneof->field_count() == 1 && io::IsOneofRequired(*oneof);
}

Status CheckIfFileAndExists(std::string_view text, std::string_view kind) {
  if (text.size() < kFilePrefix.size() || text.substr(0, kFilePrefix.size()) != kFilePrefix) {
    return Ok();
  }
  Result<std::string> path = GetAbsolutePath(TrimAsciiSpace(text.substr(kFilePrefix.size())));
  if (!path) return Fail(path.error());
  struct stat st {};
  if (stat(path->c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      return Fail(NewParseError(std::string(kind), "no such file"));
    }
    // A path that exists but cannot be looked at (no search permission on a directory on
    // the way) is refused as well.
    return Fail(NewParseError(std::string(kind),
                              fmt::format("cannot examine file: {}", std::strerror(errno))));
  }
  if (S_ISDIR(st.st_mode))
    return Fail(NewParseError(std::string(kind), "directory is not allowed"));
  return Ok();
}

Validator ValidateOneFunc(const FD& field) {
  const std::string kind = KindName(field);
  if (field.type() == FD::TYPE_STRING || field.type() == FD::TYPE_BYTES) {
    return [kind](std::string_view text) -> Status {
      if (text.empty()) return Fail(NewParseError(kind, "empty string"));
      return CheckIfFileAndExists(text, kind);
    };
  }
  const Special special = SpecialOf(field);
  if (field.type() == FD::TYPE_ENUM || field.type() == FD::TYPE_GROUP ||
      (field.type() == FD::TYPE_MESSAGE && special == Special::kNone)) {
    return [](std::string_view) { return Ok(); };
  }
  // Everything else: the text converts.
  return [&field](std::string_view text) -> Status {
    Result<Value> v = ParseOne(field, text);
    if (!v) return Fail(v.error());
    return Ok();
  };
}

Validator ValidateFunc(const FD& field, bool allow_empty) {
  Validator check;
  if (field.is_map()) {
    const FD* key = field.message_type()->map_key();
    const FD* value = field.message_type()->map_value();
    Validator check_key = ValidateOneFunc(*key);
    Validator check_value = ValidateOneFunc(*value);
    const bool empty_value_ok = value->type() == FD::TYPE_STRING;
    check = [check_key, check_value, empty_value_ok](std::string_view text) -> Status {
      for (std::string_view raw : SplitComma(text)) {
        const std::string_view piece = TrimAsciiSpace(raw);
        const size_t eq = piece.find('=');
        if (eq == std::string_view::npos) {
          return Fail(fmt::format("could not find `=` to separate key and value: {}", piece));
        }
        if (Status s = check_key(piece.substr(0, eq)); !s) return s;
        const std::string_view v = piece.substr(eq + 1);
        if (v.empty() && empty_value_ok) continue;
        if (Status s = check_value(v); !s) return s;
      }
      return Ok();
    };
  } else if (field.is_repeated()) {
    Validator check_one = ValidateOneFunc(field);
    const bool empty_ok = field.type() == FD::TYPE_STRING;
    check = [check_one, empty_ok](std::string_view text) -> Status {
      for (std::string_view raw : SplitComma(text)) {
        const std::string_view piece = TrimAsciiSpace(raw);
        if (piece.empty() && empty_ok) continue;
        if (Status s = check_one(piece); !s) return s;
      }
      return Ok();
    };
  } else {
    check = ValidateOneFunc(field);
  }
  if (!allow_empty) return check;
  return [check](std::string_view text) -> Status {
    if (text.empty()) return Ok();
    return check(text);
  };
}

Result<std::string> InputStringForField(const CommandRun& cmd, std::string_view label,
                                        std::string_view default_text, const FD& field) {
  Result<std::string> answer =
      RunTextPrompt(cmd.InOrStdin(), cmd.OutOrStdout(), io::StylingOf(cmd),
                    {.label = std::string(label),
                     .initial = EscapeNewlines(default_text),
                     .validate = ValidateFunc(field, !IsEffectivelyRequired(field))});
  if (!answer) return Fail(answer.error());
  return InputValue(*answer);
}

Result<pb::Any> UnmarshalAny(std::string_view text) {
  pb::Any any;
  pb::util::JsonParseOptions options;  // unknown members are refused
  // The payload's type is found by name.
  if (!quorix::proto::JsonToMessage(text, &any, options).ok()) {
    return Fail(NewParseError("protobuf.Any", std::string(text)));
  }
  return any;
}

Result<bool> ParseToValue(const FD& field, std::string_view text, pb::Message* message) {
  const pb::Reflection* r = message->GetReflection();
  if (field.is_map()) {
    r->ClearField(message, &field);
    const FD* key = field.message_type()->map_key();
    const FD* value = field.message_type()->map_value();
    for (std::string_view raw : SplitComma(text)) {
      const std::string_view piece = TrimAsciiSpace(raw);
      const size_t eq = piece.find('=');
      if (eq == std::string_view::npos) {
        return Fail(Error::Of(
            errors::BadInputError{},
            Error(fmt::format("could not find `=` to separate key and value: {}", piece))));
      }
      Result<Value> k = ParseOne(*key, piece.substr(0, eq));
      if (!k) return Fail(k.error());
      Result<Value> v = ParseOne(*value, piece.substr(eq + 1));
      if (!v) return Fail(v.error());
      std::unique_ptr<pb::Message> entry(
          pb::MessageFactory::generated_factory()->GetPrototype(field.message_type())->New());
      SetSingle(entry.get(), *key, std::move(*k));
      SetSingle(entry.get(), *value, std::move(*v));
      // A repeated key replaces the earlier entry.
      const std::string key_text = ScalarText(*entry, *key, -1);
      const int n = r->FieldSize(*message, &field);
      bool replaced = false;
      for (int i = 0; i < n; ++i) {
        pb::Message* existing = r->MutableRepeatedMessage(message, &field, i);
        if (ScalarText(*existing, *key, -1) == key_text) {
          existing->CopyFrom(*entry);
          replaced = true;
          break;
        }
      }
      if (!replaced) r->AddAllocatedMessage(message, &field, entry.release());
    }
    return true;
  }
  if (field.is_repeated()) {
    r->ClearField(message, &field);
    for (std::string_view raw : SplitComma(text)) {
      Result<Value> v = ParseOne(field, TrimAsciiSpace(raw));
      if (!v) return Fail(v.error());
      AddRepeated(message, field, std::move(*v));
    }
    return true;
  }
  Result<Value> v = ParseOne(field, text);
  if (!v) return Fail(v.error());
  if (std::holds_alternative<NoValue>(*v)) return false;
  SetSingle(message, field, std::move(*v));
  return true;
}

std::string FieldValueText(const pb::Message& message, const FD& field) {
  const pb::Reflection* r = message.GetReflection();
  if (field.is_map()) {
    const FD* key = field.message_type()->map_key();
    const FD* value = field.message_type()->map_value();
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < r->FieldSize(message, &field); ++i) {
      const pb::Message& e = r->GetRepeatedMessage(message, &field, i);
      entries.emplace_back(ScalarText(e, *key, -1), ScalarText(e, *value, -1));
    }
    std::sort(entries.begin(), entries.end());
    std::string out;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i > 0) out.push_back(',');
      out += entries[i].first + "=" + entries[i].second;
    }
    return out;
  }
  if (field.is_repeated()) {
    std::string out;
    for (int i = 0; i < r->FieldSize(message, &field); ++i) {
      if (i > 0) out.push_back(',');
      out += ScalarText(message, field, i);
    }
    return out;
  }
  if (!r->HasField(message, &field)) return "";
  return ScalarText(message, field, -1);
}

}  // namespace quorix::cli::interactive
