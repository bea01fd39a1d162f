#include "cli/output/proto_encoder.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <vector>

#include "base/base64.h"
#include "cli/output/jsontext/json_text.h"
#include "vosdk/proto/registry/registry.h"
#include "vosdk/proto/textformat/walk.h"

namespace quorix::cli::io {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

namespace {

constexpr int64_t kMinTimestampSeconds = -62135596800;  // 0001-01-01T00:00:00Z
constexpr int64_t kMaxTimestampSeconds = 253402300799;  // 9999-12-31T23:59:59Z
constexpr int64_t kMaxDurationSeconds = 315576000000;   // 10,000 years

// Civil date of a day count since 1970-01-01 (proleptic Gregorian calendar).
void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2 ? 1 : 0);
}

// Writes `value` as `width` decimal digits at `at`, leading zeros included.
void WriteDigits(char* at, uint64_t value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// Writes nanoseconds at `at` as a fraction in groups of three digits (".5" as ".500"), none
// for zero; the length written, at most 10.
size_t WriteFraction(char* at, int32_t nanos) {
  if (nanos == 0) return 0;
  at[0] = '.';
  if (nanos % 1000000 == 0) {
    WriteDigits(at + 1, static_cast<uint64_t>(nanos / 1000000), 3);
    return 4;
  }
  if (nanos % 1000 == 0) {
    WriteDigits(at + 1, static_cast<uint64_t>(nanos / 1000), 6);
    return 7;
  }
  WriteDigits(at + 1, static_cast<uint64_t>(nanos), 9);
  return 10;
}

// The longest texts: "9999-12-31T23:59:59.999999999Z" and "-315576000000.999999999s".
constexpr size_t kTimeTextMax = 32;

// Writes the RFC 3339 text of a timestamp known to be in range at `at`; its length.
size_t WriteTimestamp(char* at, int64_t seconds, int32_t nanos) {
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  int64_t year;
  unsigned month, day;
  CivilFromDays(days, &year, &month, &day);
  WriteDigits(at, static_cast<uint64_t>(year), 4);
  at[4] = '-';
  WriteDigits(at + 5, month, 2);
  at[7] = '-';
  WriteDigits(at + 8, day, 2);
  at[10] = 'T';
  WriteDigits(at + 11, static_cast<uint64_t>(rest / 3600), 2);
  at[13] = ':';
  WriteDigits(at + 14, static_cast<uint64_t>((rest / 60) % 60), 2);
  at[16] = ':';
  WriteDigits(at + 17, static_cast<uint64_t>(rest % 60), 2);
  size_t n = 19 + WriteFraction(at + 19, nanos);
  at[n++] = 'Z';
  return n;
}

// Writes the text of a duration known to be in range at `at`; its length.
size_t WriteDuration(char* at, int64_t seconds, int32_t nanos) {
  size_t n = 0;
  if (seconds < 0 || nanos < 0) {
    at[n++] = '-';
    seconds = -seconds;
    nanos = -nanos;
  }
  n = static_cast<size_t>(std::to_chars(at + n, at + kTimeTextMax, seconds).ptr - at);
  n += WriteFraction(at + n, nanos);
  at[n++] = 's';
  return n;
}

bool TimestampInRange(int64_t seconds, int32_t nanos) {
  return seconds >= kMinTimestampSeconds && seconds <= kMaxTimestampSeconds && nanos >= 0 &&
         nanos <= 999999999;
}

bool DurationInRange(int64_t seconds, int32_t nanos) {
  return seconds >= -kMaxDurationSeconds && seconds <= kMaxDurationSeconds && nanos >= -999999999 &&
         nanos <= 999999999 && !(seconds > 0 && nanos < 0) && !(seconds < 0 && nanos > 0);
}

std::string TimestampFault(int64_t seconds, int32_t nanos) {
  return fmt::format("invalid google.protobuf.Timestamp value: seconds {} nanos {}", seconds,
                     nanos);
}

std::string DurationFault(int64_t seconds, int32_t nanos) {
  return fmt::format("invalid google.protobuf.Duration value: seconds {} nanos {}", seconds, nanos);
}

std::string IntText(int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string UintText(uint64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// "foo_bar" as "fooBar", the JSON form of a field-mask path.
std::string LowerCamel(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  bool upper = false;
  for (char c : path) {
    if (c == '_') {
      upper = true;
      continue;
    }
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    upper = false;
    out.push_back(c);
  }
  return out;
}

}  // namespace

// Named, not file-local: an ElementEncoder keeps one encoder.
namespace encoding {

// What the encoder needs to know of a field's values. Each query of a FieldDescriptor's
// type goes through a once-flag (descriptors are completed lazily), so the walk asks once
// for each field of a message type and not for each value.
struct ValueFacts {
  FD::CppType cpp_type = FD::CPPTYPE_INT32;
  bool bytes = false;       // base64 text
  bool null_value = false;  // google.protobuf.NullValue, written as null
  const pb::EnumDescriptor* enum_type = nullptr;

  static ValueFacts Of(const FD* f) {
    ValueFacts v;
    v.cpp_type = f->cpp_type();
    v.bytes = f->type() == FD::TYPE_BYTES;
    if (v.cpp_type == FD::CPPTYPE_ENUM) {
      v.enum_type = f->enum_type();
      v.null_value = v.enum_type->full_name() == "google.protobuf.NullValue";
    }
    return v;
  }
};

struct FieldFacts {
  ValueFacts value;  // of each element of a list; of the values of a map
  bool repeated = false;
  bool map = false;
  const FD* map_key = nullptr;
  FD::CppType map_key_type = FD::CPPTYPE_STRING;
  const FD* map_value = nullptr;

  static FieldFacts Of(const FD* f) {
    FieldFacts facts;
    facts.repeated = f->is_repeated();
    facts.map = f->is_map();
    if (facts.map) {
      facts.map_key = f->message_type()->map_key();
      facts.map_key_type = facts.map_key->cpp_type();
      facts.map_value = f->message_type()->map_value();
      facts.value = ValueFacts::Of(facts.map_value);
    } else {
      facts.value = ValueFacts::Of(f);
    }
    return facts;
  }
};

class Encoder {
 public:
  Encoder(ValueSink& sink, const EncodeOptions& options) : sink_(&sink), options_(options) {}

  // Where the next events go; what the encoder knows of the types stays.
  void Bind(ValueSink& sink) { sink_ = &sink; }
  size_t TypesKnown() const { return facts_.size(); }

  Status Message(const pb::Message& m, int depth) {
    if (depth > kMaxEncodeDepth) return Fail("message nested too deeply");
    const pb::Descriptor* type = m.GetDescriptor();
    switch (type->well_known_type()) {
      case pb::Descriptor::WELLKNOWNTYPE_UNSPECIFIED:
        break;
      case pb::Descriptor::WELLKNOWNTYPE_ANY:
        return Any(m, depth);
      default:
        return WellKnown(m, depth);
    }
    return Members(m, type, depth);
  }

  // Element `index` of list `f`, at the depth a list of `m` has (the message's own).
  Status Element(const pb::Message& m, const FD* f, int index, int depth) {
    return Single(m, m.GetReflection(), f, ValueFacts::Of(f), index, depth);
  }

  Status Field(const pb::Message& m, const FD* f, int depth) {
    return Field(m, m.GetReflection(), f, FieldFacts::Of(f), depth);
  }

 private:
  // The object of the fields of `m`, a message of `type` encoded at `depth`; first an
  // "@type" member when `any_type` is given (the fields of the message an Any holds).
  Status Members(const pb::Message& m, const pb::Descriptor* type, int depth,
                 const std::string* any_type = nullptr) {
    const std::vector<const FD*> fields = Fields(m);
    const FieldFacts* facts = FactsOf(type);
    const pb::Reflection* r = m.GetReflection();
    sink_->BeginObject(fields.size() + (any_type != nullptr ? 1 : 0));
    if (any_type != nullptr) {
      sink_->Key("@type");
      sink_->String(*any_type);
    }
    for (const FD* f : fields) {
      if (f->is_extension()) {
        sink_->Key("[" + f->full_name() + "]");
        if (Status s = Field(m, r, f, FieldFacts::Of(f), depth); !s) return s;
      } else {
        sink_->Key(f->name());
        if (Status s = Field(m, r, f, facts[f->index()], depth); !s) return s;
      }
    }
    sink_->EndObject();
    return Ok();
  }

  // The facts of each field of `type`, by index, found on its first message. A message
  // holds few types, and a scan of them costs less than a hash.
  const FieldFacts* FactsOf(const pb::Descriptor* type) {
    for (const TypeFacts& known : facts_) {
      if (known.type == type) return known.fields.data();
    }
    return AddFacts(type);
  }
  [[gnu::noinline]] const FieldFacts* AddFacts(const pb::Descriptor* type) {
    TypeFacts& added = facts_.emplace_back(TypeFacts{type, {}});
    added.fields.reserve(static_cast<size_t>(type->field_count()));
    for (int i = 0; i < type->field_count(); ++i) {
      added.fields.push_back(FieldFacts::Of(type->field(i)));
    }
    return added.fields.data();
  }

  // Field `f` of `m`, whose reflection is `r` (asked for once a message: each time it is a
  // call into the generated code and a check that the descriptors are set up).
  Status Field(const pb::Message& m, const pb::Reflection* r, const FD* f, const FieldFacts& facts,
               int depth) {
    if (facts.map) {
      const std::vector<const pb::Message*> entries =
          vosdk::proto::textformat::MapEntriesByKey(m, *f);
      sink_->BeginObject(entries.size());
      for (const pb::Message* entry : entries) {
        const pb::Reflection* entry_reflection = entry->GetReflection();
        sink_->Key(MapKeyText(*entry, entry_reflection, facts.map_key, facts.map_key_type));
        Status s = Single(*entry, entry_reflection, facts.map_value, facts.value, -1, depth);
        if (!s) return s;
      }
      sink_->EndObject();
      return Ok();
    }
    if (facts.repeated) {
      const int size = r->FieldSize(m, f);
      sink_->BeginArray(static_cast<size_t>(size));
      for (int i = 0; i < size; ++i) {
        if (Status s = Single(m, r, f, facts.value, i, depth); !s) return s;
      }
      sink_->EndArray();
      return Ok();
    }
    if (facts.value.cpp_type == FD::CPPTYPE_MESSAGE && !r->HasField(m, f)) {
      sink_->Null();
      return Ok();
    }
    return Single(m, r, f, facts.value, -1, depth);
  }

  // The fields that appear, in declaration order.
  std::vector<const FD*> Fields(const pb::Message& m) const {
    if (!options_.emit_unpopulated) return vosdk::proto::textformat::SetFieldsInOrder(m);
    const pb::Descriptor* type = m.GetDescriptor();
    std::vector<const FD*> fields;
    fields.reserve(static_cast<size_t>(type->field_count()));
    for (int i = 0; i < type->field_count(); ++i) {
      const FD* f = type->field(i);
      if (f->containing_oneof() != nullptr && !vosdk::proto::textformat::IsSet(m, *f)) continue;
      fields.push_back(f);
    }
    if (type->extension_range_count() > 0) {
      std::vector<const FD*> listed;
      m.GetReflection()->ListFields(m, &listed);
      for (const FD* f : listed) {
        if (f->is_extension()) fields.push_back(f);
      }
    }
    return fields;
  }

  static std::string MapKeyText(const pb::Message& entry, const pb::Reflection* r, const FD* key,
                                FD::CppType type) {
    switch (type) {
      case FD::CPPTYPE_STRING:
        return r->GetString(entry, key);
      case FD::CPPTYPE_BOOL:
        return r->GetBool(entry, key) ? "true" : "false";
      case FD::CPPTYPE_INT32:
        return IntText(r->GetInt32(entry, key));
      case FD::CPPTYPE_INT64:
        return IntText(r->GetInt64(entry, key));
      case FD::CPPTYPE_UINT32:
        return UintText(r->GetUInt32(entry, key));
      case FD::CPPTYPE_UINT64:
        return UintText(r->GetUInt64(entry, key));
      default:
        return "";
    }
  }

  void Float(double v, int bits) {
    if (std::isnan(v)) {
      sink_->String("NaN");
    } else if (std::isinf(v)) {
      sink_->String(v > 0 ? "Infinity" : "-Infinity");
    } else {
      number_.clear();
      jsontext::AppendFloat(number_, v, bits);
      sink_->Number(number_);
    }
  }

  // The integers and times are written in the member text_, not in a local buffer: a
  // function with a local array gets the stack protector's check, and these are inlined
  // into the walk over every value.
  std::string_view IntegerText(int64_t v) {
    return std::string_view(
        text_, static_cast<size_t>(std::to_chars(text_, text_ + sizeof text_, v).ptr - text_));
  }
  std::string_view IntegerText(uint64_t v) {
    return std::string_view(
        text_, static_cast<size_t>(std::to_chars(text_, text_ + sizeof text_, v).ptr - text_));
  }
  void Int(int64_t v) { sink_->Number(IntegerText(v)); }
  void Uint(uint64_t v) { sink_->Number(IntegerText(v)); }
  void Int64(int64_t v) { sink_->String(IntegerText(v)); }
  void Uint64(uint64_t v) { sink_->String(IntegerText(v)); }

  void Enum(const ValueFacts& facts, int number) {
    if (facts.null_value) {
      sink_->Null();
      return;
    }
    const pb::EnumValueDescriptor* value = facts.enum_type->FindValueByNumber(number);
    if (value != nullptr) {
      sink_->String(value->name());
    } else {
      Int(number);
    }
  }

  // Out of the walk over values: its text is a local string.
  [[gnu::noinline]] void Bytes(const std::string& value) { sink_->String(Base64Encode(value)); }

  // One value of field `f`: element `index` of a list, or the singular value (-1).
  Status Single(const pb::Message& m, const pb::Reflection* r, const FD* f, const ValueFacts& facts,
                int index, int depth) {
    const bool rep = index >= 0;
    switch (facts.cpp_type) {
      case FD::CPPTYPE_INT32:
        Int(rep ? r->GetRepeatedInt32(m, f, index) : r->GetInt32(m, f));
        return Ok();
      case FD::CPPTYPE_UINT32:
        Uint(rep ? r->GetRepeatedUInt32(m, f, index) : r->GetUInt32(m, f));
        return Ok();
      case FD::CPPTYPE_INT64:
        Int64(rep ? r->GetRepeatedInt64(m, f, index) : r->GetInt64(m, f));
        return Ok();
      case FD::CPPTYPE_UINT64:
        Uint64(rep ? r->GetRepeatedUInt64(m, f, index) : r->GetUInt64(m, f));
        return Ok();
      case FD::CPPTYPE_FLOAT:
        Float(rep ? r->GetRepeatedFloat(m, f, index) : r->GetFloat(m, f), 32);
        return Ok();
      case FD::CPPTYPE_DOUBLE:
        Float(rep ? r->GetRepeatedDouble(m, f, index) : r->GetDouble(m, f), 64);
        return Ok();
      case FD::CPPTYPE_BOOL:
        sink_->Bool(rep ? r->GetRepeatedBool(m, f, index) : r->GetBool(m, f));
        return Ok();
      case FD::CPPTYPE_ENUM:
        Enum(facts, rep ? r->GetRepeatedEnumValue(m, f, index) : r->GetEnumValue(m, f));
        return Ok();
      case FD::CPPTYPE_STRING: {
        const std::string& s = rep ? r->GetRepeatedStringReference(m, f, index, &scratch_)
                                   : r->GetStringReference(m, f, &scratch_);
        if (facts.bytes) {
          Bytes(s);
        } else {
          sink_->String(s);
        }
        return Ok();
      }
      case FD::CPPTYPE_MESSAGE:
        return Message(rep ? r->GetRepeatedMessage(m, f, index) : r->GetMessage(m, f), depth + 1);
    }
    return Ok();
  }

  // A type whose JSON form is not an object of its fields.
  Status WellKnown(const pb::Message& m, int depth) {
    const pb::Descriptor* type = m.GetDescriptor();
    const pb::Reflection* r = m.GetReflection();
    const FD* f1 = type->FindFieldByNumber(1);
    const FD* f2 = type->FindFieldByNumber(2);
    switch (type->well_known_type()) {
      case pb::Descriptor::WELLKNOWNTYPE_TIMESTAMP: {
        const int64_t seconds = r->GetInt64(m, f1);
        const int32_t nanos = r->GetInt32(m, f2);
        if (!TimestampInRange(seconds, nanos)) return Fail(TimestampFault(seconds, nanos));
        sink_->String(std::string_view(text_, WriteTimestamp(text_, seconds, nanos)));
        return Ok();
      }
      case pb::Descriptor::WELLKNOWNTYPE_DURATION: {
        const int64_t seconds = r->GetInt64(m, f1);
        const int32_t nanos = r->GetInt32(m, f2);
        if (!DurationInRange(seconds, nanos)) return Fail(DurationFault(seconds, nanos));
        sink_->String(std::string_view(text_, WriteDuration(text_, seconds, nanos)));
        return Ok();
      }
      case pb::Descriptor::WELLKNOWNTYPE_FIELDMASK: {
        std::string joined;
        const int size = r->FieldSize(m, f1);
        for (int i = 0; i < size; ++i) {
          if (i > 0) joined.push_back(',');
          joined += LowerCamel(r->GetRepeatedString(m, f1, i));
        }
        sink_->String(joined);
        return Ok();
      }
      case pb::Descriptor::WELLKNOWNTYPE_STRUCT:
      case pb::Descriptor::WELLKNOWNTYPE_LISTVALUE:
        return Field(m, r, f1, FactsOf(type)[f1->index()], depth);
      case pb::Descriptor::WELLKNOWNTYPE_VALUE: {
        const pb::OneofDescriptor* kind = type->FindOneofByName("kind");
        const FD* set = kind ? r->GetOneofFieldDescriptor(m, kind) : nullptr;
        if (set == nullptr) {
          sink_->Null();  // a Value that holds nothing reads best as null
          return Ok();
        }
        if (set->cpp_type() == FD::CPPTYPE_DOUBLE) {
          const double d = r->GetDouble(m, set);
          if (!std::isfinite(d))
            return Fail(fmt::format("google.protobuf.Value: invalid number {}", d));
        }
        return Single(m, r, set, ValueFacts::Of(set), -1, depth);
      }
      default:
        // The wrappers: their one field "value".
        return Single(m, r, f1, ValueFacts::Of(f1), -1, depth);
    }
  }

  Status Any(const pb::Message& m, int depth) {
    const pb::Descriptor* type = m.GetDescriptor();
    const pb::Reflection* r = m.GetReflection();
    const std::string url = r->GetString(m, type->FindFieldByNumber(1));
    const std::string value = r->GetString(m, type->FindFieldByNumber(2));
    if (url.empty() && value.empty()) {
      sink_->BeginObject(0);
      sink_->EndObject();
      return Ok();
    }
    auto inner = vosdk::proto::UnpackAny(url, value);
    if (!inner)
      return Fail(Error::Wrap(fmt::format("google.protobuf.Any of type {}", url), inner.error()));
    const pb::Message& held = **inner;
    if (depth + 1 > kMaxEncodeDepth) return Fail("message nested too deeply");
    const pb::Descriptor::WellKnownType wkt = held.GetDescriptor()->well_known_type();
    if (wkt != pb::Descriptor::WELLKNOWNTYPE_UNSPECIFIED) {
      sink_->BeginObject(2);
      sink_->Key("@type");
      sink_->String(url);
      sink_->Key("value");
      if (Status s = Message(held, depth + 1); !s) return s;
      sink_->EndObject();
      return Ok();
    }
    return Members(held, held.GetDescriptor(), depth + 1, &url);
  }

  ValueSink* sink_;
  const EncodeOptions& options_;
  struct TypeFacts {
    const pb::Descriptor* type;
    std::vector<FieldFacts> fields;  // by index; their storage stays where it is as facts_ grows
  };
  std::vector<TypeFacts> facts_;
  std::string number_;
  std::string scratch_;  // where a string field's value is copied when it is not stored whole
  char text_[kTimeTextMax];
};

}  // namespace encoding

Status EncodeMessage(const pb::Message& message, ValueSink& sink, const EncodeOptions& options) {
  encoding::Encoder encoder(sink, options);
  return encoder.Message(message, 0);
}

Status EncodeField(const pb::Message& message, const FD& field, ValueSink& sink,
                   const EncodeOptions& options) {
  encoding::Encoder encoder(sink, options);
  return encoder.Field(message, &field, 0);
}

// The options before the encoder, which keeps a reference to them.
struct ElementEncoder::State {
  State(const EncodeOptions& given, ValueSink& sink) : options(given), encoder(sink, options) {}
  EncodeOptions options;
  encoding::Encoder encoder;
};

ElementEncoder::ElementEncoder(const EncodeOptions& options) : options_(options) {}
ElementEncoder::~ElementEncoder() = default;

Status ElementEncoder::Encode(const pb::Message& message, const FD& field, int index,
                              ValueSink& sink) {
  if (state_ == nullptr) {
    state_ = std::make_unique<State>(options_, sink);
  } else {
    state_->encoder.Bind(sink);
  }
  return state_->encoder.Element(message, &field, index, 0);
}

size_t ElementEncoder::TypesKnown() const {
  return state_ == nullptr ? 0 : state_->encoder.TypesKnown();
}

Result<std::string> TimestampText(int64_t seconds, int32_t nanos) {
  if (!TimestampInRange(seconds, nanos)) return Fail(TimestampFault(seconds, nanos));
  char text[kTimeTextMax];
  return std::string(text, WriteTimestamp(text, seconds, nanos));
}

Result<std::string> DurationText(int64_t seconds, int32_t nanos) {
  if (!DurationInRange(seconds, nanos)) return Fail(DurationFault(seconds, nanos));
  char text[kTimeTextMax];
  return std::string(text, WriteDuration(text, seconds, nanos));
}

}  // namespace quorix::cli::io
